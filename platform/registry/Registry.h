#pragma once
// Read-only registry access under HKEY_LOCAL_MACHINE, 32-bit view. On this
// machine the registry is the Wine prefix's (WINEPREFIX, else ~/.wine): its
// system.reg file. On a 64-bit prefix the 32-bit view of "Software" is
// "Software\Wow6432Node". Key and value names are compared without regard to
// case.
//
// The file is read line by line when a key is opened, and only the values of
// that key are kept: a large prefix costs the time of one pass over its file
// and the memory of one key.

#include "platform/core/Exceptions.h"

#include <QHash>
#include <QString>
#include <QVariant>

class QIODevice;

namespace platform {

class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

class TRegistry {
 public:
  // The values of one key: lower-cased value name ("" for the default value)
  // -> value; a value is a QString for strings (REG_SZ, REG_EXPAND_SZ), a
  // quint32 for a dword, the value's text as a QByteArray for anything else.
  using TValues = QHash<QString, QVariant>;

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

  // Reads a system.reg text from in to its end and gives the values of key
  // (as for OpenKeyReadOnly: any case, the 32-bit view of a 64-bit prefix);
  // false when the text has no such key. Lines that cannot be read as the
  // format's lines are passed over; a line longer than 1 MiB is not read.
  static bool ReadKey(QIODevice& in, const QString& key, TValues* values);

 private:
  QString fFileName;
  TValues fValues;
  bool fOpen = false;
};

}  // namespace platform
