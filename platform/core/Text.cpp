/*
 * Text helpers over QString: case-insensitive comparison and replacement, trimming of code points
 * up to 32, strict integer parsing, and a comma-text splitter with quoted parts.
 */
#include "platform/core/Text.h"

#include "platform/core/Exceptions.h"

namespace platform {

bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QStringView TrimView(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s.at(b).unicode() <= 32) ++b;
  while (e > b && s.at(e - 1).unicode() <= 32) --e;
  return s.mid(b, e - b);
}

QString Trim(const QString& s) {
  const QStringView t = TrimView(s);
  // Returns s itself when nothing was trimmed.
  return t.size() == s.size() ? s : t.toString();
}

QString ReplaceTextIgnoreCase(const QString& s, const QString& from, const QString& to) {
  QString r = s;
  return r.replace(from, to, Qt::CaseInsensitive);
}

int StrToInt(const QString& text) {
  bool ok = false;
  // The text is trimmed first, so " 42 " gives 42; the error message shows the text as passed.
  const int v = Trim(text).toInt(&ok, 10);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return v;
}

namespace {
bool IsBlank(QChar c) { return c.unicode() <= 32; }
}  // namespace

// Example: a, "b ""c""", gives a, then b "c", then an empty last part; a,,b gives a, an empty
// part, b; empty text gives no parts.
QStringList SplitCommaText(const QString& text) {
  QStringList parts;
  const qsizetype n = text.size();
  qsizetype i = 0;
  auto skipBlanks = [&] {
    while (i < n && IsBlank(text[i])) ++i;
  };
  skipBlanks();
  while (i < n) {
    QString part;
    // A quoted part takes blanks and commas as they come; without a closing quote it runs to the
    // end of the text.
    if (text[i] == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (text[i] == QLatin1Char('"')) {
          if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
            part += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        part += text[i++];
      }
    } else {
      const qsizetype start = i;
      while (i < n && !IsBlank(text[i]) && text[i] != QLatin1Char(',')) ++i;
      part = text.mid(start, i - start);
    }
    parts << part;
    skipBlanks();
    if (i < n && text[i] == QLatin1Char(',')) {
      // A comma ending the text adds the empty part the loop would never reach.
      if (i + 1 == n) parts << QString();
      ++i;
      skipBlanks();
    }
  }
  return parts;
}

}  // namespace platform
