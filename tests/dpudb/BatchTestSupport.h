#pragma once
// The fixture of the write batch tests: a data.db with one table "person"
// (AUTOINCREMENT, a UNIQUE name), the system's connection on it with a short
// busy timeout, and a second connection of another program for set-up and
// read-back.

#include "platform/core/Exceptions.h"
#include "platform/dpudb/DpuDatabase.h"
#include "platform/dpudb/DpuWriteBatch.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

using platform::TDpuConnection;
using platform::TDpuQuery;

class DpuBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    fPath = fDir.filePath(QStringLiteral("data.db"));
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(fPath).constData(), &fOther,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    Other("CREATE TABLE person(id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(50) UNIQUE, n INTEGER)");
    fConn.SetDatabase(fPath);
    fConn.SetBusyTimeoutMs(50);
    fConn.Open();
  }
  void TearDown() override {
    fConn.Close();
    sqlite3_close(fOther);
  }

  // Runs SQL on a second connection (another program); SQLite's result code.
  int Other(const char* sql) { return sqlite3_exec(fOther, sql, nullptr, nullptr, nullptr); }

  QStringList Names() {
    QStringList names;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(fOther, "SELECT name FROM person ORDER BY id", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return names;
  }

  void Insert(TDpuQuery& q, const QString& name) {
    q.SetSQL(QStringLiteral("INSERT INTO person(name) VALUES(:name)"));
    q.SetParam(QStringLiteral("name"), name);
    q.ExecSQL();
  }

  QTemporaryDir fDir;
  QString fPath;
  sqlite3* fOther = nullptr;
  TDpuConnection fConn;
};

}  // namespace
