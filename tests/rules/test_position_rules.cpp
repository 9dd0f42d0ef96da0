// Position code and subdivision name rules on a real in-memory dataset.

#include "generator/uPositionRules.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

using platform::TClientDataSet;
using platform::TField;
using platform::TFieldType;

namespace {

// A one-row position dataset with the columns the rules read.
std::unique_ptr<TClientDataSet> MakePositionRow(const std::optional<QString>& code, const QString& categories,
                                                const QString& classText, const QString& okQualification,
                                                const std::optional<QString>& subdivision = QString()) {
  auto ds = std::make_unique<TClientDataSet>();
  // The field names mix upper and lower case, and later lookups ("class", "POSITION_CODE",
  // "subdivision_name") use different case from the definitions, so field lookup by name ignores
  // case.
  ds->FieldDefs() = {{"position_code", TFieldType::String, 40},
                     {"categories", TFieldType::String, 2},
                     {"CLASS", TFieldType::String, 40},
                     {"ok_qualification", TFieldType::String, 40},
                     {"SUBDIVISION_NAME", TFieldType::String, 200}};
  ds->CreateDataSet();
  ds->Append();
  // An empty optional leaves position_code null rather than empty; the table treats these as two
  // separate cases.
  if (code) ds->FieldByName("position_code")->SetAsString(*code);
  ds->FieldByName("categories")->SetAsString(categories);
  ds->FieldByName("class")->SetAsString(classText);
  ds->FieldByName("ok_qualification")->SetAsString(okQualification);
  if (subdivision) ds->FieldByName("SUBDIVISION_NAME")->SetAsString(*subdivision);
  ds->Post();
  // After Post the single row is current and the dataset is back in Browse, which is the state the
  // rules start from.
  ds->First();
  return ds;
}

struct CodeCase {
  const char* what;
  std::optional<QString> code;
  QString categories;
  QString classText;
  QString okQualification;
  // expected is the position_code value after NormalizePositionCode.
  QString expected;
};

// The parameter is printed by its description alone, which keeps failure output readable.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.what; }

class PositionCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(PositionCodeTest, RewritesCode) {
  const CodeCase& c = GetParam();
  auto ds = MakePositionRow(c.code, c.categories, c.classText, c.okQualification);
  NormalizePositionCode(ds.get());
  // The rule is expected to post its own edit and leave the dataset in Browse.
  EXPECT_EQ(ds->State(), platform::TDataSetState::Browse);
  // Read through a fresh cursor: the value must be in the shared row, not only in an edit buffer.
  TClientDataSet other;
  // The cloned cursor shares the records but has its own position and state, so it sees only
  // values that were posted.
  other.CloneCursor(ds.get());
  EXPECT_EQ(other.FieldByName("POSITION_CODE")->AsString(), c.expected) << c.what;
}

// The Cyrillic letters are built from code points so they cannot be confused with the Latin x and
// X used in other cases.
const QString kCyrHa = QString(QChar(0x0445));     // х
const QString kCyrHaCap = QString(QChar(0x0425));  // Х

// Null or empty codes become "0000-000-00-0-00". An 8-character code gains "-categories-value-00".
// The value is the class with "разряда", "разряд", "раз", "р" and whitespace removed when
// categories is exactly "01", and ok_qualification unchanged otherwise. An 11-character code gains
// "-value" plus "-00" only for a one-character value. A 13-character code gains "-00". In
// 16-character codes, the cases show the first х, Х, x and X each replaced by the value. Other
// lengths stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, PositionCodeTest,
    ::testing::Values(
        CodeCase{"null code", std::nullopt, "01", "5 разряда", "3", "0000-000-00-0-00"},
        CodeCase{"empty code, any other values", QString(""), "02", "x", "y", "0000-000-00-0-00"},
        CodeCase{"8 chars, workers: cleaned class", "1234-567", "01", "5 разряда", "3", "1234-567-01-5-00"},
        CodeCase{"8 chars, others: ok_qualification", "1234-567", "02", "5 разряда", "3", "1234-567-02-3-00"},
        CodeCase{"word разряд", "1234-567", "01", "4 разряд", "9", "1234-567-01-4-00"},
        CodeCase{"word р", "1234-567", "01", "3 р", "9", "1234-567-01-3-00"},
        CodeCase{"upper-case Cyrillic words", "1234-567", "01", " 7 РАЗРЯДА ", "9", "1234-567-01-7-00"},
        CodeCase{"р and Р removed inside words", "1234-567", "01", "Р5р", "9", "1234-567-01-5-00"},
        CodeCase{"раз removed", "1234-567", "01", "2раз", "9", "1234-567-01-2-00"},
        CodeCase{"control characters trimmed", "1234-567", "01", "\t8\r\n", "9", "1234-567-01-8-00"},
        CodeCase{"ok_qualification taken unchanged", "1234-567", "02", "1", " 3 р", "1234-567-02- 3 р"},
        CodeCase{"categories must be exactly 01", "1234-567-01", " 01", "5", "6", "1234-567-01-6-00"},
        CodeCase{"11 chars, two-character value: no -00", "1234-567-01", "01", "10", "9", "1234-567-01-10"},
        CodeCase{"11 chars, empty value", "1234-567-01", "01", "разряд", "9", "1234-567-01-"},
        CodeCase{"13 chars: only -00", "1234-567-01-5", "01", "7", "9", "1234-567-01-5-00"},
        CodeCase{"9 chars unchanged", "1234-5678", "01", "5", "9", "1234-5678"},
        CodeCase{"12 chars unchanged", "1234-567-012", "01", "5", "9", "1234-567-012"},
        CodeCase{"17 chars unchanged", "1234-567-01-5-001", "01", "5", "9", "1234-567-01-5-001"},
        CodeCase{"16, Cyrillic ha, workers", "1234-567-01-" + kCyrHa + "-00", "01", "6 разряд", "2",
                 "1234-567-01-6-00"},
        CodeCase{"16, Cyrillic ha, others", "1234-567-01-" + kCyrHa + "-00", "02", "6", "2", "1234-567-01-2-00"},
        CodeCase{"16, Cyrillic capital ha", "1234-567-01-" + kCyrHaCap + "-00", "01", "4", "2",
                 "1234-567-01-4-00"},
        CodeCase{"16, Latin x", "1234-567-01-x-00", "01", "3", "2", "1234-567-01-3-00"},
        CodeCase{"16, Latin capital X", "1234-567-01-X-00", "01", "3", "2", "1234-567-01-3-00"},
        CodeCase{"16, no placeholder", "1234-567-01-5-00", "01", "3", "2", "1234-567-01-5-00"},
        CodeCase{"16, third Cyrillic ha stays", "1234-" + kCyrHa + kCyrHaCap + kCyrHa + "-01-5-00", "01", "7", "2",
                 "1234-77" + kCyrHa + "-01-5-00"},
        CodeCase{"16, third Latin x stays", "1234-xXx-01-5-00", "01", "9", "2", "1234-99x-01-5-00"},
        CodeCase{"16, two Cyrillic and one Latin", kCyrHaCap + "234-x67-01-" + kCyrHa + "-00", "01", "1", "2",
                 "1234-167-01-1-00"},
        CodeCase{"16, value longer than the letter", "1234-567-01-" + kCyrHa + "-00", "01", "10", "2",
                 "1234-567-01-10-00"}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return "case" + std::to_string(info.index); });

TEST(PositionCodeTest, MissingFieldPassesTheDataSetError) {
  TClientDataSet ds;
  ds.FieldDefs() = {{"position_code", TFieldType::String, 40}};
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName("position_code")->SetAsString("1234-567");
  ds.Post();
  // With the other fields missing, the dataset's lookup error passes through to the caller.
  EXPECT_THROW(NormalizePositionCode(&ds), platform::EDatabaseError);
  // The failure leaves the dataset in Browse with the code unchanged.
  EXPECT_EQ(ds.State(), platform::TDataSetState::Browse);
  EXPECT_EQ(ds.FieldByName("position_code")->AsString(), "1234-567");
}

// Counts the change notifications a post sends.
class PostCounter : public platform::TDataSetObserver {
 public:
  // Both whole-dataset and single-record notifications count as writes.
  void DataSetChanged(TClientDataSet*) override { ++posts; }
  // A change of the current record is not a write, so it is not counted.
  void CurrentChanged(TClientDataSet*) override {}
  void RecordChanged(TClientDataSet*) override { ++posts; }
  int posts = 0;
};

struct NameCase {
  int mode;
  std::optional<QString> name;
  // mode is passed to FormatSubdivisionName as given.
  std::optional<QString> expected;  // nullopt: the row is not touched
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << "mode " << c.mode << ": " << (c.name ? c.name->toStdString() : std::string("<null>"));
}

class SubdivisionNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SubdivisionNameTest, RewritesName) {
  const NameCase& c = GetParam();
  auto ds = MakePositionRow("1234-567", "01", "5", "5", c.name);
  PostCounter counter;
  // The observer is attached after the row is posted, so only writes made by the rule are counted.
  ds->AddObserver(&counter);
  FormatSubdivisionName(ds.get(), c.mode);
  ds->RemoveObserver(&counter);
  TField* field = ds->FieldByName("subdivision_name");
  if (c.expected) {
    EXPECT_EQ(field->AsString(), *c.expected);
    EXPECT_GE(counter.posts, 1);
  } else {
    // An untouched row sends no notification, and a null name stays null.
    EXPECT_EQ(counter.posts, 0);
    EXPECT_EQ(field->IsNull(), !c.name.has_value());
    if (c.name) {
      EXPECT_EQ(field->AsString(), *c.name);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SubdivisionNameTest,
    ::testing::Values(
        NameCase{3, "ЗАВОД \\ ЦЕХ 1 \\ УЧАСТОК 2", "ЗАВОД, ЦЕХ 1, УЧАСТОК 2"},
        NameCase{3, "ЗАВОД\\ЦЕХ 1", "ЗАВОД\\ЦЕХ 1"},
        NameCase{3, "ЗАВОД  \\ ЦЕХ", "ЗАВОД , ЦЕХ"},
        NameCase{4, "ЗАВОД \\ ЦЕХ 1 \\ УЧАСТОК 2", "УЧАСТОК 2, ЦЕХ 1, ЗАВОД"},
        NameCase{4, "ЗАВОД\\ЦЕХ 1", "ЦЕХ 1, ЗАВОД"},
        NameCase{4, "\\ЗАВОД\\\\ЦЕХ\\", "ЦЕХ, ЗАВОД"},
        NameCase{4, "ЗАВОД \\   \\ ЦЕХ", "ЦЕХ, ЗАВОД"},
        NameCase{4, "  ЗАВОД\t", "ЗАВОД"},
        NameCase{4, QString(""), QString("")},
        NameCase{1, "ЗАВОД \\ ЦЕХ", std::nullopt},
        NameCase{2, " ЦЕХ ", std::nullopt},
        NameCase{5, "ЗАВОД \\ ЦЕХ", std::nullopt},
        NameCase{6, "ЗАВОД \\ ЦЕХ", std::nullopt},
        NameCase{7, "ЗАВОД \\ ЦЕХ", std::nullopt},
        NameCase{1, std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return "case" + std::to_string(info.index); });

TEST(ReverseDivisionPathTest, AppendsToTheGivenResult) {
  QString result;
  ReverseDivisionPath(" A \\ B\\C ", result);
  EXPECT_EQ(result, "C \\ B \\ A");
  QString prefixed = "X";
  ReverseDivisionPath("a\\b", prefixed);
  EXPECT_EQ(prefixed, "X \\ b \\ a");
  QString untouched = "X";
  ReverseDivisionPath("\\ \\", untouched);
  EXPECT_EQ(untouched, "X");
}

}  // namespace
