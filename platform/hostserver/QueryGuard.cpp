#include "platform/hostserver/QueryGuard.h"

#include "platform/core/Exceptions.h"

#include <vector>

namespace platform::fb {

namespace {

struct TWord {
  QString Text;  // an unquoted name upper-cased, a quoted one as written
  bool Quoted = false;
};

bool IsNameStart(QChar c) { return c.isLetter(); }
bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

QChar ClosingDelimiter(QChar open) {
  switch (open.unicode()) {
    case '(': return QLatin1Char(')');
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '<': return QLatin1Char('>');
    default: return open;
  }
}

// The names and symbols of the text in order; literals and comments are
// skipped, each symbol is a word of its own (so that names it separates are
// never taken as neighbours).
std::vector<TWord> Words(const QString& s) {
  std::vector<TWord> out;
  const qsizetype n = s.size();
  qsizetype i = 0;
  auto at = [&](qsizetype k) { return k < n ? s.at(k) : QChar(); };
  while (i < n) {
    const QChar c = s.at(i);
    if (c.isSpace()) {
      ++i;
    } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
      while (i < n && s.at(i) != QLatin1Char('\n') && s.at(i) != QLatin1Char('\r')) ++i;
    } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
      const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
      i = end < 0 ? n : end + 2;
    } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && at(i + 1) == QLatin1Char('\'') && i + 2 < n) {
      // q'<delimiter>…<closing>': the text ends at the closing delimiter
      // followed by an apostrophe, quotes inside are plain characters.
      const QChar close = ClosingDelimiter(s.at(i + 2));
      qsizetype k = i + 3;
      while (k + 1 < n && !(s.at(k) == close && s.at(k + 1) == QLatin1Char('\''))) ++k;
      i = k + 2;
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      // '' inside a text and "" inside a name stand for the quote itself.
      QString content;
      ++i;
      while (i < n) {
        if (s.at(i) == c) {
          if (at(i + 1) != c) break;
          ++i;
        }
        content += s.at(i++);
      }
      ++i;
      if (c == QLatin1Char('"')) out.push_back({content, true});
    } else if (IsNameStart(c)) {
      const qsizetype start = i;
      while (i < n && IsNamePart(s.at(i))) ++i;
      out.push_back({s.mid(start, i - start).toUpper(), false});
    } else {
      out.push_back({QString(c), false});
      ++i;
    }
  }
  return out;
}

bool Is(const TWord& w, const char* name) {
  return !w.Quoted && w.Text == QLatin1String(name);
}

}  // namespace

void CheckQueryText(const QString& sql) {
  const std::vector<TWord> words = Words(sql);
  if (words.empty() || !(Is(words[0], "SELECT") || Is(words[0], "WITH")))
    throw Exception(
        QStringLiteral("The command text does not return a result set (only SELECT queries are run):\n%1").arg(sql));
  QString call;
  for (size_t i = 0; i < words.size() && call.isEmpty(); ++i) {
    if (words[i].Text.compare(QLatin1String("GEN_ID"), Qt::CaseInsensitive) == 0)
      call = QStringLiteral("GEN_ID");
    else if (i + 2 < words.size() && Is(words[i], "NEXT") && Is(words[i + 1], "VALUE") && Is(words[i + 2], "FOR"))
      call = QStringLiteral("NEXT VALUE FOR");
  }
  if (!call.isEmpty())
    throw Exception(
        QStringLiteral("The command text calls a generator (%1), which would change the host database:\n%2").arg(call, sql));
}

}  // namespace platform::fb
