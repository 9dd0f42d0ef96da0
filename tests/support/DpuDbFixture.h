#pragma once
// A DPU database (data.db) for one test, with readers for checking what the
// code under test wrote.
//
//   testsupport::TDpuDbFixture dpu;                    // schema + demo organisation
//   platform::TDpuConnection& conn = dpu.Connection(); // open, on dpu.Path()
//   ... run the code under test on conn (or on its own connection to dpu.Path()) ...
//   auto rows = testsupport::DpuRows(conn, "second_pu");      // ordered by id
//   EXPECT_EQ(rows[0]["last_name"].toString(), "ИВАНОВ");
//   EXPECT_EQ(testsupport::DpuCount(conn, "package"), 1);
//   testsupport::SetDpuSequence(conn, "second_pu", 100);      // next writer id 101
//
// Each fixture makes its own file in its own temporary folder (removed when
// the fixture goes); the schema is host/data/dpu_schema.sql. The demo
// organisation is hostdata::DemoOrganization() (id 1). TDpuDbFixture(false)
// gives empty tables.
//
// Table names given to the readers must be plain names (letters, digits,
// "_"); the where text is SQL written by the test itself. Values read back are
// as SQLite stores them: qlonglong, double, QString, QByteArray, or
// platform::VarNull() for null. Map keys are the column names in lower case.

#include "host/data/DpuDatabase.h"
#include "platform/dpudb/DpuDatabase.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QVector>

namespace testsupport {

class TDpuDbFixture {
 public:
  explicit TDpuDbFixture(bool withDemoOrganization = true);
  ~TDpuDbFixture();
  TDpuDbFixture(const TDpuDbFixture&) = delete;
  TDpuDbFixture& operator=(const TDpuDbFixture&) = delete;

  // The database file and its folder.
  QString Path() const { return fPath; }
  QString Folder() const { return fDir.path(); }
  // The demo organisation (meaningful when the fixture was made with it).
  hostdata::TDpuOrganizationRow Organization() const { return hostdata::DemoOrganization(); }

  // A connection of the fixture's own, opened on first use.
  platform::TDpuConnection& Connection();

  // Readers over the fixture's connection.
  QVector<QVariantMap> Rows(const QString& table, const QString& where = QString());
  qint64 Count(const QString& table, const QString& where = QString());
  void SetSequence(const QString& table, qint64 seq);
  qint64 Sequence(const QString& table);
  // Runs one statement of the test's own (set-up rows and the like).
  void Exec(const QString& sql);

 private:
  QTemporaryDir fDir;
  QString fPath;
  platform::TDpuConnection fConnection;
};

// The rows of table (optionally restricted by where, without the word WHERE),
// ordered by id.
QVector<QVariantMap> DpuRows(platform::TDpuConnection& connection, const QString& table,
                             const QString& where = QString());
// The number of rows of table (optionally restricted by where).
qint64 DpuCount(platform::TDpuConnection& connection, const QString& table, const QString& where = QString());
// Sets the seq of table in SQLITE_SEQUENCE (adds its row when missing).
void SetDpuSequence(platform::TDpuConnection& connection, const QString& table, qint64 seq);
// The seq of table in SQLITE_SEQUENCE; 0 when it has no row.
qint64 DpuSequence(platform::TDpuConnection& connection, const QString& table);

}  // namespace testsupport
