// Fields: look-up by name, reading as text/number/date, writing with
// conversion to the field's type.
#include "DataSetFixtures.h"

#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

using namespace dstest;
using platform::EConvertError;
using platform::EDatabaseError;

namespace {

// Row one has a value of each type. Row two is null everywhere except CODE, which holds text that
// is not a number.
std::unique_ptr<TClientDataSet> Sample() {
  return MakeDataSet({{"LAST_NAME", TFieldType::String, 40}, {QString::fromUtf8("ФАМИЛИЯ"), TFieldType::String, 40},
                      {"ID_PERSON", TFieldType::Integer}, {"BORN", TFieldType::Date}, {"RATE", TFieldType::Float},
                      {"STAMP", TFieldType::DateTime}, {"CODE", TFieldType::String, 10}},
                     {{"Ann", QString::fromUtf8("Аня"), 17, QDate(2021, 4, 5), 0.1, QDateTime(QDate(2021, 4, 5), QTime(13, 30)), "17"},
                      {Null(), Null(), Null(), Null(), Null(), Null(), "x1"}});
}

// Name lookup ignores case for Cyrillic names too. The not-found error names both the missing
// field and the dataset name set by SetName. DisplayLabel falls back to the field name until it is
// set.
TEST(Fields, NamesWithoutRegardToCase) {
  auto ds = Sample();
  EXPECT_EQ(ds->FieldByName("last_name")->FieldName(), "LAST_NAME");
  EXPECT_EQ(ds->FieldByName(QString::fromUtf8("фамилия"))->Index(), 1);
  EXPECT_EQ(ds->FindField("missing"), nullptr);
  ds->SetName("Position");
  try {
    ds->FieldByName("hire_emp_date");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains("hire_emp_date")) << e.what();
    EXPECT_TRUE(e.Message().contains("Position")) << e.what();
  }
  EXPECT_EQ(ds->FieldCount(), 7);
  EXPECT_EQ(ds->Field(2)->DataType(), TFieldType::Integer);
  EXPECT_EQ(ds->Field(0)->DisplayLabel(), "LAST_NAME");
  ds->Field(0)->SetDisplayLabel(QString::fromUtf8("Фамилия"));
  EXPECT_EQ(ds->Field(0)->DisplayLabel(), QString::fromUtf8("Фамилия"));
}

// Dates print as day.month.year, and date-times add hours, minutes and seconds. On the null row
// each field reads as empty text and as a null Value, while AsInteger and AsDateTime give 0.
TEST(Fields, ReadingAsText) {
  auto ds = Sample();
  const std::pair<const char*, const char*> first[] = {{"ID_PERSON", "17"}, {"BORN", "05.04.2021"}, {"RATE", "0.1"},
                                                       {"STAMP", "05.04.2021 13:30:00"}, {"LAST_NAME", "Ann"}};
  for (const auto& [field, text] : first) EXPECT_EQ(ds->FieldByName(field)->AsString(), text) << field;
  ds->Next();
  for (const char* field : {"LAST_NAME", "ID_PERSON", "BORN", "RATE", "STAMP"}) {
    EXPECT_TRUE(ds->FieldByName(field)->IsNull()) << field;
    EXPECT_EQ(ds->FieldByName(field)->AsString(), "") << field;
    EXPECT_TRUE(platform::VarIsNull(ds->FieldByName(field)->Value())) << field;
  }
  EXPECT_EQ(ds->FieldByName("ID_PERSON")->AsInteger(), 0);
  EXPECT_EQ(ds->FieldByName("BORN")->AsDateTime(), 0.0);
}

// A text field holding "17" reads as a number. The time 13:30 is 13.5/24 = 0.5625 of a day added
// to the date. Neither a date nor the text "x1" reads as an integer.
TEST(Fields, ReadingAsNumbersAndDates) {
  auto ds = Sample();
  EXPECT_EQ(ds->FieldByName("CODE")->AsInteger(), 17);
  EXPECT_EQ(ds->FieldByName("ID_PERSON")->AsLargeInt(), 17);
  EXPECT_DOUBLE_EQ(ds->FieldByName("ID_PERSON")->AsFloat(), 17.0);
  EXPECT_EQ(ds->FieldByName("BORN")->AsDateTime(), platform::EncodeDate(2021, 4, 5));
  EXPECT_DOUBLE_EQ(ds->FieldByName("STAMP")->AsDateTime(), platform::EncodeDate(2021, 4, 5) + 13.5 / 24);
  EXPECT_THROW(ds->FieldByName("BORN")->AsInteger(), EConvertError);
  ds->Next();
  EXPECT_THROW(ds->FieldByName("CODE")->AsInteger(), EConvertError);
}

// Writing while browsing throws EDatabaseError. In Edit, each value is converted to the field's
// type: integer text is trimmed and kept as qint64, and day numbers and date-times become dates.
// "2,5" reads with its comma as 2.5, non-text values become text, and a date becomes midnight.
// Blank text clears a field that is not text.
TEST(Fields, WritingConvertsToTheFieldType) {
  auto ds = Sample();
  EXPECT_THROW(ds->FieldByName("CODE")->SetAsString("y"), EDatabaseError);  // not editing
  ds->Edit();
  struct Case {
    const char* field;
    QVariant in;
    QVariant stored;
  } cases[] = {
      {"ID_PERSON", "17", QVariant::fromValue<qint64>(17)},
      {"ID_PERSON", " -4 ", QVariant::fromValue<qint64>(-4)},
      {"BORN", platform::EncodeDate(2020, 2, 29), QDate(2020, 2, 29)},
      {"BORN", "01.03.2024", QDate(2024, 3, 1)},
      {"BORN", QDateTime(QDate(2021, 1, 2), QTime(5, 0)), QDate(2021, 1, 2)},
      {"RATE", "2,5", 2.5},
      {"CODE", "", ""},
      {"CODE", 42, "42"},
      {"CODE", QDate(2021, 1, 2), "02.01.2021"},
      {"STAMP", QDate(2021, 1, 2), QDateTime(QDate(2021, 1, 2), QTime(0, 0))},
      {"RATE", " ", Null()},  // an empty text clears a field that is not text
  };
  for (const auto& c : cases) {
    ds->FieldByName(c.field)->SetValue(c.in);
    const QVariant v = ds->FieldByName(c.field)->Value();
    if (platform::VarIsNull(c.stored))
      EXPECT_TRUE(platform::VarIsNull(v)) << c.field;
    else
      EXPECT_EQ(v, c.stored) << c.field << " " << c.in.toString().toStdString();
  }
  // Text that does not parse for the field's type throws EConvertError, and that includes 31 Feb.
  for (const auto& [field, bad] : {std::pair{"ID_PERSON", "abc"}, {"BORN", "31.02.2021"}, {"RATE", "x"}})
    EXPECT_THROW(ds->FieldByName(field)->SetValue(bad), EConvertError) << field;
  ds->FieldByName("BORN")->Clear();
  ds->FieldByName("ID_PERSON")->SetValue(Null());
  // After Post and a fresh read, Clear and a null Value have both left nulls. CODE keeps its last
  // write, the date 2 Jan 2021 as text.
  ds->Post();
  ds->First();
  EXPECT_TRUE(ds->FieldByName("BORN")->IsNull());
  EXPECT_TRUE(ds->FieldByName("ID_PERSON")->IsNull());
  EXPECT_EQ(ds->FieldByName("CODE")->AsString(), "02.01.2021");
}

}  // namespace
