#pragma once
// Date-time values that carry a time of day, or the unset value -1, are a
// double of days since 30 December 1899 with the time as the fraction.
// Calendar dates elsewhere are QDate. The short date format is dd.MM.yyyy
// on every machine: the host database reads that form.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace platform {

using TDateTime = double;

// 30.12.1899 as a QDate: day 0.
QDate DateTimeEpoch();

// Date-time of a calendar date at midnight. EConvertError for an invalid date.
TDateTime EncodeDate(int year, int month, int day);
TDateTime DateToDateTime(const QDate& date);
// Calendar date of a date-time (its integer part); time of day dropped.
// EConvertError for a value outside 01.01.0001 to 31.12.9999 (or NaN).
QDate DateTimeToDate(TDateTime value);
TDateTime DateTimeFromQt(const QDateTime& value);
QDateTime DateTimeToQt(TDateTime value);  // EConvertError as DateTimeToDate
// Time of day as a fraction of a day (0 <= f < 1) for non-negative values.
double TimeOfDay(TDateTime value);
void DecodeDate(TDateTime value, int& year, int& month, int& day);

// "dd.MM.yyyy": the short date format.
QString ShortDateFormat();
QString FormatShortDate(TDateTime value);
QString FormatShortDate(const QDate& date);
// Reads a short-format date; EConvertError naming the text when it is not one.
QDate StrToDate(const QString& text);

TDateTime Today();

}  // namespace platform
