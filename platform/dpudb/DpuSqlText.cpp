/*
 * Finds the named parameters of an SQL text in one left-to-right scan. Quoted texts, quoted or
 * bracketed names, and line and block comments are jumped over whole, so a colon inside them is
 * never read as a parameter. SkipQuoted finds the end of a quoted run, and IsNameChar decides
 * where a parameter name ends.
 */
#include "platform/dpudb/DpuSqlText.h"

#include "platform/core/Text.h"

namespace platform {

namespace {

// Every code unit at or above 0x80 counts as a name character, so a name written in non-ASCII
// letters continues.
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80; }

// Index just past a run that starts at i and ends with the character close
// (a doubled close character stays inside the run).
qsizetype SkipQuoted(const QString& s, qsizetype i, QChar close) {
  for (++i; i < s.size(); ++i) {
    if (s[i] == close) {
      // A doubled quote stays inside the run, so 'it''s' is one run. A bracketed name ends at its
      // first ']'.
      if (i + 1 < s.size() && s[i + 1] == close && close != u']') {
        ++i;
        continue;
      }
      return i + 1;
    }
  }
  // An unclosed quote runs to the end of the text.
  return s.size();
}

}  // namespace

QStringList SqlParamNames(const QString& sql) {
  QStringList names;
  const qsizetype n = sql.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = sql[i];
    if (c == u'\'' || c == u'"' || c == u'`') {
      i = SkipQuoted(sql, i, c);
    } else if (c == u'[') {
      i = SkipQuoted(sql, i, u']');
    } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
      while (i < n && sql[i] != u'\n') ++i;
    } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
      const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
      // An unclosed block comment ends the scan.
      i = end < 0 ? n : end + 2;
    } else if (c == u':') {
      // "::" is skipped as a pair, so "x::int" yields no parameter.
      if (i + 1 < n && sql[i + 1] == u':') {
        i += 2;
        continue;
      }
      qsizetype j = i + 1;
      while (j < n && IsNameChar(sql[j])) ++j;
      if (j > i + 1) {
        const QString name = sql.mid(i + 1, j - i - 1);
        bool known = false;
        for (const QString& have : names)
          if (SameText(have, name)) {
            known = true;
            break;
          }
        if (!known) names.append(name);
      }
      // For a lone colon, j is i + 1, so the scan goes on with the next character.
      i = j;
    } else {
      ++i;
    }
  }
  return names;
}

}  // namespace platform
