#include "platform/registry/Registry.h"

#include "platform/shell/WinePrefix.h"

#include <QFile>
#include <QTextStream>

namespace platform {

namespace {

QString NormKey(QString key) {
  key.replace('/', '\\');
  while (key.contains(QStringLiteral("\\\\"))) key.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  while (key.startsWith('\\')) key.remove(0, 1);
  while (key.endsWith('\\')) key.chop(1);
  return key.toLower();
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
QString ReadQuoted(const QString& s, int& pos) {
  QString out;
  ++pos;
  while (pos < s.size()) {
    const QChar c = s.at(pos++);
    if (c == '"') return out;
    if (c != '\\' || pos >= s.size()) {
      out += c;
      continue;
    }
    const QChar e = s.at(pos++);
    switch (e.unicode()) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '0': out += QChar(0); break;
      case 'x': {
        int n = 0, v = 0;
        while (pos < s.size() && n < 4 && isxdigit(s.at(pos).toLatin1())) {
          v = v * 16 + QString(s.at(pos)).toInt(nullptr, 16);
          ++pos;
          ++n;
        }
        out += QChar(v);
        break;
      }
      default: out += e;
    }
  }
  return out;
}

}  // namespace

TRegistry::TRegistry() : TRegistry(WinePrefixPath() + QStringLiteral("/system.reg")) {}

TRegistry::TRegistry(const QString& systemRegFile) { Load(systemRegFile); }

void TRegistry::Load(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  QTextStream in(&f);
  in.setEncoding(QStringConverter::Utf8);
  QHash<QString, QVariant>* current = nullptr;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(QStringLiteral("#arch=win64"))) fWin64 = true;
    if (line.startsWith('[')) {
      int pos = 1;
      QString key;
      // Key names are written with "\\" between levels.
      const int end = line.lastIndexOf(']');
      key = line.mid(pos, end - pos);
      key.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
      current = &fKeys[NormKey(key)];
      continue;
    }
    if (!current || line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
    int pos = 0;
    QString name;
    if (line.startsWith('"')) {
      name = ReadQuoted(line, pos);
    } else if (line.startsWith('@')) {
      pos = 1;
    } else {
      continue;
    }
    if (pos >= line.size() || line.at(pos) != '=') continue;
    ++pos;
    const QString rest = line.mid(pos);
    QVariant value;
    if (rest.startsWith('"')) {
      int p = 0;
      value = ReadQuoted(rest, p);
    } else if (rest.startsWith(QStringLiteral("str(2):\""))) {
      int p = 7;
      value = ReadQuoted(rest, p);
    } else if (rest.startsWith(QStringLiteral("dword:"))) {
      value = QVariant::fromValue<quint32>(rest.mid(6).toUInt(nullptr, 16));
    } else {
      value = QVariant::fromValue(rest.toUtf8());  // hex and other binary forms
    }
    current->insert(name.toLower(), value);
  }
}

QString TRegistry::MapTo32BitView(const QString& key) const {
  const QString k = NormKey(key);
  if (!fWin64) return k;
  const QString software = QStringLiteral("software");
  if (k == software || k.startsWith(software + '\\')) {
    const QString rest = k.mid(software.size());
    if (!rest.startsWith(QStringLiteral("\\wow6432node"))) return software + QStringLiteral("\\wow6432node") + rest;
  }
  return k;
}

bool TRegistry::OpenKeyReadOnly(const QString& key) {
  const QString k = MapTo32BitView(key);
  fOpen = fKeys.contains(k);
  fCurrent = fOpen ? k : QString();
  return fOpen;
}

void TRegistry::CloseKey() {
  fOpen = false;
  fCurrent.clear();
}

bool TRegistry::ValueExists(const QString& name) const {
  return fOpen && fKeys.value(fCurrent).contains(name.toLower());
}

QString TRegistry::ReadString(const QString& name) const {
  if (!ValueExists(name)) throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
  const QVariant v = fKeys.value(fCurrent).value(name.toLower());
  if (v.metaType() != QMetaType::fromType<QString>())
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
  return v.toString();
}

}  // namespace platform
