/*
 * Implements the generator's small helpers: a variant chooser, Gregorian month lengths, month-wise
 * date shifting and word splitting. ShiftDate decodes the date, moves year and month in 64-bit
 * arithmetic, clamps the day with MonthDayCountWord, encodes the result, adds the whole days and
 * puts the time of day back; every range failure is an EConvertError. The three word functions
 * share one scan that skips delimiters and then skips a word, and NthWord builds on FindWordStart.
 */
#include "generator/uDateWordFunc.h"

#include "platform/core/Exceptions.h"

#include <cmath>

QVariant ChooseVariant(bool Flag, const QVariant& WhenTrue, const QVariant& WhenFalse) {
  return Flag ? WhenTrue : WhenFalse;
}

bool YearIsLeap(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int MonthDayCountWord(int Year, int Month) {
  static const int kCommon[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  static const int kLeap[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) throw platform::EConvertError(QStringLiteral("Invalid month %1").arg(Month));
  // Month is 1-based, so it indexes the tables as Month - 1; only February differs between them.
  return (Month == 2 && YearIsLeap(Year)) ? kLeap[Month - 1] : kCommon[Month - 1];
}

quint16 MonthDayCount(quint16 Year, quint16 Month) { return quint16(MonthDayCountWord(Year, Month)); }

namespace {

[[noreturn]] void DateOutOfRange() {
  throw platform::EConvertError(QStringLiteral("Invalid argument to date encode"));
}

}  // namespace

platform::TDateTime ShiftDate(platform::TDateTime Date, int Days, int Months, int Years) {
  if (!std::isfinite(Date)) DateOutOfRange();
  int y = 0, m = 0, d = 0;
  platform::DecodeDate(Date, y, m, d);
  // 64-bit sums: no overflow for any int arguments; the range check follows.
  qint64 year = qint64(y) + Years + Months / 12;
  qint64 month = qint64(m) + Months % 12;
  if (month < 1) {
    month += 12;
    --year;
  } else if (month > 12) {
    month -= 12;
    ++year;
  }
  if (year < 1 || year > 9999) DateOutOfRange();
  const int last = MonthDayCountWord(int(year), int(month));
  // Clamping happens before Days is added: 31.01.2025 plus one month gives month 2, last = 28, so
  // 28.02.2025.
  if (d > last) d = last;

  const double day = platform::EncodeDate(int(year), int(month), d) + double(Days);
  // This is checked again after the whole days are added, because Days can carry an in-range month
  // past 1.1.1 or 31.12.9999.
  if (day < platform::EncodeDate(1, 1, 1) || day > platform::EncodeDate(9999, 12, 31)) DateOutOfRange();
  // The time of day is the absolute fraction (a date before 30.12.1899 is
  // negative, its time still counts forward), so it is added away from zero.
  const double time = platform::TimeOfDay(Date);
  return day < 0 ? day - time : day + time;
}

platform::TDateTime AddMonths(platform::TDateTime Date, int Count) { return ShiftDate(Date, 0, Count, 0); }

int CountWords(const QString& Text, const QString& Delimiters) {
  int count = 0;
  const qsizetype n = Text.size();
  qsizetype i = 0;
  // Each pass skips a delimiter run, counts a word if characters remain, then skips that word.
  // "\a\\b\" split on "\" counts 2.
  while (i < n) {
    while (i < n && Delimiters.contains(Text[i])) ++i;
    if (i < n) ++count;
    while (i < n && !Delimiters.contains(Text[i])) ++i;
  }
  return count;
}

int FindWordStart(int Index, const QString& Text, const QString& Delimiters) {
  if (Index < 1) return 0;
  int count = 0;
  const qsizetype n = Text.size();
  qsizetype i = 0;
  while (i < n) {
    while (i < n && Delimiters.contains(Text[i])) ++i;
    if (i < n) {
      ++count;
      // i is 0-based, so the 1-based position is i + 1.
      if (count == Index) return int(i + 1);
    }
    while (i < n && !Delimiters.contains(Text[i])) ++i;
  }
  return 0;
}

QString NthWord(int Index, const QString& Text, const QString& Delimiters) {
  const int start = FindWordStart(Index, Text, Delimiters);
  if (start == 0) return QString();
  qsizetype end = start - 1;
  while (end < Text.size() && !Delimiters.contains(Text[end])) ++end;
  return Text.mid(start - 1, end - (start - 1));
}
