/*
 * Splits a Firebird script into statements in one left-to-right scan. SplitSqlScript copies
 * characters into the current statement, drops comments and copies quoted runs whole. At each
 * terminator it hands the text to Finish. Finish trims it and applies a SET TERM by changing the
 * terminator the scan uses from then on. It drops the consumed directives and appends the rest.
 */
#include "host/data/HostDatabaseScript.h"

#include "platform/core/Exceptions.h"

#include <QRegularExpression>

namespace hostdata {

namespace {

// Handles a finished statement: a script directive changes the state, any
// other statement is kept.
void Finish(QString text, QString& terminator, QStringList& out) {
  // Empty text, as between ";;" or after a trailing terminator, adds no statement.
  text = text.trimmed();
  if (text.isEmpty()) return;
  // The statement's own terminator is already cut off, so "SET TERM ^ ;" arrives as "SET TERM ^"
  // and captures "^"; later "SET TERM ; ^" arrives as "SET TERM ;" and captures ";".
  static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
  // Dot matches newlines so a directive spread over several lines is still consumed whole.
  static const QRegularExpression skipped(
      QStringLiteral("^(SET\\s+SQL\\s+DIALECT\\b.*|SET\\s+NAMES\\b.*|SET\\s+AUTODDL\\b.*|COMMIT(\\s+WORK)?)$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const auto m = setTerm.match(text);
  if (m.hasMatch()) {
    terminator = m.captured(1);
    return;
  }
  if (skipped.match(text).hasMatch()) return;
  out << text;
}

}  // namespace

QStringList SplitSqlScript(const QString& script) {
  QStringList out;
  QString terminator = QStringLiteral(";");
  QString current;
  const qsizetype n = script.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = script.at(i);
    // Comments are dropped.
    if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
      while (i < n && script.at(i) != QLatin1Char('\n')) ++i;
      continue;
    }
    if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
      const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
      if (end < 0) throw platform::Exception(QStringLiteral("Сценарий SQL: комментарий не закрыт"));
      current += QLatin1Char(' ');
      i = end + 2;
      continue;
    }
    // Quoted texts and identifiers are copied as they stand ('' and "" are
    // a quote inside).
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      qsizetype j = i + 1;
      for (;;) {
        if (j >= n)
          throw platform::Exception(QStringLiteral("Сценарий SQL: текст в кавычках не закрыт:\n%1")
                                        .arg((current + script.mid(i, 200)).trimmed()));
        if (script.at(j) == c) {
          // A doubled quote continues the run: in 'it''s' the scan steps over "''" and stops at
          // the final quote.
          if (j + 1 < n && script.at(j + 1) == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      current += script.mid(i, j - i + 1);
      i = j + 1;
      continue;
    }
    // Checked at every position outside quotes and comments, case-insensitively, for terminators
    // of any length.
    if (script.mid(i, terminator.size()).compare(terminator, Qt::CaseInsensitive) == 0) {
      Finish(current, terminator, out);
      current.clear();
      i += terminator.size();
      continue;
    }
    current += c;
    ++i;
  }
  // Text after the last terminator is still kept as a statement.
  Finish(current, terminator, out);
  return out;
}

}  // namespace hostdata
