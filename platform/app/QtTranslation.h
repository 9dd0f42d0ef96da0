#pragma once
// Qt's own texts in Russian, the language of every text of the system: the
// standard buttons of message boxes ("Отмена"), the print, page setup and
// preview dialogs, the folder picker.
//
// TQtTranslation loads Qt's translation file "qtbase_ru" from Qt's
// translations folder (on Debian the package qt6-translations-l10n ships it)
// and installs it in the application for the object's lifetime. It installs
// nothing when Qt's texts are Russian already (another part of the process
// installed a translation) or when there is no application or no file; the
// object then does nothing at all.
//
// A binary installs one at start (the stand-in host); a plug-in library, which
// lives in its host's process, installs one only when its host has none, and
// removes it before the library is unloaded.

#include <QString>
#include <memory>

class QTranslator;

namespace platform {

class TQtTranslation {
 public:
  TQtTranslation();
  ~TQtTranslation();
  TQtTranslation(const TQtTranslation&) = delete;
  TQtTranslation& operator=(const TQtTranslation&) = delete;

  // True when this object installed the translation.
  bool Installed() const { return fTranslator != nullptr; }

  // True when Qt's standard button "Cancel" reads in Russian already.
  static bool QtSpeaksRussian();
  // The translation file this object loads.
  static QString FileName();

 private:
  std::unique_ptr<QTranslator> fTranslator;
};

}  // namespace platform
