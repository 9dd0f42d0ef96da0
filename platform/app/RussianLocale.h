#pragma once
// Russian as the default locale of the process: the month and day names of
// calendars, the dates and units of Qt's file and print dialogs, metric paper.
//
// TRussianLocale makes the Russian locale Qt's default for the object's
// lifetime and puts the previous default back at its end. It changes nothing
// when the default locale is Russian already (another part of the process set
// it); the object then does nothing at all.
//
// A binary sets it at start (the stand-in host), as it installs Qt's Russian
// texts; a plug-in library sets it only when its host has not, and puts the
// host's default back before the library is unloaded.
//
// The system's own dates do not follow the locale: they keep the short date
// format dd.MM.yyyy (platform/core/DateTime.h).

#include <QLocale>
#include <optional>

namespace platform {

class TRussianLocale {
 public:
  TRussianLocale();
  ~TRussianLocale();
  TRussianLocale(const TRussianLocale&) = delete;
  TRussianLocale& operator=(const TRussianLocale&) = delete;

  // True when this object made Russian the default.
  bool Installed() const { return fPrevious.has_value(); }

 private:
  std::optional<QLocale> fPrevious;
};

}  // namespace platform
