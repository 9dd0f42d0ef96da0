#pragma once
// A temporary DPU database file for the package generator tests: the DPU
// program's schema, two organisations, and direct SQL access to
// set up rows and read them back.

#include "platform/dpudb/DpuDatabase.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace frametest {

// The DPU program's schema (host/data/dpu_schema.sql) and two organisations.
inline QString DpuSchemaScript() {
  QFile file(QStringLiteral(DPU_SOURCE_DIR "/host/data/dpu_schema.sql"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  return QString::fromUtf8(file.readAll()) +
         QStringLiteral(
             "\nINSERT INTO organization(id, name, unp_tax, unp_fond) VALUES (7, 'ООО Тест', '190000001', '500000001');"
             "\nINSERT INTO organization(id, name, unp_tax, unp_fond) VALUES (8, 'ООО Другое', '190000002', "
             "'500000002');");
}

// The file and a connection of the system under test on it.
class TTestDpuDb {
 public:
  TTestDpuDb() {
    EXPECT_TRUE(fDir.isValid());
    fPath = fDir.filePath(QStringLiteral("data.db"));
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(fPath.toUtf8().constData(), &db), SQLITE_OK);
    fDb = db;
    Exec(DpuSchemaScript());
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
