#include "platform/registry/Registry.h"

#include "platform/shell/WinePrefix.h"

#include <QFile>

#include <cstring>

namespace platform {

namespace {

// Longest line that is read; longer lines are passed over.
constexpr qsizetype kMaxLine = qsizetype(1) << 20;

QString NormKey(QString key) {
  key.replace('/', '\\');
  while (key.contains(QStringLiteral("\\\\"))) key.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  while (key.startsWith('\\')) key.remove(0, 1);
  while (key.endsWith('\\')) key.chop(1);
  return key.toLower();
}

// The key as the 32-bit view of a 64-bit prefix finds it.
QString MapTo32BitView(const QString& k) {
  const QString software = QStringLiteral("software");
  if (k == software || k.startsWith(software + '\\')) {
    const QString rest = k.mid(software.size());
    if (!rest.startsWith(QStringLiteral("\\wow6432node"))) return software + QStringLiteral("\\wow6432node") + rest;
  }
  return k;
}

// Splits a device into lines (without "\n" or "\r\n"), reading it in large
// blocks; one line at most is held.
class TLineReader {
 public:
  explicit TLineReader(QIODevice& in) : fIn(in), fBuf(kMaxLine, Qt::Uninitialized) {}

  // The next line; cut is true for a line longer than kMaxLine, of which
  // only the start is given.
  bool Next(const char** line, qsizetype* size, bool* cut) {
    char* const data = fBuf.data();
    for (;;) {
      if (const char* nl = static_cast<const char*>(std::memchr(data + fPos, '\n', size_t(fEnd - fPos)))) {
        const qsizetype start = fPos;
        fPos = nl - data + 1;
        if (fSkipping) {
          fSkipping = false;
          continue;
        }
        Hand(data + start, nl - data - start, false, line, size, cut);
        return true;
      }
      if (fSkipping) fPos = fEnd;
      if (fEof) {
        if (fPos == fEnd) return false;
        Hand(data + fPos, fEnd - fPos, false, line, size, cut);
        fPos = fEnd;
        return true;
      }
      if (fPos == 0 && fEnd == kMaxLine) {  // a line that does not fit: its start, then skip the rest
        Hand(data, fEnd, true, line, size, cut);
        fPos = fEnd;
        fSkipping = true;
        return true;
      }
      Refill();
    }
  }

  // Passes over whole lines up to the next one that starts with c, without
  // splitting them; Next then gives that line (or, at a line too long for
  // the buffer, that line).
  void SkipToLineStartingWith(char c) {
    const char* const data = fBuf.constData();
    while (!fSkipping) {
      const char* const start = data + fPos;
      const char* const end = data + fEnd;
      if (start < end && *start == c) return;
      for (const char* from = start; from < end;) {
        const char* hit = static_cast<const char*>(std::memchr(from, c, size_t(end - from)));
        if (!hit) break;
        if (hit[-1] == '\n') {  // hit > start: *start is not c
          fPos = hit - data;
          return;
        }
        from = hit + 1;
      }
      // None here: drop the buffer's whole lines and read on.
      const char* lastNl = static_cast<const char*>(memrchr(start, '\n', size_t(end - start)));
      if (!lastNl || fEof) return;
      fPos = lastNl - data + 1;
      Refill();
    }
  }

 private:
  // Moves the unread rest to the front and reads more behind it.
  void Refill() {
    char* const data = fBuf.data();
    if (fPos > 0) {
      std::memmove(data, data + fPos, size_t(fEnd - fPos));
      fEnd -= fPos;
      fPos = 0;
    }
    if (fEnd == kMaxLine) return;
    const qint64 n = fIn.read(data + fEnd, kMaxLine - fEnd);
    if (n <= 0)
      fEof = true;
    else
      fEnd += n;
  }
  static void Hand(const char* p, qsizetype n, bool isCut, const char** line, qsizetype* size, bool* cut) {
    if (n > 0 && p[n - 1] == '\r') --n;
    *line = p;
    *size = n;
    *cut = isCut;
  }
  QIODevice& fIn;
  QByteArray fBuf;
  qsizetype fPos = 0, fEnd = 0;
  bool fEof = false, fSkipping = false;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the escaped text from p up to the first unescaped terminator into
// out; returns the position after the terminator, or nullptr when the line
// ends first. Escapes: \a \b \t \n \v \f \r \e, \x with up to four hex
// digits (a UTF-16 unit), up to three octal digits, and \ before any other
// character for that character. Bytes outside ASCII are UTF-8.
const char* Unescape(const char* p, const char* end, char terminator, QString* out) {
  out->clear();
  while (p < end) {
    const char c = *p++;
    if (c == terminator) return p;
    if (static_cast<unsigned char>(c) >= 0x80) {
      const char* run = p - 1;
      while (p < end && static_cast<unsigned char>(*p) >= 0x80) ++p;
      out->append(QString::fromUtf8(run, p - run));
      continue;
    }
    if (c != '\\' || p == end) {
      const char* run = p - 1;  // plain ASCII up to the next special byte
      while (p < end && *p != '\\' && *p != terminator && static_cast<unsigned char>(*p) < 0x80) ++p;
      out->append(QLatin1StringView(run, p - run));
      continue;
    }
    const char e = *p++;
    switch (e) {
      case 'a': out->append(QChar(7)); break;
      case 'b': out->append(QChar(8)); break;
      case 't': out->append(QChar(9)); break;
      case 'n': out->append(QChar(10)); break;
      case 'v': out->append(QChar(11)); break;
      case 'f': out->append(QChar(12)); break;
      case 'r': out->append(QChar(13)); break;
      case 'e': out->append(QChar(27)); break;
      case 'x': {
        char16_t v = 0;
        for (int i = 0; i < 4 && p < end && HexDigit(*p) >= 0; ++i) v = char16_t(v * 16 + HexDigit(*p++));
        out->append(QChar(v));
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          char16_t v = char16_t(e - '0');
          for (int i = 1; i < 3 && p < end && *p >= '0' && *p <= '7'; ++i) v = char16_t(v * 8 + (*p++ - '0'));
          out->append(QChar(v));
        } else {
          out->append(QLatin1Char(e));
        }
    }
  }
  return nullptr;
}

// Whether the key name that starts at p (after "[") is wanted (lower-case).
// Key names are written with "\\" between levels. A name of plain ASCII is
// compared on its bytes, stopping at the first difference; any other is
// decoded first.
bool KeyLineNames(const char* p, const char* end, const QString& wanted, QString* scratch) {
  const QChar* w = wanted.constData();
  const QChar* const wEnd = w + wanted.size();
  for (const char* q = p; q < end; ++w) {
    char c = *q++;
    if (static_cast<unsigned char>(c) >= 0x80) break;
    if (c == ']') return w == wEnd;
    if (c == '\\') {
      if (q == end || *q != '\\') break;  // another escape
      ++q;
    } else if (c >= 'A' && c <= 'Z') {
      c = char(c - 'A' + 'a');
    }
    if (w == wEnd || *w != QLatin1Char(c)) {
      // Equal only through case folding beyond ASCII: left to the decoding.
      if (w != wEnd && w->unicode() >= 0x80) break;
      return false;
    }
  }
  return Unescape(p, end, ']', scratch) && scratch->compare(wanted, Qt::CaseInsensitive) == 0;
}

bool StartsWith(const char* p, const char* end, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return size_t(end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

// One value line of the key being read: "name"=value or @=value. Returns
// whether the value continues on the next line (binary data ending in "\").
bool ReadValueLine(const char* p, const char* end, TRegistry::TValues* values, QString* scratch) {
  QString name;
  if (*p == '"') {
    p = Unescape(p + 1, end, '"', scratch);
    if (!p) return false;
    name = scratch->toLower();
  } else {
    ++p;  // '@': the default value
  }
  if (p == end || *p != '=') return false;
  ++p;
  const char* quote = nullptr;
  for (const char* form : {"\"", "str:\"", "str(1):\"", "str(2):\""})
    if (StartsWith(p, end, form)) quote = p + std::strlen(form);
  if (quote) {
    if (Unescape(quote, end, '"', scratch)) values->insert(name, *scratch);
    return false;
  }
  if (StartsWith(p, end, "dword:")) {
    values->insert(name, QVariant::fromValue<quint32>(QByteArray(p + 6, end - p - 6).toUInt(nullptr, 16)));
    return false;
  }
  values->insert(name, QVariant::fromValue(QByteArray(p, end - p)));  // hex and other binary forms
  return end > p && end[-1] == '\\';
}

}  // namespace

bool TRegistry::ReadKey(QIODevice& in, const QString& key, TValues* values) {
  values->clear();
  const QString asked = NormKey(key);
  QString wanted;  // known at the first key line, after the header told the prefix's kind
  bool win64 = false, headerRead = false, inKey = false, found = false, continued = false;
  QString scratch;
  TLineReader reader(in);
  const char* line;
  qsizetype size;
  bool cut;
  for (;;) {
    // Only a key line can start the key asked for.
    if (headerRead && !inKey) reader.SkipToLineStartingWith('[');
    if (!reader.Next(&line, &size, &cut)) break;
    const char* const end = line + size;
    if (continued) {  // the rest of a binary value
      continued = !cut && size > 0 && end[-1] == '\\';
      continue;
    }
    if (size == 0) continue;
    if (*line == '[') {
      if (!headerRead) {
        headerRead = true;
        wanted = win64 ? MapTo32BitView(asked) : asked;
      }
      inKey = !cut && KeyLineNames(line + 1, end, wanted, &scratch);
      found = found || inKey;
      continue;
    }
    if (!headerRead) {
      if (StartsWith(line, end, "#arch=win64")) win64 = true;
      continue;
    }
    if (inKey && !cut && (*line == '"' || *line == '@')) continued = ReadValueLine(line, end, values, &scratch);
  }
  return found;
}

TRegistry::TRegistry() : TRegistry(WinePrefixPath() + QStringLiteral("/system.reg")) {}

TRegistry::TRegistry(const QString& systemRegFile) : fFileName(systemRegFile) {}

bool TRegistry::OpenKeyReadOnly(const QString& key) {
  CloseKey();
  QFile f(fFileName);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
  fOpen = ReadKey(f, key, &fValues);
  if (!fOpen) fValues.clear();
  return fOpen;
}

void TRegistry::CloseKey() {
  fOpen = false;
  fValues.clear();
}

bool TRegistry::ValueExists(const QString& name) const { return fOpen && fValues.contains(name.toLower()); }

QString TRegistry::ReadString(const QString& name) const {
  const QVariant v = fOpen ? fValues.value(name.toLower()) : QVariant();
  if (v.metaType() != QMetaType::fromType<QString>())
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
  return v.toString();
}

}  // namespace platform
