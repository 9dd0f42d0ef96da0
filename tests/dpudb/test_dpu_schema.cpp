#include "host/data/DpuDatabase.h"
#include "tests/support/DpuDbFixture.h"

#include "platform/core/Variant.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace platform;
using testsupport::TDpuDbFixture;

namespace {

// Column names of a table in declaration (cid) order; a table that does not exist gives no rows
// and so an empty list, which the caller treats as a missing table.
QStringList Columns(TDpuConnection& conn, const QString& table) {
  TDpuQuery q(&conn);
  q.SetSQL(QStringLiteral("SELECT name FROM pragma_table_info(:t) ORDER BY cid"));
  q.SetParam(QStringLiteral("t"), table);
  q.Open();
  QStringList out;
  for (; !q.Eof(); q.Next()) out << q.Field(0).toString();
  return out;
}

}  // namespace

TEST(DpuSchema, EveryTableHasTheColumnsTheExportUses) {
  // Built with false, this fixture is expected to hold no organisation row, as checked at the end,
  // unlike the default fixture, which holds the demo one.
  TDpuDbFixture dpu(false);
  const struct {
    const char* table;
    const char* columns;
  } tables[] = {
      {"package", "id type package_type year quarter status organization_id alias unp unpf user_id"},
      {"first_pu",
       "type insurance_number insurance_first_name insurance_last_name insurance_middle_name "
       "insurance_issue_date first_name last_name middle_name birthday sex citizenship document_serial "
       "document_number document_issue_date document_id_number document_authority born_city born_district "
       "born_region born_country address zip_code home_phone work_phone package_id"},
      {"second_pu", "id package_id insurance_number first_name last_name middle_name"},
      {"second_pu_hire_dismiss",
       "id hire_emp_date hire_order_date hire_order_number dismiss_date dismiss_order_date "
       "dismiss_order_number dismiss_grounds_code second_pu_id"},
      {"second_pu_r2", "id position_code name_position subdivision_name employment_contract_code second_pu_id"},
      {"second_pu_r2_position",
       "hire_emp_date hire_order_date hire_order_number hire_part_time_job_code dismiss_date "
       "dismiss_order_date dismiss_order_number dismiss_grounds_code second_pu_r2_id"},
      {"second_pu_r2_qualification",
       "assignment_date order_date order_number discharge category work_class second_pu_r2_id"},
      {"second_pu_part_time", "second_pu_id"},
      {"second_pu_position", "second_pu_id"},
      {"organization", "id name unp_tax unp_fond"},
  };
  for (const auto& t : tables) {
    const QStringList have = Columns(dpu.Connection(), QString::fromUtf8(t.table));
    ASSERT_FALSE(have.isEmpty()) << t.table;
    // id is required of every table, even those whose list below leaves it out, such as first_pu
    // or second_pu_part_time.
    EXPECT_TRUE(have.contains(QStringLiteral("id"))) << t.table;
    for (const QString& c : QString::fromUtf8(t.columns).split(u' '))
      EXPECT_TRUE(have.contains(c)) << t.table << "." << c.toStdString();
  }
  EXPECT_EQ(dpu.Count(QStringLiteral("organization")), 0);
}

TEST(DpuSchema, SequenceCountsIdsAndWriterIdsFollowIt) {
  TDpuDbFixture dpu;
  EXPECT_EQ(dpu.Sequence(QStringLiteral("second_pu")), 0);  // no row yet
  // SQLITE_SEQUENCE holds the largest id handed out; with 41 stored, the next AUTOINCREMENT insert
  // takes 42 and the counter becomes 42.
  dpu.SetSequence(QStringLiteral("second_pu"), 41);
  dpu.Exec(QStringLiteral("INSERT INTO second_pu(last_name) VALUES('А')"));
  EXPECT_EQ(dpu.Sequence(QStringLiteral("second_pu")), 42);
  // A row written with its own id moves the counter on.
  dpu.Exec(QStringLiteral("INSERT INTO second_pu(id, last_name) VALUES(50, 'Б')"));
  // An explicit id of 50 is above the counter, so the counter is raised to it rather than staying
  // at 42.
  EXPECT_EQ(dpu.Sequence(QStringLiteral("second_pu")), 50);
  dpu.SetSequence(QStringLiteral("second_pu"), 60);  // the existing row is updated
  EXPECT_EQ(dpu.Sequence(QStringLiteral("second_pu")), 60);

  // The rows are expected in id order, 42 then 50, each a map from column name to value; a column
  // never written, such as package_id, reads as null.
  const auto rows = dpu.Rows(QStringLiteral("second_pu"));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0][QStringLiteral("id")].toLongLong(), 42);
  EXPECT_EQ(rows[1][QStringLiteral("last_name")].toString(), QStringLiteral("Б"));
  EXPECT_TRUE(VarIsNull(rows[1][QStringLiteral("package_id")]));
  EXPECT_EQ(dpu.Count(QStringLiteral("second_pu"), QStringLiteral("id > 45")), 1);
  // A table name with a second statement in it must make Rows throw.
  EXPECT_THROW(dpu.Rows(QStringLiteral("second_pu; DROP TABLE package")), Exception);
}

TEST(DpuSchema, RowsOfAnyTableMayBeWrittenBeforeTheirOwner) {
  TDpuDbFixture dpu;
  // Neither owner id exists, so these inserts pass only because no foreign key is enforced between
  // the tables.
  dpu.Exec(QStringLiteral("INSERT INTO second_pu_r2_position(second_pu_r2_id) VALUES(999)"));
  dpu.Exec(QStringLiteral("INSERT INTO package(organization_id) VALUES(777)"));
  EXPECT_EQ(dpu.Count(QStringLiteral("second_pu_r2_position")), 1);
}

TEST(DpuDatabaseBuilder, DemoDatabaseHoldsTheDemoOrganisation) {
  TDpuDbFixture dpu;
  const auto rows = dpu.Rows(QStringLiteral("organization"));
  ASSERT_EQ(rows.size(), 1);
  const auto demo = hostdata::DemoOrganization();
  EXPECT_EQ(rows[0][QStringLiteral("id")].toLongLong(), demo.Id);
  EXPECT_EQ(rows[0][QStringLiteral("name")].toString(), demo.Name);
  EXPECT_EQ(rows[0][QStringLiteral("unp_tax")].toString(), demo.UnpTax);
  EXPECT_EQ(rows[0][QStringLiteral("unp_fond")].toString(), demo.UnpFond);

  // Adding through the file path with an explicit id of 7 returns that id; adding through an open
  // connection with id 0 lets the database pick the next id, 8, right after 7.
  EXPECT_EQ(hostdata::AddOrganization(dpu.Path(), 7, QStringLiteral("ЧУП «Ёж»"), QStringLiteral("1"),
                                      QStringLiteral("2")),
            7);
  EXPECT_EQ(hostdata::AddOrganization(dpu.Connection(), 0, QStringLiteral("auto"), QString(), QString()), 8);
  // Reusing id 7 is a database error, and the count of 3 (demo, 7, 8) shows the failed add left no
  // row.
  EXPECT_THROW(hostdata::AddOrganization(dpu.Connection(), 7, QStringLiteral("dup"), QString(), QString()),
               EDatabaseError);
  EXPECT_EQ(dpu.Count(QStringLiteral("organization")), 3);
}

TEST(DpuDatabaseBuilder, NeverOverwritesAndLeavesNothingBehindOnFailure) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("data.db"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
  }
  // An existing file is never overwritten: creation throws and the bytes written above are all
  // still there.
  EXPECT_THROW(hostdata::CreateDpuDatabase(path), Exception);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("keep me"));

  EXPECT_THROW(hostdata::CreateDpuDatabase(dir.filePath(QStringLiteral("no/such/folder/data.db"))), Exception);
  EXPECT_THROW(hostdata::CreateDpuDatabase(dir.path()), Exception);  // a folder
  // None of the failed attempts leaves a file behind, whether a partial database or a journal, so
  // only the original file is listed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"data.db"});

  const QString fresh = dir.filePath(QStringLiteral("fresh.db"));
  hostdata::CreateDpuDatabase(fresh);
  TDpuConnection conn;
  conn.SetDatabase(fresh);
  conn.Open();
  // A database created from scratch already has its tables, and they are empty.
  EXPECT_EQ(testsupport::DpuCount(conn, QStringLiteral("package")), 0);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"data.db", "fresh.db"}));
}
