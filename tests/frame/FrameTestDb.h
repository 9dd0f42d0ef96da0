#pragma once
// A temporary DPU database file for the package generator tests: the DPU
// tables that the export touches, one organisation, and direct SQL access to
// set up rows and read them back.

#include "platform/dpudb/DpuDatabase.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace frametest {

inline const char* kDpuSchema = R"SQL(
CREATE TABLE organization (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(255), unp_tax VARCHAR(20), unp_fond VARCHAR(20));
CREATE TABLE package (id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(50), package_type VARCHAR(20), year INTEGER,
  quarter INTEGER, status VARCHAR(20), organization_id INTEGER, alias VARCHAR(255), unp VARCHAR(20), unpf VARCHAR(20),
  user_id INTEGER);
CREATE TABLE first_pu (id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(50), insurance_number VARCHAR(20),
  insurance_first_name VARCHAR(60), insurance_last_name VARCHAR(60), insurance_middle_name VARCHAR(60),
  insurance_issue_date VARCHAR(10), first_name VARCHAR(60), last_name VARCHAR(60), middle_name VARCHAR(60),
  birthday VARCHAR(10), sex VARCHAR(1), citizenship VARCHAR(10), document_serial VARCHAR(10),
  document_number VARCHAR(20), document_issue_date VARCHAR(10), document_id_number VARCHAR(20),
  document_authority VARCHAR(250), born_city VARCHAR(100), born_district VARCHAR(100), born_region VARCHAR(100),
  born_country VARCHAR(100), address VARCHAR(500), zip_code VARCHAR(10), home_phone VARCHAR(50),
  work_phone VARCHAR(50), package_id INTEGER);
CREATE TABLE second_pu (id INTEGER PRIMARY KEY AUTOINCREMENT, package_id INTEGER, insurance_number VARCHAR(20),
  first_name VARCHAR(60), last_name VARCHAR(60), middle_name VARCHAR(60));
CREATE TABLE second_pu_hire_dismiss (id INTEGER PRIMARY KEY AUTOINCREMENT, hire_emp_date VARCHAR(10),
  hire_order_date VARCHAR(10), hire_order_number VARCHAR(20), dismiss_date VARCHAR(10), dismiss_order_date VARCHAR(10),
  dismiss_order_number VARCHAR(20), dismiss_grounds_code VARCHAR(10), second_pu_id INTEGER);
CREATE TABLE second_pu_r2 (id INTEGER PRIMARY KEY AUTOINCREMENT, position_code VARCHAR(20), name_position VARCHAR(250),
  subdivision_name VARCHAR(250), employment_contract_code VARCHAR(10), second_pu_id INTEGER);
CREATE TABLE second_pu_r2_position (id INTEGER PRIMARY KEY AUTOINCREMENT, hire_emp_date VARCHAR(10),
  hire_order_date VARCHAR(10), hire_order_number VARCHAR(20), hire_part_time_job_code VARCHAR(10),
  dismiss_date VARCHAR(10), dismiss_order_date VARCHAR(10), dismiss_order_number VARCHAR(20),
  dismiss_grounds_code VARCHAR(10), second_pu_r2_id INTEGER);
CREATE TABLE second_pu_r2_qualification (id INTEGER PRIMARY KEY AUTOINCREMENT, assignment_date VARCHAR(10),
  order_date VARCHAR(10), order_number VARCHAR(20), discharge VARCHAR(10), category VARCHAR(10),
  work_class VARCHAR(10), second_pu_r2_id INTEGER);
CREATE TABLE second_pu_part_time (id INTEGER PRIMARY KEY AUTOINCREMENT, second_pu_id INTEGER);
CREATE TABLE second_pu_position (id INTEGER PRIMARY KEY AUTOINCREMENT, second_pu_id INTEGER);
INSERT INTO organization(id, name, unp_tax, unp_fond) VALUES (7, 'ООО Тест', '190000001', '500000001');
INSERT INTO organization(id, name, unp_tax, unp_fond) VALUES (8, 'ООО Другое', '190000002', '500000002');
)SQL";

// The file and a connection of the system under test on it.
class TTestDpuDb {
 public:
  TTestDpuDb() {
    EXPECT_TRUE(fDir.isValid());
    fPath = fDir.filePath(QStringLiteral("data.db"));
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(fPath.toUtf8().constData(), &db), SQLITE_OK);
    fDb = db;
    Exec(QString::fromUtf8(kDpuSchema));
    fConnection = std::make_unique<platform::TDpuConnection>();
    fConnection->SetDatabase(fPath);
    fConnection->SetBusyTimeoutMs(100);
    fConnection->Open();
  }
  ~TTestDpuDb() {
    fConnection.reset();
    sqlite3_close(fDb);
  }

  const QString& Path() const { return fPath; }
  platform::TDpuConnection* Connection() const { return fConnection.get(); }

  // Runs statements on the helper's own connection; fails the test on error.
  void Exec(const QString& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(fDb, sql.toUtf8().constData(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql.toStdString();
    sqlite3_free(err);
  }

  // First column of the first row (invalid QVariant when there is no row;
  // VarNull-like invalid for SQL null as well: use IsNull for that).
  QVariant Scalar(const QString& sql) {
    const auto rows = Rows(sql);
    return rows.isEmpty() || rows[0].isEmpty() ? QVariant() : rows[0][0];
  }
  int Count(const QString& table, const QString& where = QString()) {
    return Scalar(QStringLiteral("SELECT count(*) FROM ") + table +
                  (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
        .toInt();
  }

  // All rows; an SQL null is an invalid QVariant.
  QList<QVariantList> Rows(const QString& sql) {
    QList<QVariantList> rows;
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(fDb, sql.toUtf8().constData(), -1, &st, nullptr);
    EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(fDb) << "\n" << sql.toStdString();
    if (rc != SQLITE_OK) return rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
      QVariantList row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        switch (sqlite3_column_type(st, i)) {
          case SQLITE_NULL: row << QVariant(); break;
          case SQLITE_INTEGER: row << QVariant(qint64(sqlite3_column_int64(st, i))); break;
          case SQLITE_FLOAT: row << QVariant(sqlite3_column_double(st, i)); break;
          default:
            row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
        }
      }
      rows << row;
    }
    sqlite3_finalize(st);
    return rows;
  }

  // One row as column name -> value (the first row of the SELECT).
  QVariantMap Row(const QString& sql) {
    QVariantMap map;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(fDb, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(fDb);
      return map;
    }
    if (sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
        if (sqlite3_column_type(st, i) == SQLITE_NULL)
          map.insert(name, QVariant());
        else if (sqlite3_column_type(st, i) == SQLITE_INTEGER)
          map.insert(name, qint64(sqlite3_column_int64(st, i)));
        else
          map.insert(name, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
      }
    }
    sqlite3_finalize(st);
    return map;
  }

  sqlite3* Handle() const { return fDb; }

 private:
  QTemporaryDir fDir;
  QString fPath;
  sqlite3* fDb = nullptr;
  std::unique_ptr<platform::TDpuConnection> fConnection;
};

}  // namespace frametest
