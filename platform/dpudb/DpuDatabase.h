#pragma once
// The DPU program's SQLite database: a connection that opens an existing file
// only, and a statement that runs one SQL text at a time with named
// parameters (:name). Errors carry SQLite's own text (for a database that
// another connection holds: "database is locked"). Every statement commits by
// itself unless a transaction was started explicitly.

#include "platform/core/Exceptions.h"
#include "platform/dataset/AppServer.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

struct sqlite3;

namespace platform {

class TDpuConnection {
 public:
  TDpuConnection();
  ~TDpuConnection();
  TDpuConnection(const TDpuConnection&) = delete;
  TDpuConnection& operator=(const TDpuConnection&) = delete;

  QString Database() const;
  void SetDatabase(const QString& path);
  // Opens the file named by Database(). Never creates a file: a missing file
  // is an EDatabaseError naming the path. Busy timeout: BusyTimeoutMs().
  void Open();
  void Close();
  bool Connected() const;

  int BusyTimeoutMs() const;
  void SetBusyTimeoutMs(int ms);  // default 3000

  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  sqlite3* Handle() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// One statement object on a connection. SetSQL replaces the text; the
// parameters of a new text all start null. Parameter names are matched
// without regard to case.
class TDpuQuery {
 public:
  explicit TDpuQuery(TDpuConnection* connection = nullptr);
  ~TDpuQuery();
  TDpuQuery(const TDpuQuery&) = delete;
  TDpuQuery& operator=(const TDpuQuery&) = delete;

  TDpuConnection* Connection() const;
  void SetConnection(TDpuConnection* connection);

  QString SQL() const;
  void SetSQL(const QString& text);  // closes an open result first
  // Compiles the text (done by ExecSQL and Open when not yet prepared);
  // SQLite's error text on failure.
  void Prepare();

  // Parameter names as written in the text, without the colon, in order of
  // first appearance.
  QStringList ParamNames() const;
  bool HasParam(const QString& name) const;
  // Sets a parameter: VarNull()/invalid gives null, integers, doubles, texts
  // (UTF-8), QDate/QDateTime as text. EDatabaseError when there is no such
  // parameter.
  void SetParam(const QString& name, const QVariant& value);
  QVariant Param(const QString& name) const;
  void ClearParams();  // all null

  // Runs a statement that returns no rows.
  void ExecSQL();
  // Runs a SELECT and holds its rows; the cursor stands on the first row.
  void Open();
  void Close();
  bool Active() const;
  bool Eof() const;
  void Next();
  int FieldCount() const;
  QString FieldName(int index) const;
  QVariant Field(int index) const;             // of the current row; VarNull() for null
  QVariant FieldByName(const QString& name) const;
  // All rows of the open result as a packet (for a client dataset).
  TDataPacket Packet() const;

  qint64 LastInsertRowId() const;
  int RowsAffected() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace platform
