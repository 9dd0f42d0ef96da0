/*
 * Checks the calendar, variant and word helpers: leap years and month lengths, month shifts that
 * clamp the day to the target month, ShiftDate's combined offsets, ChooseVariant, and splitting
 * text on a set of delimiter characters. D turns dd.mm.yyyy text into a TDateTime and S formats it
 * back, so each expectation reads as a date. Range checks are tested through EConvertError: months
 * outside 1 to 12, results outside the years 1 to 9999, and offsets big enough to overflow.
 */
#include "generator/uDateWordFunc.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

#include <gtest/gtest.h>

using platform::EConvertError;
using platform::TDateTime;

namespace {

TDateTime D(const char* text) { return platform::DateToDateTime(platform::StrToDate(QString::fromLatin1(text))); }
std::string S(TDateTime t) { return platform::FormatShortDate(t).toStdString(); }

}  // namespace

TEST(DateHelpers, YearIsLeapAndMonthLengths) {
  const struct {
    int year;
    bool leap;
  } years[] = {{1900, false}, {2000, true}, {2024, true}, {2023, false}, {4, true}, {9999, false}};
  for (const auto& c : years) {
    EXPECT_EQ(YearIsLeap(c.year), c.leap) << c.year;
    EXPECT_EQ(MonthDayCount(quint16(c.year), 2), c.leap ? 29 : 28) << c.year;
  }
  const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2023 is not a leap year, so February has 28 days here.
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(MonthDayCountWord(2023, m), lengths[m - 1]) << m;
  EXPECT_THROW(MonthDayCount(2024, 0), EConvertError);
  EXPECT_THROW(MonthDayCount(2024, 13), EConvertError);
  // The integer form refuses a month that a 16-bit value would wrap into range.
  EXPECT_THROW(MonthDayCountWord(2024, 65538), EConvertError);
  EXPECT_THROW(MonthDayCountWord(2024, -65534), EConvertError);
  EXPECT_EQ(MonthDayCountWord(65536 + 1900, 2), 29);  // 67436 is a leap year, 1900 is not
}

TEST(DateHelpers, AddMonthsClampsTheDayToTheTargetMonth) {
  const struct {
    const char* from;
    int count;
    const char* to;
  } cases[] = {
      {"31.01.2023", 1, "28.02.2023"},  {"31.01.2024", 1, "29.02.2024"},  {"31.03.2024", -1, "29.02.2024"},
      {"31.05.2024", -3, "29.02.2024"}, {"29.02.2024", 12, "28.02.2025"}, {"15.12.2023", 1, "15.01.2024"},
      {"15.01.2024", -13, "15.12.2022"}, {"15.01.2024", 0, "15.01.2024"}, {"31.10.2024", 25, "30.11.2026"},
      {"15.03.2024", -27, "15.12.2021"}, {"31.12.2024", -12, "31.12.2023"}, {"31.08.2024", -6, "29.02.2024"},
  };
  // The day is clamped only when the target month is shorter. For example, 31.10.2024 plus 25
  // months is November 2026, which has 30 days, so the result is 30.11.2026.
  for (const auto& c : cases) EXPECT_EQ(S(AddMonths(D(c.from), c.count)), c.to) << c.from << " " << c.count;
}

TEST(DateHelpers, LastDayOfAQuarterFromTheFirstDayOfItsLastMonth) {
  const struct {
    const char* firstOfLastMonth;
    const char* last;
  } cases[] = {{"01.12.2024", "31.12.2024"}, {"01.06.2024", "30.06.2024"}, {"01.03.2024", "31.03.2024"},
               {"01.09.2023", "30.09.2023"}, {"01.02.2024", "29.02.2024"}};
  // One month on from the first day of a quarter's last month, minus one day. For example,
  // 01.02.2024 becomes 01.03.2024, then 29.02.2024.
  for (const auto& c : cases) EXPECT_EQ(S(AddMonths(D(c.firstOfLastMonth), 1) - 1), c.last) << c.firstOfLastMonth;
}

TEST(DateHelpers, ShiftDateAddsDaysAfterClampingAndKeepsTheTimeOfDay) {
  // The arguments are days, months, years. Here 31.01.2024 plus one month clamps to 29.02.2024,
  // and only then is the day added, giving 01.03.2024.
  EXPECT_EQ(S(ShiftDate(D("31.01.2024"), 1, 1, 0)), "01.03.2024");
  EXPECT_EQ(S(ShiftDate(D("29.02.2024"), 0, 0, 1)), "28.02.2025");
  EXPECT_EQ(S(ShiftDate(D("10.05.2024"), -10, 0, -1)), "30.04.2023");
  // Months and years are combined before clamping: 13 months minus one year is one month, giving
  // 29.02.2024. Applied one after the other, they would have passed through 28.02.2025 and ended
  // on the 28th.
  EXPECT_EQ(S(ShiftDate(D("31.01.2024"), 0, 13, -1)), "29.02.2024");

  // The fraction is the time of day, and the month shift must carry it over unchanged.
  const TDateTime evening = D("31.01.2024") + 0.75;  // 18:00
  const TDateTime shifted = AddMonths(evening, 1);
  EXPECT_EQ(S(shifted), "29.02.2024");
  EXPECT_DOUBLE_EQ(platform::TimeOfDay(shifted), 0.75);

  // Before 30.12.1899 values are negative with the time still counting
  // forward; the time stays right when a shift crosses day 0.
  const TDateTime early = D("29.12.1899") - 0.25;  // 29.12.1899 06:00
  const TDateTime later = AddMonths(early, 1);
  EXPECT_EQ(S(later), "29.01.1900");
  EXPECT_DOUBLE_EQ(platform::TimeOfDay(later), 0.25);
  // 30.01.1900 06:00 minus one month lands on day 0, so the whole value is just the time, 0.25.
  const TDateTime back = AddMonths(D("30.01.1900") + 0.25, -1);
  EXPECT_EQ(S(back), "30.12.1899");
  EXPECT_DOUBLE_EQ(back, 0.25);
}

TEST(DateHelpers, ShiftDateFailsOutsideTheYears1To9999) {
  EXPECT_THROW(AddMonths(D("15.12.9999"), 1), EConvertError);
  EXPECT_THROW(AddMonths(D("15.01.0001"), -1), EConvertError);
  EXPECT_THROW(ShiftDate(D("31.12.9999"), 1, 0, 0), EConvertError);
  // 2024 plus 8000 years is 10024, past the last allowed year.
  EXPECT_THROW(ShiftDate(D("01.01.2024"), 0, 0, 8000), EConvertError);
  // Offsets this large must raise EConvertError instead of wrapping into some in-range date.
  EXPECT_THROW(ShiftDate(D("01.01.2024"), 0, INT_MAX, INT_MAX), EConvertError);
  EXPECT_EQ(S(AddMonths(D("15.11.9999"), 1)), "15.12.9999");
  EXPECT_EQ(S(AddMonths(D("15.02.0001"), -1)), "15.01.0001");
}

TEST(VariantHelpers, ChooseVariantReturnsTheChosenValueWithItsType) {
  const QVariant one(QStringLiteral("1")), zero(QStringLiteral("0"));
  EXPECT_EQ(ChooseVariant(true, one, zero), QVariant(QStringLiteral("1")));
  EXPECT_EQ(ChooseVariant(false, one, zero), QVariant(QStringLiteral("0")));
  EXPECT_EQ(ChooseVariant(true, one, zero).metaType(), QMetaType::fromType<QString>());
  // The false branch gives the second value, 2.5, which keeps its double type.
  EXPECT_EQ(ChooseVariant(false, QVariant(5), QVariant(2.5)).metaType(), QMetaType::fromType<double>());
  EXPECT_TRUE(platform::VarIsNull(ChooseVariant(true, platform::VarNull(), one)));
}

TEST(WordHelpers, CountFindAndTakeWordsSplitOnADelimiterSet) {
  const QString bs = QStringLiteral("\\");
  const struct {
    const char* text;
    int words;
  } counts[] = {{"\\a\\\\b\\", 2}, {"", 0}, {"\\\\\\", 0}, {"abc", 1}, {"a \\ b \\ c", 3}, {"x\\", 1}};
  for (const auto& c : counts) EXPECT_EQ(CountWords(QString::fromUtf8(c.text), bs), c.words) << c.text;

  const struct {
    int index;
    const char* text;
    int start;
    const char* word;
  } words[] = {
      {2, "\\a\\\\b", 5, "b"},   {1, "\\\\x", 3, "x"},       {0, "abc", 0, ""},
      {-1, "abc", 0, ""},        {2, "abc", 0, ""},          {1, "abc", 1, "abc"},
      {2, "a \\ b \\ c", 4, " b "}, {3, "a \\ b \\ c", 8, " c"}, {3, "a\\b", 0, ""},
      {0, "a\\b", 0, ""},        {1, "", 0, ""},
  };
  // Start positions are 1-based, and 0 means there is no such word: an index of 0 or below, or one
  // past the count. Spaces are not delimiters here, so they stay inside a word.
  for (const auto& c : words) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(FindWordStart(c.index, text, bs), c.start) << c.index << " '" << c.text << "'";
    EXPECT_EQ(NthWord(c.index, text, bs), QString::fromUtf8(c.word)) << c.index << " '" << c.text << "'";
  }

  // Several delimiters, Cyrillic words.
  const QString path = QStringLiteral("Завод / Цех №1, участок");
  const QString set = QStringLiteral("/, ");
  // Each of slash, comma and space splits, and runs of them count once.
  EXPECT_EQ(CountWords(path, set), 4);
  EXPECT_EQ(NthWord(3, path, set), QStringLiteral("№1"));
  EXPECT_EQ(NthWord(4, path, set), QStringLiteral("участок"));
  EXPECT_EQ(CountWords(path, QString()), 1);  // an empty set: the whole text is one word
}
