#include "platform/settings/IniFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"

// Texts stay UTF-8 bytes: no wide-character conversion.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <QFile>
#include <QFileInfo>

namespace platform {

struct TIniFile::Impl {
  CSimpleIniA ini{/*isUtf8=*/true, /*multiKey=*/false, /*multiLine=*/false};
  Impl() { ini.SetSpaces(false); }
  bool loaded = false;
};

TIniFile::TIniFile(const QString& fileName) : fFileName(fileName), d(std::make_unique<Impl>()) {}

TIniFile::~TIniFile() = default;

void TIniFile::Load() const {
  if (d->loaded) return;
  d->loaded = true;
  d->ini.Reset();
  // Only a regular file is read: a folder in the file's place has no values
  // (and cannot be written, which WriteString reports).
  if (QFileInfo(fFileName).isFile()) d->ini.LoadFile(QFile::encodeName(fFileName).constData());
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  Load();
  const QByteArray s = section.toUtf8(), k = key.toUtf8();
  const char* v = d->ini.GetValue(s.constData(), k.constData(), nullptr);
  if (!v) return def;
  return QString::fromUtf8(v).left(MaxValueLength);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  const QString text = ReadString(section, key, QString());
  bool ok = false;
  const int v = Trim(text).toInt(&ok, 10);
  return ok ? v : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  // Read the file anew so that changes made by others since are kept.
  d->loaded = false;
  Load();
  const QByteArray s = section.toUtf8(), k = key.toUtf8(), v = value.toUtf8();
  d->ini.SetValue(s.constData(), k.constData(), v.constData());
  if (d->ini.SaveFile(QFile::encodeName(fFileName).constData(), /*addSignature=*/false) < 0)
    throw Exception(QStringLiteral("Cannot write the settings file %1").arg(fFileName));
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace platform
