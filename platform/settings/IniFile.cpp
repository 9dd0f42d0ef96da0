#include "platform/settings/IniFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/settings/ReplaceFile.h"

// Texts stay UTF-8 bytes: no wide-character conversion.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <QFile>
#include <QFileInfo>

#include <string>
#include <vector>

namespace platform {

namespace {

const QByteArray kUtf8Signature = QByteArrayLiteral("\xEF\xBB\xBF");

// Keys written twice in a section are all kept (the first one is read), so
// that saving leaves the host's own sections as they were.
struct TIni : CSimpleIniA {
  TIni() : CSimpleIniA(/*isUtf8=*/true, /*multiKey=*/true, /*multiLine=*/false) { SetSpaces(false); }
};

struct TWrite {
  QByteArray Section, Key, Value;
};

void Apply(CSimpleIniA& ini, const TWrite& w) {
  ini.SetValue(w.Section.constData(), w.Key.constData(), w.Value.constData(), nullptr, /*forceReplace=*/true);
}

bool HoldsLineBreakOrNul(const QString& s) {
  for (const QChar c : s)
    if (c == u'\r' || c == u'\n' || c == QChar(0)) return true;
  return false;
}

// The file's bytes; no file (or something other than a file) is empty. False
// with the error text when an existing file cannot be read.
bool ReadFileBytes(const QString& fileName, QByteArray* bytes, QString* error) {
  bytes->clear();
  if (!QFileInfo(fileName).isFile()) return true;
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = f.errorString();
    return false;
  }
  *bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    *error = f.errorString();
    return false;
  }
  return true;
}

}  // namespace

struct TIniFile::Impl {
  TIni ini;
  bool loaded = false;
  bool updating = false;
  std::vector<TWrite> pending;
};

TIniFile::TIniFile(const QString& fileName) : fFileName(fileName), d(std::make_unique<Impl>()) {}

TIniFile::~TIniFile() = default;

void TIniFile::Load() const {
  if (d->loaded) return;
  d->loaded = true;
  d->ini.Reset();
  // A file that cannot be read has no values.
  QByteArray bytes;
  QString error;
  if (ReadFileBytes(fFileName, &bytes, &error)) d->ini.LoadData(bytes.constData(), size_t(bytes.size()));
  for (const TWrite& w : d->pending) Apply(d->ini, w);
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
  if (HoldsLineBreakOrNul(section) || HoldsLineBreakOrNul(key) || HoldsLineBreakOrNul(value)) {
    const QString what = HoldsLineBreakOrNul(value) ? QStringLiteral("the value of \"%1\"").arg(key)
                                                    : QStringLiteral("a section or key name");
    throw Exception(QStringLiteral("Cannot write the settings file %1: %2 holds a line break or a NUL character")
                        .arg(fFileName, what));
  }
  d->pending.push_back({section.toUtf8(), key.toUtf8(), value.toUtf8()});
  if (d->updating) {
    if (d->loaded) Apply(d->ini, d->pending.back());
    return;
  }
  Save();
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::BeginUpdate() { d->updating = true; }

void TIniFile::UpdateFile() {
  d->updating = false;
  if (!d->pending.empty()) Save();
}

void TIniFile::Save() {
  // The pending writes are used up whatever happens; the values read next
  // come from the file.
  const std::vector<TWrite> writes = std::move(d->pending);
  d->pending.clear();
  d->loaded = false;
  auto fail = [&](const QString& why) {
    return Exception(QStringLiteral("Cannot write the settings file %1: %2").arg(fFileName, why));
  };

  // The file is read anew so that changes made by others since are kept; one
  // that exists but cannot be read is not overwritten.
  QByteArray bytes;
  QString error;
  if (!ReadFileBytes(fFileName, &bytes, &error)) throw fail(error);
  // The INI reader stops at a NUL byte: saving would drop what follows it.
  if (bytes.contains('\0')) throw fail(QStringLiteral("the file holds a NUL character"));
  TIni ini;
  if (ini.LoadData(bytes.constData(), size_t(bytes.size())) < 0) throw fail(QStringLiteral("cannot be read"));
  for (const TWrite& w : writes) Apply(ini, w);

  std::string text;
  if (ini.Save(text, /*addSignature=*/false) < 0) throw fail(QStringLiteral("out of memory"));
  QByteArray out = bytes.startsWith(kUtf8Signature) ? kUtf8Signature : QByteArray();
  out.append(text.data(), qsizetype(text.size()));
  error = ReplaceFileContents(fFileName, out);
  if (!error.isEmpty()) throw fail(error);
}

}  // namespace platform
