// The export's own host SELECT texts (person lists, hire and dismissal
// rows, positions, qualifications) and the dialog's lists run on the demo host
// database: the schema has every table, column and function they read, and
// the demo data give the rows the export relies on.

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "generator/uPU1Queries.h"
#include "generator/uPU2Queries.h"
#include "tests/hostserver/HostQueryTexts.h"
#include "tests/support/HostDbFixture.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QMap>

using platform::TDataPacket;
using testsupport::PacketValue;
using testsupport::THostDbFixture;
using hostqueries::Fill;
using hostqueries::TOptions;

namespace {

QString Pu1Where(const QString& ids) { return QStringLiteral(" WHERE P.ID IN (%1) AND WORK_TO IS NULL ").arg(ids); }

// Rows of a packet keyed by one column's text.
QMap<QString, int> RowsBy(const TDataPacket& p, const QString& column) {
  QMap<QString, int> m;
  for (int r = 0; r < p.Rows.size(); ++r) m.insert(platform::VarToStr(PacketValue(p, r, column)), r);
  return m;
}

QString Text(const TDataPacket& p, int row, const QString& column) {
  return platform::VarToStr(PacketValue(p, row, column));
}

class HostQueries : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fDb = new THostDbFixture(true); }
  static void TearDownTestSuite() {
    delete fDb;
    fDb = nullptr;
  }
  static TDataPacket Run(const QString& sql) { return fDb->Select(sql); }
  static THostDbFixture* fDb;
};
THostDbFixture* HostQueries::fDb = nullptr;

}  // namespace

// Every text runs with the sentinel id lists, with real ids, with the
// division condition appended and with each include flag switched off.
TEST_F(HostQueries, Pu2TextsRunWithEveryOptionSet) {
  for (const TOptions& o : hostqueries::Pu2OptionSets()) {
    for (const auto& t : hostqueries::Pu2Texts()) {
      const QString sql = Fill(t.sql, o);
      EXPECT_NO_THROW(Run(sql)) << t.name << ": " << sql.toStdString();
      const QString divisions = hostqueries::WithDivisions(sql, t);
      EXPECT_NO_THROW(Run(divisions)) << t.name << ": " << divisions.toStdString();
    }
  }
}

TEST_F(HostQueries, Pu2SecondQuarterOnTheDemoData) {
  const TOptions o;
  // Person list: hires, dismissals, transfers and qualifications of Q2; the
  // card with no personal number is left out.
  const TDataPacket main = Run(Fill(pu2queries::MainSQL(), o));
  const auto persons = RowsBy(main, "ID");
  for (const char* id : {"4150385А002РВ1", "3120787K003PB2", "4051170H004PB9", "3061082P009PB8", "4011279X011PB2",
                         "3150490T010PB5"})
    EXPECT_TRUE(persons.contains(QString::fromUtf8(id))) << id;
  EXPECT_FALSE(persons.contains(QString()));
  EXPECT_FALSE(persons.contains(QStringLiteral("3010180A001PB3")));  // nothing happened to card 1 in Q2

  // Hire and dismissal rows.
  const TDataPacket hd = Run(Fill(pu2queries::HireDismissSQL(), o));
  const auto byId = RowsBy(hd, "ID");
  ASSERT_TRUE(byId.contains(QStringLiteral("4150385А002РВ1")));
  const int hire = byId.value(QStringLiteral("4150385А002РВ1"));
  EXPECT_EQ(Text(hd, hire, "hire_emp_date"), QStringLiteral("14/04/2025"));
  EXPECT_EQ(Text(hd, hire, "hire_order_number"), QStringLiteral("45-к"));
  EXPECT_TRUE(platform::VarIsNull(PacketValue(hd, hire, "dismiss_date")));
  ASSERT_TRUE(byId.contains(QStringLiteral("4051170H004PB9")));
  const int dismiss = byId.value(QStringLiteral("4051170H004PB9"));
  EXPECT_EQ(Text(hd, dismiss, "dismiss_date"), QStringLiteral("20/05/2025"));
  EXPECT_EQ(Text(hd, dismiss, "dismiss_grounds_code"), QStringLiteral("1.40.0"));
  EXPECT_FALSE(byId.contains(QStringLiteral("3150490T010PB5")));  // assignment not included into the DPU

  // Position rows: the transfer on 01.04.2025 brings the assignment that
  // ended on the last day of Q1, with its end as a date and no dismissal
  // texts; CHAR results have no byte padding.
  const TDataPacket pos = Run(Fill(pu2queries::PositionSQL(), o));
  const auto byAssignment = RowsBy(pos, "ASSIGNMENT_ID");
  ASSERT_TRUE(byAssignment.contains(QStringLiteral("1005")));
  const int ended = byAssignment.value(QStringLiteral("1005"));
  EXPECT_EQ(PacketValue(pos, ended, "DATA_ASSIGNMENT_TO").toDate(), QDate(2025, 3, 31));
  EXPECT_TRUE(platform::VarIsNull(PacketValue(pos, ended, "DISMISS_DATE")));
  EXPECT_EQ(Text(pos, ended, "categories"), QStringLiteral("01"));
  EXPECT_EQ(Text(pos, ended, "position_code"), QStringLiteral("7223-027-01"));
  EXPECT_EQ(Text(pos, ended, "NAME_POSITION"), QStringLiteral("ТОКАРЬ"));
  EXPECT_EQ(Text(pos, ended, "SUBDIVISION_NAME"), QStringLiteral("ЗАВОД \\ ЦЕХ 1 \\ УЧАСТОК 1"));
  EXPECT_EQ(Text(pos, ended, "ok_qualification"), QStringLiteral("3"));
  EXPECT_EQ(PacketValue(pos, ended, "CURRENT_PERIOD"), QVariant(1));
  ASSERT_TRUE(byAssignment.contains(QStringLiteral("1006")));
  const int next = byAssignment.value(QStringLiteral("1006"));
  EXPECT_EQ(Text(pos, next, "hire_emp_date"), QStringLiteral("01/04/2025"));
  EXPECT_EQ(Text(pos, next, "contract_type"), QStringLiteral("03"));
  EXPECT_EQ(Text(pos, next, "hire_part_time_job_code"), QStringLiteral("03"));
  EXPECT_EQ(Text(pos, next, "categories"), QStringLiteral("02"));
  EXPECT_EQ(Text(pos, next, "CLASS"), QStringLiteral("0"));
  EXPECT_EQ(PacketValue(pos, next, "employment_contract_code"), QVariant(0));
  ASSERT_TRUE(byAssignment.contains(QStringLiteral("1007")));
  const int left = byAssignment.value(QStringLiteral("1007"));
  EXPECT_EQ(Text(pos, left, "DISMISS_DATE"), QStringLiteral("20/05/2025"));
  EXPECT_EQ(Text(pos, left, "dismiss_order_number"), QStringLiteral("88-у"));
  EXPECT_EQ(Text(pos, left, "dismiss_grounds_code"), QStringLiteral("1.40.0"));
  EXPECT_EQ(Text(pos, left, "position_code"), QStringLiteral("3423-001"));
  // The section move on 16.05.2025: the old assignment's dismissal order is
  // the order of the assignment that follows it.
  ASSERT_TRUE(byAssignment.contains(QStringLiteral("1012")));
  EXPECT_EQ(Text(pos, byAssignment.value(QStringLiteral("1012")), "dismiss_order_number"), QStringLiteral("60-п"));

  // Qualifications of Q2: a worker's class, an employee's category.
  const TDataPacket q = Run(Fill(pu2queries::QualificationSQL(), o));
  const auto byQ = RowsBy(q, "ID");
  ASSERT_TRUE(byQ.contains(QStringLiteral("3061082P009PB8")));
  EXPECT_EQ(Text(q, byQ.value(QStringLiteral("3061082P009PB8")), "discharge"), QStringLiteral("6"));
  ASSERT_TRUE(byQ.contains(QStringLiteral("4051170H004PB9")));
  EXPECT_EQ(Text(q, byQ.value(QStringLiteral("4051170H004PB9")), "CATEGORY"), QStringLiteral("1"));
}

TEST_F(HostQueries, Pu2FirstQuarterPersonWithTwoSurnamesIsListedTwice) {
  TOptions o;
  o.from = o.assignmentFrom = QStringLiteral("01.01.2025");
  o.to = QStringLiteral("31.03.2025");
  o.assignmentTo = QStringLiteral("31.12.2024");
  const TDataPacket main = Run(Fill(pu2queries::MainSQL(), o));
  QStringList surnames;
  for (int r = 0; r < main.Rows.size(); ++r)
    if (Text(main, r, "ID") == QStringLiteral("4220692E008PB0")) surnames << Text(main, r, "last_name");
  surnames.sort();
  EXPECT_EQ(surnames, QStringList({QStringLiteral("КУЗНЕЦОВА"), QStringLiteral("ЛЕБЕДЕВА")}));
}

TEST_F(HostQueries, Pu1TextsOnTheDemoData) {
  const QString ids = QStringLiteral("1, 2, 6, 7, 10, 11, 13");
  const TDataPacket reg = Run(pu1::RegisterSourceSQL() + Pu1Where(ids));
  const auto rows = RowsBy(reg, "document_id_number");
  // Cards 6 and 7 have an end-of-work date.
  EXPECT_EQ(reg.Rows.size(), 5);
  ASSERT_TRUE(rows.contains(QStringLiteral("3010180A001PB3")));
  const int ivanov = rows.value(QStringLiteral("3010180A001PB3"));
  EXPECT_EQ(Text(reg, ivanov, "type"), QStringLiteral("Регистрация"));
  EXPECT_EQ(Text(reg, ivanov, "last_name"), QStringLiteral("ИВАНОВ"));
  EXPECT_EQ(Text(reg, ivanov, "sex"), QStringLiteral("М"));
  EXPECT_EQ(Text(reg, ivanov, "citizenship"), QStringLiteral("112"));
  EXPECT_EQ(Text(reg, ivanov, "birthday"), QStringLiteral("01/01/1980"));
  EXPECT_EQ(Text(reg, ivanov, "home_phone"), QStringLiteral("(017)123-45-67дом."));
  EXPECT_EQ(Text(reg, ivanov, "address"), QStringLiteral("МИНСК, УЛ. ПОБЕДИТЕЛЕЙ,Д.10К.2КВ.15"));
  // Personal number with Cyrillic look-alike letters; empty insurance number.
  ASSERT_TRUE(rows.contains(QStringLiteral("4150385А002РВ1")));
  EXPECT_EQ(Text(reg, rows.value(QStringLiteral("4150385А002РВ1")), "home_phone"), QString());
  // No personal number at all.
  ASSERT_TRUE(rows.contains(QString()));

  const TDataPacket change = Run(pu1::ChangeSourceSQL() + Pu1Where(ids));
  EXPECT_EQ(change.Rows.size(), 5);
  const auto byName = RowsBy(change, "last_name");
  ASSERT_TRUE(byName.contains(QStringLiteral("КУЗНЕЦОВА")));
  EXPECT_EQ(Text(change, byName.value(QStringLiteral("КУЗНЕЦОВА")), "insurance_last_name"), QStringLiteral("ЛЕБЕДЕВА"));
  ASSERT_TRUE(byName.contains(QStringLiteral("ПЕТРОВА")));
  EXPECT_EQ(Text(change, byName.value(QStringLiteral("ПЕТРОВА")), "home_phone"), QStringLiteral("НЕТ"));

  const TDataPacket restore = Run(pu1::RestoreSourceSQL() + Pu1Where(ids));
  EXPECT_EQ(restore.Rows.size(), 5);
  EXPECT_EQ(restore.Fields.size(), 8);
}

TEST_F(HostQueries, DialogListsOnTheDemoData) {
  const TDataPacket kinds = Run("SELECT ID, SENSE FROM OK_DIRECTORY WHERE ID_DIRECTORY = 22");
  EXPECT_EQ(kinds.Rows.size(), 3);
  const TDataPacket ops =
      Run("SELECT ID, NAME FROM OK_OPERATION WHERE IS_APPLY = 1 AND APPLY_TO = 0 AND IS_DISABLED = 0 ORDER BY 2");
  QStringList names;
  for (int r = 0; r < ops.Rows.size(); ++r) names << Text(ops, r, "NAME");
  EXPECT_EQ(names, QStringList({"Временный перевод", "Перевод", "Перемещение", "Прием на работу", "Увольнение"}));
  const TDataPacket cats = Run("SELECT ID, NAME FROM COM_KATEGORIES");
  EXPECT_EQ(cats.Rows.size(), 3);
  EXPECT_EQ(cats.Fields[0].Name, QStringLiteral("ID"));
  EXPECT_EQ(cats.Fields[1].Name, QStringLiteral("NAME"));
}
