// The ПУ-2 person writer over a real data.db: which rows a person's data
// gives, with their values, ids and packages.

#include "WriterTestSupport.h"

#include <gtest/gtest.h>

using namespace writertest;

namespace {

const char* kSecondPu = "SELECT id, package_id, insurance_number, first_name, last_name, middle_name FROM second_pu ORDER BY id";
const char* kHireDismiss =
    "SELECT id, hire_emp_date, hire_order_date, hire_order_number, dismiss_date, dismiss_order_date, "
    "dismiss_order_number, dismiss_grounds_code, second_pu_id FROM second_pu_hire_dismiss ORDER BY id";
const char* kR2 =
    "SELECT id, position_code, name_position, subdivision_name, employment_contract_code, second_pu_id "
    "FROM second_pu_r2 ORDER BY id";
// Position rows: the r2 id first, then the dates that tell them apart.
const char* kR2Position =
    "SELECT second_pu_r2_id, hire_emp_date, hire_order_date, hire_order_number, hire_part_time_job_code, "
    "dismiss_date, dismiss_order_date, dismiss_order_number, dismiss_grounds_code FROM second_pu_r2_position ORDER BY id";
const char* kR2Qualification =
    "SELECT second_pu_r2_id, assignment_date, order_date, order_number, discharge, category, work_class "
    "FROM second_pu_r2_qualification ORDER BY id";

TEST(PU2WriterTest, PersonWithQualificationRowsOnlyIsNotWritten) {
  TWriterDb db;
  TWriterRun run(db);
  run.Load({{"P1"}}, {}, {}, {{"P1", "10/04/2021", QString("6"), std::nullopt}});
  run.WriteAll();
  for (const char* table : {"second_pu", "second_pu_hire_dismiss", "second_pu_r2", "second_pu_r2_qualification"})
    EXPECT_EQ(db.Count(table), 0) << table;
  EXPECT_TRUE(run.App().Messages().isEmpty());
}

TEST(PU2WriterTest, HireAndDismissalRowsOnly) {
  TWriterDb db;
  TWriterRun run(db);
  THireDismiss hire{"P1", 1, QString("05/04/2021"), QString("04/04/2021"), QString("П-5")};
  THireDismiss dismiss{"P1", 2};
  dismiss.Dismiss = "20/05/2021";
  dismiss.DismissOrderDate = "19/05/2021";
  dismiss.DismissOrderNumber = "У-7";
  dismiss.DismissGrounds = "01";
  run.Load({{"P1", "ПЕТРОВ", "ПЁТР", "ПЕТРОВИЧ"}}, {hire, dismiss}, {}, {});
  run.WriteAll();
  // No sequence entry: the first second_pu id is 2, the first hire/dismiss id 1.
  EXPECT_EQ(db.Rows(kSecondPu), QStringList({"2|1|P1|ПЁТР|ПЕТРОВ|ПЕТРОВИЧ"}));
  EXPECT_EQ(db.Rows(kHireDismiss), QStringList({"1|05/04/2021|04/04/2021|П-5|~|~|~|~|2",
                                                "2|~|~|~|20/05/2021|19/05/2021|У-7|01|2"}));
  EXPECT_EQ(db.Count("second_pu_r2"), 0);
}

TEST(PU2WriterTest, FirstHireDismissRowWithoutDatesWritesNoHireOrDismissal) {
  TWriterDb db;
  TWriterRun run(db);
  run.Load({{"P1"}}, {{"P1", 1}, {"P1", 2, QString("05/04/2021")}}, {}, {});
  run.WriteAll();
  EXPECT_EQ(db.Count("second_pu"), 1);
  EXPECT_EQ(db.Count("second_pu_hire_dismiss"), 0);
}

TEST(PU2WriterTest, PositionRowsOnlyWithCodeAndNameRules) {
  TWriterDb db;
  TWriterRun run(db, /*divisionOutput=*/4);
  TPositionRow row{"P1"};
  row.Hire = "01/04/2021";
  row.HireOrderNumber = "П-1";
  row.Subdivision = "ЗАВОД \\ ЦЕХ 1";
  run.Load({{"P1"}}, {}, {row}, {});
  run.WriteAll();
  EXPECT_EQ(db.Rows(kSecondPu), QStringList({"2|1|P1|ИВАН|ИВАНОВ|ИВАНОВИЧ"}));
  EXPECT_EQ(db.Rows(kR2), QStringList({"1|1234-567-01-5-00|СЛЕСАРЬ|ЦЕХ 1, ЗАВОД|0|2"}));
  EXPECT_EQ(db.Rows(kR2Position), QStringList({"1|01/04/2021|01/04/2021|П-1|01|~|~|~|~"}));
  EXPECT_EQ(db.Count("second_pu_hire_dismiss"), 0);
}

// Position rows of one person and period, and the groups they make: the r2
// rows (code, subdivision, contract code) and, per r2 id, the hire dates of
// its position rows.
struct GroupCase {
  const char* what;
  QVector<TPositionRow> rows;
  QStringList r2;         // "subdivision|contract"
  QStringList positions;  // "r2 id|hire date"
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.what; }

class PU2WriterGroupTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(PU2WriterGroupTest, GroupsAndTheirPositionRows) {
  const GroupCase& c = GetParam();
  TWriterDb db;
  TWriterRun run(db);
  run.Load({{"P1"}}, {}, c.rows, {});
  run.WriteAll();
  EXPECT_EQ(db.Rows("SELECT subdivision_name, employment_contract_code FROM second_pu_r2 ORDER BY id"), c.r2)
      << c.what;
  EXPECT_EQ(db.Rows("SELECT second_pu_r2_id, hire_emp_date FROM second_pu_r2_position ORDER BY id"), c.positions)
      << c.what;
  EXPECT_TRUE(run.App().Messages().isEmpty());
}

TPositionRow Row(int card, int division, const QString& hire, std::optional<int> contract,
                 const QString& subdivision = "ЦЕХ 1") {
  TPositionRow r{"P1", card, 10, division};
  r.Hire = hire;
  r.Contract = contract;
  r.Subdivision = subdivision;
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PU2WriterGroupTest,
    ::testing::Values(
        GroupCase{"two cards, same post, division and contract code: one group",
                  {Row(1, 20, "01/04/2021", 1), Row(2, 20, "15/04/2021", 1)},
                  {"ЦЕХ 1|1"},
                  {"1|01/04/2021", "1|15/04/2021"}},
        GroupCase{"same card, different contract codes: the group selects code 0 only",
                  {Row(1, 20, "01/04/2021", 0), Row(1, 20, "15/04/2021", 1)},
                  {"ЦЕХ 1|0"},
                  {"1|01/04/2021"}},
        GroupCase{"first row without contract code: all rows of post and division; the coded row again",
                  {Row(1, 20, "01/04/2021", std::nullopt), Row(2, 20, "15/04/2021", 1)},
                  {"ЦЕХ 1|~", "ЦЕХ 1|1"},
                  {"1|01/04/2021", "1|15/04/2021", "2|15/04/2021"}},
        GroupCase{"alternating divisions A, B, A: three groups, both A groups with the same rows",
                  {Row(1, 20, "01/04/2021", 0), Row(1, 21, "01/05/2021", 0, "ЦЕХ 2"), Row(1, 20, "01/06/2021", 0)},
                  {"ЦЕХ 1|0", "ЦЕХ 2|0", "ЦЕХ 1|0"},
                  {"1|01/04/2021", "1|01/06/2021", "2|01/05/2021", "3|01/04/2021", "3|01/06/2021"}}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return "case" + std::to_string(info.index); });

TEST(PU2WriterTest, QualificationOnlyGroupThenFullGroup) {
  TWriterDb db;
  TWriterRun run(db);
  TPositionRow qualificationOnly{"P1"};  // neither a hire nor a dismissal date
  qualificationOnly.Class = "0";
  TPositionRow full{"P1"};
  full.Hire = "01/05/2021";
  full.Class = "5";
  run.Load({{"P1"}}, {}, {qualificationOnly, full},
           {{"P1", "10/04/2021", QString("6"), std::nullopt, "К-1"},
            {"P1", "12/05/2021", QString("5"), std::nullopt, "К-2"}});
  run.WriteAll();
  // The qualification-only group takes its class from the person's first
  // qualification (6); the full group keeps its own class (5).
  EXPECT_EQ(db.Rows(kR2), QStringList({"1|1234-567-01-6-00|~|~|~|2", "2|1234-567-01-5-00|СЛЕСАРЬ|ЦЕХ 1|0|2"}));
  // Only the full group has position rows: both rows of its post and division.
  EXPECT_EQ(db.Rows("SELECT second_pu_r2_id, hire_emp_date FROM second_pu_r2_position ORDER BY id"),
            QStringList({"2|~", "2|01/05/2021"}));
  // All of the person's qualifications under the first group, the matching
  // one again under the second; work_class always null.
  EXPECT_EQ(db.Rows(kR2Qualification), QStringList({"1|10/04/2021|10/04/2021|К-1|6|~|~",
                                                    "1|12/05/2021|12/05/2021|К-2|5|~|~",
                                                    "2|12/05/2021|12/05/2021|К-2|5|~|~"}));
  // The class edit stays in memory.
  platform::TClientDataSet* position = run.Generator()->Position();
  position->SetFiltered(false);
  position->First();
  EXPECT_EQ(position->FieldByName("CLASS")->AsString(), "6");
}

// A qualification-only group after a full group takes its class from where
// the full group's qualification rows left off: the last row of that
// selection, or none when the selection was empty.
struct LaterClassCase {
  const char* what;
  QString fullGroupClass;
  QString laterCode;  // position_code of the qualification-only group
};

void PrintTo(const LaterClassCase& c, std::ostream* os) { *os << c.what; }

class PU2WriterLaterClassTest : public ::testing::TestWithParam<LaterClassCase> {};

TEST_P(PU2WriterLaterClassTest, QualificationOnlyGroupAfterAFullGroup) {
  const LaterClassCase& c = GetParam();
  TWriterDb db;
  TWriterRun run(db);
  TPositionRow full{"P1"};
  full.Hire = "01/04/2021";
  full.Class = c.fullGroupClass;
  TPositionRow qualificationOnly{"P1", 1, /*post=*/11};
  qualificationOnly.Class = "0";
  run.Load({{"P1"}}, {}, {full, qualificationOnly},
           {{"P1", "10/04/2021", QString("3"), std::nullopt, "К-1"},
            {"P1", "12/04/2021", QString("5"), std::nullopt, "К-2"},
            {"P1", "14/04/2021", QString("7"), std::nullopt, "К-3"}});
  run.WriteAll();
  EXPECT_EQ(db.Rows("SELECT id, position_code, name_position FROM second_pu_r2 WHERE id = 2"),
            QStringList({"2|" + c.laterCode + "|~"}))
      << c.what;
  EXPECT_TRUE(run.App().Messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PU2WriterLaterClassTest,
    ::testing::Values(LaterClassCase{"full group selected one qualification (5)", "5", "1234-567-01-5-00"},
                      LaterClassCase{"full group selected none: the class is empty", "9", "1234-567-01-"}),
    [](const ::testing::TestParamInfo<LaterClassCase>& info) { return "case" + std::to_string(info.index); });

TEST(PU2WriterTest, GroupsRoutedToThePreviousQuarterPackage) {
  TWriterDb db;
  TWriterRun run(db);
  THireDismiss hire{"P1", 1, QString("01/04/2021")};
  TPositionRow own = Row(1, 20, "01/04/2021", 0);
  own.AssignmentTo = QDate(2021, 4, 30);
  // Joins the first group; its end on the previous quarter's last day does
  // not route the group, which its first row decides.
  TPositionRow joined = Row(2, 20, "02/04/2021", 0);
  joined.AssignmentTo = QDate(2021, 3, 31);
  auto ended = [](int post, QDate to) {
    TPositionRow r{"P1", 1, post, 20};
    r.Dismiss = "31/03/2021";
    r.AssignmentTo = to;
    r.Period = 1;
    return r;
  };
  run.Load({{"P1"}}, {hire},
           {ended(11, QDate(2021, 3, 31)), ended(12, QDate(2021, 3, 31)), ended(13, QDate(2021, 3, 30)), own, joined},
           {});
  run.WriteAll();
  // The person's row in the previous quarter's package is made once.
  EXPECT_EQ(db.Rows(kSecondPu),
            QStringList({"2|1|P1|ИВАН|ИВАНОВ|ИВАНОВИЧ", "3|2|P1|ИВАН|ИВАНОВ|ИВАНОВИЧ"}));
  EXPECT_EQ(db.Rows("SELECT id, second_pu_id FROM second_pu_hire_dismiss"), QStringList({"1|2"}));
  // Period 0 first (post 10), then period 1 (posts 11, 12, 13); the post 13
  // group ended on another day and goes back to the own package.
  EXPECT_EQ(db.Rows("SELECT id, second_pu_id FROM second_pu_r2 ORDER BY id"),
            QStringList({"1|2", "2|3", "3|3", "4|2"}));
  EXPECT_EQ(db.Rows("SELECT second_pu_r2_id, hire_emp_date, dismiss_date FROM second_pu_r2_position ORDER BY id"),
            QStringList({"1|01/04/2021|~", "1|02/04/2021|~", "2|~|31/03/2021", "3|~|31/03/2021", "4|~|31/03/2021"}));
}

TEST(PU2WriterTest, IdsCountFromTheSequenceAndExistingRowsAreReused) {
  TWriterDb db;
  db.SetSequence("second_pu", 40);
  db.SetSequence("second_pu_r2", 7);
  db.SetSequence("second_pu_hire_dismiss", 12);
  db.Exec("INSERT INTO second_pu(id, package_id, insurance_number) VALUES (5, 1, 'P2')");
  TWriterRun run(db);
  auto person = [](const QString& id) {
    TPositionRow r{id};
    r.Hire = "01/04/2021";
    return r;
  };
  run.Load({{"P1"}, {"P2"}, {"P3"}},
           {{"P1", 1, QString("01/04/2021")}, {"P2", 2, QString("01/04/2021")}, {"P3", 3, QString("01/04/2021")}},
           {person("P1"), person("P2"), person("P3")}, {});
  run.WriteAll();
  EXPECT_EQ(db.Rows("SELECT id, insurance_number FROM second_pu ORDER BY id"),
            QStringList({"5|P2", "42|P1", "43|P3"}));
  EXPECT_EQ(db.Rows("SELECT id, second_pu_id FROM second_pu_hire_dismiss ORDER BY id"),
            QStringList({"13|42", "14|5", "15|43"}));
  EXPECT_EQ(db.Rows("SELECT id, second_pu_id FROM second_pu_r2 ORDER BY id"),
            QStringList({"8|42", "9|5", "10|43"}));
}

TEST(PU2WriterTest, ApostropheInPersonalNumberSelectsOnlyThatPersonsRows) {
  TWriterDb db;
  TWriterRun run(db);
  TPositionRow a{"O'1"};
  a.Hire = "01/04/2021";
  a.Class = "5";
  TPositionRow b{"O"};
  b.Hire = "02/04/2021";
  b.Class = "5";
  run.Load({{"O'1"}, {"O"}}, {}, {a, b},
           {{"O'1", "10/04/2021", QString("5"), std::nullopt, "К-1"}, {"O", "11/04/2021", QString("5"), std::nullopt, "К-2"}});
  run.WriteAll();
  EXPECT_TRUE(run.App().Messages().isEmpty()) << run.App().Texts().join("\n").toStdString();
  EXPECT_EQ(db.Rows("SELECT sp.insurance_number, p.hire_emp_date, q.order_number FROM second_pu sp "
                    "JOIN second_pu_r2 r ON r.second_pu_id = sp.id "
                    "JOIN second_pu_r2_position p ON p.second_pu_r2_id = r.id "
                    "JOIN second_pu_r2_qualification q ON q.second_pu_r2_id = r.id ORDER BY sp.id"),
            QStringList({"O'1|01/04/2021|К-1", "O|02/04/2021|К-2"}));
}

}  // namespace

namespace {

// A personal number that holds "%1" or "%2" (or a lone "%") selects its own
// rows in every filter: the person is written whole, row for row as under an
// ordinary number.
TEST(PU2WriterTest, PersonalNumbersHoldingPercentSignsAreWrittenWhole) {
  const auto write = [](const QString& id) {
    TWriterDb db;
    TWriterRun run(db);
    TPositionRow first{id, 1};
    first.Hire = "05/04/2021";
    TPositionRow later{id, 1, 11, 21};
    later.Dismiss = "20/05/2021";
    run.Load({{id}}, {{id, 1, QString("05/04/2021")}}, {first, later},
             {{id, "10/04/2021", QString("5 разряд"), std::nullopt}});
    run.WriteAll();
    EXPECT_TRUE(run.App().Messages().isEmpty()) << run.App().Texts().join('|').toStdString();
    QStringList rows = db.Rows(kSecondPu);
    for (const char* sql : {kHireDismiss, kR2, kR2Position, kR2Qualification}) rows << db.Rows(sql);
    return rows.join(QLatin1Char('\n')).replace(id, QStringLiteral("<number>"));
  };
  const QString ordinary = write(QStringLiteral("P1"));
  EXPECT_EQ(ordinary.count(QLatin1Char('\n')), 7) << ordinary.toStdString();
  for (const char* number : {"AB%2", "%1", "X%1%2", "50%", "%"}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(write(QString::fromUtf8(number)), ordinary);
  }
}

}  // namespace
