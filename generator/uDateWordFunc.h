#pragma once
// Small stateless helpers of the package generation: a chooser between two
// variants, month arithmetic on date-time values with the day of the month
// clamped to the target month, and splitting a text into words.
//
// Dates are platform::TDateTime (days since 30.12.1899; the fraction is the
// time of day, which the month arithmetic carries over unchanged).
//
// Words: a delimiter set is a QString whose characters are the delimiters
// (compared one UTF-16 unit at a time, exactly, case counts). A word is a
// maximal run of characters not in the set, numbered from 1 in text order;
// leading, trailing and repeated delimiters make no empty words. Positions in
// a text count from 1. Spaces are ordinary characters unless they are in the
// set: "a \ b" split on "\" gives "a " and " b".

#include "platform/core/DateTime.h"

#include <QString>
#include <QVariant>

// A copy of WhenTrue when Flag is set, otherwise a copy of WhenFalse.
QVariant ChooseVariant(bool Flag, const QVariant& WhenTrue, const QVariant& WhenFalse);

// True for a leap year of the Gregorian calendar.
bool YearIsLeap(int Year);
// The number of days of month Month (1..12) of Year; EConvertError for a
// month outside 1..12.
quint16 MonthDayCount(quint16 Year, quint16 Month);
// The same count on plain integers (no narrowing: a month outside 1..12 is
// refused, whatever its size).
int MonthDayCountWord(int Year, int Month);

// Date shifted by Years and Months (any sign; the day of the month is clamped
// to the length of the target month, so 31.01 + 1 month is the last day of
// February), then by Days whole days; the time of day is kept.
// EConvertError when the result leaves the years 1..9999.
platform::TDateTime ShiftDate(platform::TDateTime Date, int Days, int Months, int Years);
// ShiftDate(Date, 0, Count, 0). The last day of a month: AddMonths of its
// first day by 1, minus one day.
platform::TDateTime AddMonths(platform::TDateTime Date, int Count);

// The number of words of Text.
int CountWords(const QString& Text, const QString& Delimiters);
// The position (from 1) of the first character of word number Index; 0 when
// there is no such word (Index below 1 or above the number of words).
int FindWordStart(int Index, const QString& Text, const QString& Delimiters);
// Word number Index without delimiters; empty when there is no such word.
QString NthWord(int Index, const QString& Text, const QString& Delimiters);
