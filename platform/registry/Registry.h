#pragma once
// Read-only registry access under HKEY_LOCAL_MACHINE, 32-bit view. On this
// machine the registry is the Wine prefix's (WINEPREFIX, else ~/.wine): its
// system.reg file. On a 64-bit prefix the 32-bit view of "Software" is
// "Software\Wow6432Node". Key and value names are compared without regard to
// case.

#include "platform/core/Exceptions.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace platform {

class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

class TRegistry {
 public:
  // Reads <prefix>/system.reg (or the given file); a missing file is an empty
  // registry.
  TRegistry();
  explicit TRegistry(const QString& systemRegFile);

  // Opens key (a path below HKEY_LOCAL_MACHINE, "\"-separated) for reading;
  // false when it does not exist.
  bool OpenKeyReadOnly(const QString& key);
  void CloseKey();
  bool ValueExists(const QString& name) const;
  // A string value (REG_SZ or REG_EXPAND_SZ, unexpanded); ERegistryException
  // for a value of another type or a missing value.
  QString ReadString(const QString& name) const;

 private:
  void Load(const QString& file);
  QString MapTo32BitView(const QString& key) const;
  bool fWin64 = false;
  // lower-cased key path -> (lower-cased value name -> value); a value is a
  // QString for strings, anything else for other types.
  QHash<QString, QHash<QString, QVariant>> fKeys;
  QString fCurrent;
  bool fOpen = false;
};

}  // namespace platform
