/*
 * Converts between TDateTime day numbers and Qt dates and times, and formats and parses dates as
 * dd.MM.yyyy. A TDateTime counts whole days from DateTimeEpoch, with the time of day as the
 * fraction. Conversions to a date go through DateTimeToDate, which throws EConvertError outside
 * years 1 to 9999, as EncodeDate and StrToDate do for bad input.
 */
#include "platform/core/DateTime.h"

#include "platform/core/Exceptions.h"

#include <cmath>

namespace platform {

QDate DateTimeEpoch() { return QDate(1899, 12, 30); }

TDateTime EncodeDate(int year, int month, int day) {
  const QDate d(year, month, day);
  if (!d.isValid() || year < 1 || year > 9999)
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return DateToDateTime(d);
}

// Whole days from the epoch: the day after it is 1, and earlier days are negative.
TDateTime DateToDateTime(const QDate& date) { return double(DateTimeEpoch().daysTo(date)); }

// Days of 01.01.0001 and 31.12.9999, the range of a date-time.
constexpr double kFirstDay = -693593, kLastDay = 2958465;

QDate DateTimeToDate(TDateTime value) {
  // Checked before the conversion to an integer: a NaN or a number past the
  // range has no integer value (converting it would be undefined).
  if (!(value > kFirstDay - 1 && value < kLastDay + 1))
    throw EConvertError(QStringLiteral("%1 is not a valid date and time").arg(value));
  // trunc drops the time toward zero, so -1.5 gives the day before the epoch.
  return DateTimeEpoch().addDays(static_cast<qint64>(std::trunc(value)));
}

// fabs keeps the fraction positive for negative values: -1.25 gives 0.25.
double TimeOfDay(TDateTime value) { return std::fabs(value - std::trunc(value)); }

TDateTime DateTimeFromQt(const QDateTime& value) {
  const QTime t = value.time();
  const double frac = t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0;
  return DateToDateTime(value.date()) + frac;
}

QDateTime DateTimeToQt(TDateTime value) {
  const QDate d = DateTimeToDate(value);
  const int ms = int(std::llround(TimeOfDay(value) * 86400000.0));
  // Rounding can give a full 86,400,000 ms, which the modulo wraps to midnight of the same date.
  return QDateTime(d, QTime::fromMSecsSinceStartOfDay(ms % 86400000));
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  DateTimeToDate(value).getDate(&year, &month, &day);
}

QString ShortDateFormat() { return QStringLiteral("dd.MM.yyyy"); }

QString FormatShortDate(TDateTime value) { return FormatShortDate(DateTimeToDate(value)); }

QString FormatShortDate(const QDate& date) { return date.toString(ShortDateFormat()); }

QDate StrToDate(const QString& text) {
  const QDate d = QDate::fromString(text.trimmed(), ShortDateFormat());
  if (!d.isValid()) throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
  return d;
}

TDateTime Today() { return DateToDateTime(QDate::currentDate()); }

}  // namespace platform
