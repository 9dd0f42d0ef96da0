#pragma once
// Helpers of the ПУ-2 record generator tests: a small DPU file with the
// sequence table, a record generator with the usual options of a run, and
// packets shaped like the host texts' results.

#include "generator/uPU2RecordGenerator.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "platform/dataset/AppServer.h"
#include "platform/dpudb/DpuDatabase.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sqlite3.h>

namespace pu2test {

// The tables whose ids the ПУ-2 writer counts itself, with AUTOINCREMENT so
// that SQLITE_SEQUENCE exists; Seq gives the sequence rows to put there.
class TSequenceDb {
 public:
  explicit TSequenceDb(const std::map<QString, int>& Seq = {}, bool withSequenceTable = true) {
    fPath = QDir(fDir.path()).filePath(QStringLiteral("data.db"));
    sqlite3* db = nullptr;
    sqlite3_open_v2(fPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString sql;
    if (withSequenceTable)
      sql = QStringLiteral(
          "CREATE TABLE second_pu (id INTEGER PRIMARY KEY AUTOINCREMENT, package_id INTEGER);"
          "CREATE TABLE second_pu_r2 (id INTEGER PRIMARY KEY AUTOINCREMENT, second_pu_id INTEGER);"
          "CREATE TABLE second_pu_hire_dismiss (id INTEGER PRIMARY KEY AUTOINCREMENT, second_pu_id INTEGER);");
    else
      sql = QStringLiteral("CREATE TABLE second_pu (id INTEGER PRIMARY KEY, package_id INTEGER);");
    for (const auto& [table, value] : Seq)
      sql += QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES ('%1', %2);").arg(table).arg(value);
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
      const QString text = QString::fromUtf8(err);
      sqlite3_free(err);
      sqlite3_close(db);
      throw platform::Exception(text);
    }
    sqlite3_close(db);
    fConnection.SetDatabase(fPath);
    fConnection.Open();
  }

  platform::TDpuConnection* Connection() { return &fConnection; }

 private:
  QTemporaryDir fDir;
  QString fPath;
  platform::TDpuConnection fConnection;
};

// A record generator with the options of an ordinary run over the reporting
// quarter 2 of 2021: every kind included, the work kinds 220 (main place),
// 221 (internal) and 222 (external), worker category 1, no operation left
// out, post names, division names.
inline std::unique_ptr<TPU2Section2RecordGenerator> MakeGenerator(
    platform::TDpuConnection* Connection, const platform::TIntfPtr<platform::IAppServer>& Server) {
  auto g = CreateRecordsGenerator<TPU2Section2RecordGenerator>(Connection, Server, nullptr);
  g->SetYear(2021);
  g->SetQuarter(2);
  g->SetGeneralPlace(QStringLiteral("220"));
  g->SetInternalWorkers(QStringLiteral("221"));
  g->SetExternalWorkers(QStringLiteral("222"));
  g->SetWorkerCategories(QStringLiteral("1"));
  g->SetExcludedOperations(QStringLiteral("-9876543"));
  g->SetPositionOutput(0);
  g->SetDivisionOutput(2);
  g->SetIncludeHire(QStringLiteral("1"));
  g->SetIncludeDismiss(QStringLiteral("1"));
  g->SetIncludeMovement(QStringLiteral("1"));
  return g;
}

// A packet from a column list "NAME:type" (type i = integer, s = text,
// d = date) and rows of values (QDate for dates, VarNull for null).
inline platform::TDataPacket Packet(const QStringList& Columns, const QVector<QVector<QVariant>>& Rows) {
  platform::TDataPacket p;
  for (const QString& c : Columns) {
    const QStringList parts = c.split(QLatin1Char(':'));
    platform::TFieldDef f;
    f.Name = parts[0];
    const QString t = parts.value(1, QStringLiteral("s"));
    f.DataType = t == QLatin1String("i")   ? platform::TFieldType::Integer
                 : t == QLatin1String("d") ? platform::TFieldType::Date
                                           : platform::TFieldType::String;
    f.Size = f.DataType == platform::TFieldType::String ? 100 : 0;
    p.Fields.push_back(f);
  }
  p.Rows = Rows;
  return p;
}

// The values of one column over the rows a dataset shows, in its order
// ("<null>" for null); the dataset is left on its first row.
inline QStringList Column(platform::TClientDataSet* DataSet, const QString& Field) {
  QStringList out;
  DataSet->First();
  while (!DataSet->Eof()) {
    platform::TField* f = DataSet->FieldByName(Field);
    out << (f->IsNull() ? QStringLiteral("<null>") : f->AsString());
    DataSet->Next();
  }
  DataSet->First();
  return out;
}

}  // namespace pu2test
