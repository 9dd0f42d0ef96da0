#pragma once
// The DPU program's SQLite database: a connection that opens an existing file
// only, and a statement that runs one SQL text at a time with named
// parameters (:name). Errors carry SQLite's own text (for a database that
// another connection holds: "database is locked"). Every statement commits by
// itself unless a transaction was started explicitly. A connection and its
// queries are used by one thread at a time.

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
  // is an EDatabaseError naming the path; so are a folder and a file that is
  // no SQLite database. Busy timeout: BusyTimeoutMs(). Opening an open
  // connection does nothing.
  void Open();
  // Closes the file (an open transaction is rolled back). Statements on the
  // connection let go of their compiled form and compile again after the
  // next Open; rows already read stay readable.
  void Close();
  bool Connected() const;

  int BusyTimeoutMs() const;
  void SetBusyTimeoutMs(int ms);  // default 3000

  // StartTransaction takes the write lock at once (BEGIN IMMEDIATE, waiting
  // up to the busy timeout); a second StartTransaction before Commit or
  // Rollback is an EDatabaseError. Commit without a transaction is an error;
  // Rollback without one does nothing (safe in cleanup code). A failed Commit
  // leaves the transaction open.
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // Savepoints inside the open transaction, by name (a plain identifier of
  // the program's own). RollbackToSavepoint undoes everything since the
  // savepoint and ends it; the transaction stays open.
  void Savepoint(const QString& name);
  void RollbackToSavepoint(const QString& name);

  // A number that changes when another connection commits a change to the
  // file (SQLite's data_version); the same between two calls otherwise.
  qint64 DataVersion();

  // The log of writes: while it is on, every statement of the connection's
  // queries that changes the database is kept, with the values it was bound
  // to, once it has run (statements that fail are not kept). A write batch
  // keeps one so that an item that fails is undone by rolling back to the
  // start of the transaction and running the whole items' writes again,
  // which costs nothing while no item fails (a savepoint per item would
  // copy every page an item touches).
  void StartWriteLog();  // on, and empty
  void PauseWriteLog();  // off; what it holds is kept (to be run again)
  void StopWriteLog();   // off, and forgotten
  int WriteLogSize() const;
  // Forgets the writes after the first count.
  void TruncateWriteLog(int count);
  // Runs the kept writes again, in order, with their values: all of them, or
  // those from first up to (not including) end; the log stays as it is. The
  // first error stops the run and is raised.
  void ReplayWriteLog(int first = 0, int end = -1);
  // How many times statements of this connection's queries were compiled.
  // Queries keep compiled statements by text on the connection: a text seen
  // before (by any query) is not compiled again while the connection stays
  // open (a bounded number of texts is kept, the least recently used go).
  int Compilations() const;

  sqlite3* Handle() const;

 private:
  friend class TDpuQuery;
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
  // Sets a parameter: VarNull()/invalid gives null; bool and integers bind as
  // integers, doubles as reals, QByteArray as a blob, texts as UTF-8 text (an
  // empty text is not null). QDate binds as the text "yyyy-MM-dd" and
  // QDateTime as "yyyy-MM-dd HH:mm:ss"; DPU dates ("dd/mm/yyyy") are passed
  // as texts by the caller. A name that appears several times in the text
  // binds every occurrence. EDatabaseError when there is no such parameter.
  // Values stay set for later runs until SetSQL or ClearParams.
  void SetParam(const QString& name, const QVariant& value);
  QVariant Param(const QString& name) const;
  // The position of a parameter among ParamNames(), -1 when there is none;
  // SetParamAt sets the parameter at such a position (as SetParam does).
  int ParamIndex(const QString& name) const;
  void SetParamAt(int index, const QVariant& value);
  void SetParamAt(int index, QVariant&& value);
  void ClearParams();  // all null

  // Runs a statement that returns no rows. A text holds one statement: a
  // text with two is refused (nothing runs).
  void ExecSQL();
  // Runs a SELECT and holds all its rows in memory (the statement itself is
  // done and holds no lock); the cursor stands on the first row. Next past
  // the last row sets Eof and stays on the last row; on an empty result
  // every field reads null. Field names are as written in the SELECT.
  // Packet field types come from the declared column types: INTEGER ->
  // Integer, REAL/FLOAT/DOUBLE -> Float, BLOB -> Blob, anything else ->
  // String with the declared size (VARCHAR(n)) or 1024; a column without a
  // declared type (an expression, SQLITE_SEQUENCE.seq) takes the type of its
  // first non-null value.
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

  // Of the last run: the connection's last inserted rowid, and the rows
  // changed (0 for a SELECT).
  qint64 LastInsertRowId() const;
  int RowsAffected() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace platform
