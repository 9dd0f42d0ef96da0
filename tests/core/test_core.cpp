/*
 * Checks core helpers: reference-counted interfaces looked up by GUID, the null/unassigned split
 * in QVariant, day-number dates counted from 30 Dec 1899, and text routines that fold Cyrillic
 * case and split comma text. IFoo and IBar each give their identifier from IID(). TFoo counts its
 * destructions in gDestroyed so the test can see when the last reference lets go.
 */
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Interface.h"
#include "platform/core/Text.h"
#include "platform/core/Variant.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform;

namespace {
class IFoo : public IInterface {
 public:
  static const TGUID& IID() {
    static const TGUID id = TGUID::FromString("{EF0D565C-18B5-46EF-82C1-AF9B39016DE4}");
    return id;
  }
  virtual int Foo() = 0;
};
class IBar : public IInterface {
 public:
  static const TGUID& IID() {
    static const TGUID id = TGUID::FromString("{D244E16B-432E-408F-9D31-B79503DF3908}");
    return id;
  }
};
int gDestroyed = 0;
class TFoo : public TInterfacedObject<IFoo> {
 public:
  ~TFoo() override { ++gDestroyed; }
  int Foo() override { return 42; }
};
}  // namespace

// D1 is the first group of the string read as a number, and D4[7] is the last byte of the final
// group, E4.
TEST(Interface, GuidRoundTrip) {
  const TGUID g = TGUID::FromString("{EF0D565C-18B5-46EF-82C1-AF9B39016DE4}");
  EXPECT_EQ(g.ToString(), "{EF0D565C-18B5-46EF-82C1-AF9B39016DE4}");
  EXPECT_EQ(g.D1, 0xEF0D565Cu);
  EXPECT_EQ(g.D4[7], 0xE4);
}

// foo, base and again all hold the one TFoo, so it is destroyed exactly once, when the block ends.
// IBar is not supported: Supports reports false, while IntfCast throws. A null source gives an
// empty result rather than a throw.
TEST(Interface, CountsReferencesAndAnswersByIdentifier) {
  gDestroyed = 0;
  {
    TIntfPtr<IFoo> foo(new TFoo);
    TIntfPtr<IInterface> base;
    ASSERT_TRUE(Supports(foo.get(), base));
    TIntfPtr<IFoo> again;
    ASSERT_TRUE(Supports(base.get(), again));
    EXPECT_EQ(again->Foo(), 42);
    TIntfPtr<IBar> bar;
    EXPECT_FALSE(Supports(foo.get(), bar));
    EXPECT_THROW(IntfCast<IBar>(foo.get()), EIntfCastError);
    EXPECT_FALSE(IntfCast<IBar>(nullptr));
  }
  EXPECT_EQ(gDestroyed, 1);
}

// VarNull and VarUnassigned are separate states: each tests true only for its own predicate, and a
// zero value is neither.
TEST(Variant, NullAndUnassignedAreApart) {
  EXPECT_TRUE(VarIsNull(VarNull()));
  EXPECT_FALSE(VarIsEmpty(VarNull()));
  EXPECT_TRUE(VarIsEmpty(VarUnassigned()));
  EXPECT_FALSE(VarIsNull(VarUnassigned()));
  EXPECT_FALSE(VarIsNull(QVariant(0)));
  EXPECT_TRUE(VarIsArray(QVariantList{1, 2}));
}

// Day 0 is 30 Dec 1899, so 31 Dec is day 1 and 1 Jan 1900 is day 2. The short format drops the
// time part (+0.75 is 18:00) and writes day.month.year. A day that does not exist in its month,
// such as 29 Feb 2023, throws.
TEST(DateTime, DaysSinceEpochAndShortFormat) {
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(FormatShortDate(EncodeDate(2024, 2, 29) + 0.75), "29.02.2024");
  EXPECT_EQ(StrToDate("01.07.2019"), QDate(2019, 7, 1));
  EXPECT_THROW(StrToDate("31.02.2024"), EConvertError);
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
}

// A date-time out of the calendar's range is refused, not converted through
// an integer it does not fit (the fuzzed filter found -1e308 read as a date).
TEST(DateTime, ValuesOutsideTheCalendarAreRefused) {
  // The bounds still convert: -693593.5 is 1 Jan of year 1, and 2958465.75 is 31 Dec 9999 at 18:00
  // (0.75 of a day). A whole day past either bound throws, as do the huge values, the infinities
  // and NaN.
  EXPECT_EQ(DateTimeToDate(-693593.5), QDate(1, 1, 1));
  EXPECT_EQ(DateTimeToQt(2958465.75), QDateTime(QDate(9999, 12, 31), QTime(18, 0)));
  EXPECT_EQ(DateTimeToDate(-1), QDate(1899, 12, 29));  // the unset value stays a date
  for (double v : {-693594.0, 2958466.0, -1e308, 1e308, 1e19, -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(DateTimeToDate(v), EConvertError) << v;
    EXPECT_THROW(DateTimeToQt(v), EConvertError) << v;
  }
}

// StrToInt reads "0316" as decimal 316 and rejects trailing junk and empty text. Trim strips tab,
// spaces, CR and LF.
TEST(Text, FoldsCyrillicCase) {
  EXPECT_TRUE(SameText("ЛАСТ_name", "ласт_NAME"));
  EXPECT_EQ(ReplaceTextIgnoreCase("5 Разряда", "разряда", ""), "5 ");
  EXPECT_EQ(Trim("\t  x y \r\n"), "x y");
  EXPECT_EQ(StrToInt("0316"), 316);
  EXPECT_THROW(StrToInt("3x"), EConvertError);
  EXPECT_THROW(StrToInt(""), EConvertError);
}

TEST(Text, SplitsCommaText) {
  // Each input is paired with its expected parts. An empty input gives an empty list, not a list
  // with one empty part.
  const struct {
    const char* text;
    QStringList parts;
  } cases[] = {
      {"", {}},
      {"3, 17,42", {"3", "17", "42"}},
      {"3 17\t42", {"3", "17", "42"}},          // blanks alone separate
      {"3,,16", {"3", "", "16"}},              // an empty part between commas
      {"3,16,", {"3", "16", ""}},              // and after a final comma
      {"\"a b\",c", {"a b", "c"}},             // a quoted part is taken whole
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},  // a doubled quote is one quote
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommaText(QString::fromUtf8(c.text)), c.parts) << c.text;
}
