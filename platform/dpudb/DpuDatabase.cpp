#include "platform/dpudb/DpuDatabase.h"

#include "platform/core/Text.h"
#include "platform/core/Variant.h"
#include "platform/dpudb/DpuSqlText.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <sqlite3.h>

#include <QHash>
#include <QMultiHash>

#include <algorithm>
#include <iterator>
#include <list>
#include <vector>

namespace platform {

namespace {

[[noreturn]] void FailWith(sqlite3* db) { throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db))); }

void ExecDirect(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    const QString text = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_free(err);
    throw EDatabaseError(text);
  }
}

}  // namespace

// A compiled statement kept by the connection for its text, with the
// parameter names of the text and the map from SQLite's parameter positions to
// those names.
struct TCompiledStatement {
  sqlite3_stmt* stmt = nullptr;
  QStringList names;
  QVector<int> bindMap;
};

// The connection's compiled statements by text, most recently used first.
// A statement in use by a query is taken out and put back when the query
// moves to another text, so no two queries ever share one; a text that two
// queries use at once has two compiled forms.
class TStatementCache {
 public:
  static constexpr int kCapacity = 64;

  ~TStatementCache() { Clear(); }

  // The statement of text, taken out of the cache; stmt is null when none.
  TCompiledStatement Take(const QString& text) {
    const auto it = fIndex.find(text);
    if (it == fIndex.end()) return {};
    TCompiledStatement result = std::move(it.value()->second);
    fOrder.erase(it.value());
    fIndex.erase(it);
    return result;
  }
  // The parameter names of a text the cache holds; false when it holds none.
  bool Names(const QString& text, QStringList& names) const {
    const auto it = fIndex.constFind(text);
    if (it == fIndex.constEnd()) return false;
    names = it.value()->second.names;
    return true;
  }
  // Keeps a statement for its text (reset, bindings cleared); the least
  // recently used one goes when the cache is full.
  void Put(const QString& text, TCompiledStatement entry) {
    sqlite3_reset(entry.stmt);
    sqlite3_clear_bindings(entry.stmt);
    fOrder.emplace_front(text, std::move(entry));
    fIndex.insert(text, fOrder.begin());
    while (int(fOrder.size()) > kCapacity) {
      sqlite3_finalize(fOrder.back().second.stmt);
      fIndex.remove(fOrder.back().first, std::prev(fOrder.end()));
      fOrder.pop_back();
    }
  }
  void Clear() {
    for (auto& [text, entry] : fOrder) sqlite3_finalize(entry.stmt);
    fOrder.clear();
    fIndex.clear();
  }

 private:
  using TOrder = std::list<std::pair<QString, TCompiledStatement>>;
  TOrder fOrder;
  QMultiHash<QString, TOrder::iterator> fIndex;
};

// A statement that the connection must let go of when it closes.
struct TStatementLink {
  virtual void ReleaseStatement() = 0;
  virtual void ConnectionDestroyed() = 0;

 protected:
  ~TStatementLink() = default;
};

// ---------------------------------------------------------------------------
// TDpuConnection

struct TDpuConnection::Impl {
  QString path;
  sqlite3* db = nullptr;
  int busyMs = 3000;
  std::vector<TStatementLink*> statements;
  TStatementCache cache;
  int compilations = 0;
  QHash<QByteArray, sqlite3_stmt*> direct;  // savepoint statements, compiled once

  // Runs a statement of the connection's own (no parameters, no rows).
  void RunDirect(const QByteArray& sql) {
    RequireOpen();
    sqlite3_stmt*& st = direct[sql];
    if (!st && sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
      st = nullptr;
      direct.remove(sql);
      FailWith(db);
    }
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
      const QString text = QString::fromUtf8(sqlite3_errmsg(db));
      sqlite3_reset(st);
      throw EDatabaseError(text);
    }
    sqlite3_reset(st);
  }
  void FinalizeDirect() {
    for (sqlite3_stmt* st : std::as_const(direct)) sqlite3_finalize(st);
    direct.clear();
  }

  void RequireOpen() const {
    if (!db) throw EDatabaseError(QStringLiteral("The DPU database is not open"));
  }
};

TDpuConnection::TDpuConnection() : d(std::make_unique<Impl>()) {}

TDpuConnection::~TDpuConnection() {
  Close();
  for (TStatementLink* s : d->statements) s->ConnectionDestroyed();
}

QString TDpuConnection::Database() const { return d->path; }

void TDpuConnection::SetDatabase(const QString& path) {
  if (path == d->path) return;
  Close();
  d->path = path;
}

void TDpuConnection::Open() {
  if (d->db) return;
  const QString& path = d->path;
  if (path.isEmpty()) throw EDatabaseError(QStringLiteral("No DPU database file is given"));
  const QFileInfo info(path);
  if (!info.exists())
    throw EDatabaseError(QStringLiteral("The database file \"%1\" does not exist").arg(path));
  if (!info.isFile())
    throw EDatabaseError(QStringLiteral("\"%1\" is not a database file").arg(path));

  sqlite3* db = nullptr;
  // Read-write only: a file that vanished meanwhile is an error, never created.
  const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(db);
    throw EDatabaseError(QStringLiteral("Cannot open the database \"%1\": %2").arg(path, text));
  }
  sqlite3_busy_timeout(db, d->busyMs);
  // SQLite reads the file lazily: read the schema now so that a file that is
  // no database is refused here, not at the first statement.
  try {
    ExecDirect(db, "SELECT count(*) FROM sqlite_master");
    // The journals of savepoints and statements stay in memory instead of
    // spilling into temporary files: the writes keep a savepoint per item.
    ExecDirect(db, "PRAGMA temp_store = MEMORY");
  } catch (const EDatabaseError& e) {
    sqlite3_close(db);
    throw EDatabaseError(QStringLiteral("Cannot open the database \"%1\": %2").arg(path, e.Message()));
  }
  d->db = db;
}

void TDpuConnection::Close() {
  if (!d->db) return;
  for (TStatementLink* s : d->statements) s->ReleaseStatement();
  d->cache.Clear();
  d->FinalizeDirect();
  // An open transaction is rolled back by SQLite on close.
  sqlite3_close_v2(d->db);
  d->db = nullptr;
}

bool TDpuConnection::Connected() const { return d->db != nullptr; }

int TDpuConnection::BusyTimeoutMs() const { return d->busyMs; }

void TDpuConnection::SetBusyTimeoutMs(int ms) {
  d->busyMs = std::max(0, ms);
  if (d->db) sqlite3_busy_timeout(d->db, d->busyMs);
}

void TDpuConnection::StartTransaction() {
  d->RequireOpen();
  if (InTransaction()) throw EDatabaseError(QStringLiteral("A transaction is already active"));
  // IMMEDIATE takes the write lock at once (waiting up to the busy timeout),
  // so a transaction never fails half-way for a lock it could not upgrade.
  ExecDirect(d->db, "BEGIN IMMEDIATE");
}

void TDpuConnection::Commit() {
  d->RequireOpen();
  if (!InTransaction()) throw EDatabaseError(QStringLiteral("No transaction is active"));
  ExecDirect(d->db, "COMMIT");  // on failure the transaction stays open: Rollback
}

void TDpuConnection::Rollback() {
  if (!d->db || !InTransaction()) return;
  ExecDirect(d->db, "ROLLBACK");
}

bool TDpuConnection::InTransaction() const { return d->db && sqlite3_get_autocommit(d->db) == 0; }

namespace {
QByteArray SavepointSql(const char* verb, const QString& name) {
  for (const QChar c : name)
    if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 0x7f)
      throw EDatabaseError(QStringLiteral("Invalid savepoint name \"%1\"").arg(name));
  if (name.isEmpty()) throw EDatabaseError(QStringLiteral("Invalid savepoint name \"\""));
  return QByteArray(verb) + name.toLatin1();
}
}  // namespace

void TDpuConnection::Savepoint(const QString& name) { d->RunDirect(SavepointSql("SAVEPOINT ", name)); }

void TDpuConnection::ReleaseSavepoint(const QString& name) { d->RunDirect(SavepointSql("RELEASE ", name)); }

void TDpuConnection::RollbackToSavepoint(const QString& name) {
  d->RunDirect(SavepointSql("ROLLBACK TO ", name));
  d->RunDirect(SavepointSql("RELEASE ", name));
}

int TDpuConnection::Compilations() const { return d->compilations; }

qint64 TDpuConnection::DataVersion() {
  d->RequireOpen();
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(d->db, "PRAGMA data_version", -1, &s, nullptr) != SQLITE_OK) FailWith(d->db);
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW) {
    const QString text = QString::fromUtf8(sqlite3_errmsg(d->db));
    sqlite3_finalize(s);
    throw EDatabaseError(text);
  }
  const qint64 value = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return value;
}

sqlite3* TDpuConnection::Handle() const { return d->db; }

// ---------------------------------------------------------------------------
// TDpuQuery

struct TDpuQuery::Impl final : TStatementLink {
  TDpuConnection* connection = nullptr;
  QString sql;
  QStringList names;         // parameter names, first spelling
  QVector<QVariant> values;  // by names' index; invalid = null
  sqlite3_stmt* stmt = nullptr;
  QVector<int> bindMap;  // SQLite parameter index - 1 -> index in names, -1 for none

  bool active = false;
  QStringList columns;
  QStringList declTypes;
  QVector<QVector<QVariant>> rows;
  int row = 0;
  bool eof = true;

  qint64 lastInsertId = 0;
  int rowsAffected = 0;

  void ReleaseStatement() override {
    if (stmt) sqlite3_finalize(stmt);
    stmt = nullptr;
    bindMap.clear();
  }
  // Gives the compiled statement of the current text back to the
  // connection's cache, for this query or another one to reuse.
  void ParkStatement() {
    if (!stmt) return;
    if (connection && connection->d->db)
      connection->d->cache.Put(sql, TCompiledStatement{stmt, names, bindMap});
    else
      sqlite3_finalize(stmt);
    stmt = nullptr;
    bindMap.clear();
  }
  void ConnectionDestroyed() override {
    ReleaseStatement();
    connection = nullptr;
  }

  void Attach(TDpuConnection* c) {
    if (c == connection) return;
    if (connection) {
      ParkStatement();
      auto& list = connection->d->statements;
      list.erase(std::remove(list.begin(), list.end(), static_cast<TStatementLink*>(this)), list.end());
    }
    connection = c;
    if (connection) connection->d->statements.push_back(this);
  }

  sqlite3* Db() const {
    if (!connection) throw EDatabaseError(QStringLiteral("The statement has no database connection"));
    connection->d->RequireOpen();
    return connection->d->db;
  }

  int IndexOf(const QString& name) const {
    // Names of another length never match: most are passed over at once.
    for (int i = 0; i < names.size(); ++i)
      if (names[i].size() == name.size() && SameText(names[i], name)) return i;
    return -1;
  }

  void Prepare() {
    sqlite3* db = Db();
    if (stmt) return;
    TCompiledStatement cached = connection->d->cache.Take(sql);
    if (cached.stmt) {
      stmt = cached.stmt;
      bindMap = std::move(cached.bindMap);
      // The names of the cached form; values already set keep their names.
      for (const QString& name : cached.names)
        if (IndexOf(name) < 0) {
          names.append(name);
          values.append(QVariant());
        }
      for (int& idx : bindMap)
        if (idx >= 0) idx = IndexOf(cached.names[idx]);
      return;
    }
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    sqlite3_stmt* s = nullptr;
    ++connection->d->compilations;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &s, &tail) != SQLITE_OK) FailWith(db);
    if (!s) throw EDatabaseError(QStringLiteral("The SQL text holds no statement"));
    // One statement per text: a second one would silently not run.
    const char* end = text.constData() + text.size();
    while (tail && tail < end) {
      sqlite3_stmt* next = nullptr;
      const char* nextTail = nullptr;
      const int rc = sqlite3_prepare_v2(db, tail, int(end - tail), &next, &nextTail);
      if (rc != SQLITE_OK || next) {
        sqlite3_finalize(next);
        sqlite3_finalize(s);
        throw EDatabaseError(QStringLiteral("The SQL text holds more than one statement"));
      }
      if (nextTail == tail) break;
      tail = nextTail;
    }
    stmt = s;
    const int count = sqlite3_bind_parameter_count(stmt);
    bindMap.fill(-1, count);
    for (int i = 1; i <= count; ++i) {
      const char* raw = sqlite3_bind_parameter_name(stmt, i);
      if (!raw || raw[0] != ':') continue;  // "?" and other forms stay null
      const QString name = QString::fromUtf8(raw + 1);
      int idx = IndexOf(name);
      if (idx < 0) {
        names.append(name);
        values.append(QVariant());
        idx = int(names.size()) - 1;
      }
      bindMap[i - 1] = idx;
    }
  }

  void Bind(sqlite3* db) {
    for (int i = 0; i < bindMap.size(); ++i) {
      const QVariant v = bindMap[i] < 0 ? QVariant() : values[bindMap[i]];
      int rc;
      const int pos = i + 1;
      if (VarIsClear(v)) {
        rc = sqlite3_bind_null(stmt, pos);
      } else {
        switch (v.metaType().id()) {
          case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt, pos, v.toBool() ? 1 : 0);
            break;
          case QMetaType::Double:
          case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, pos, v.toDouble());
            break;
          case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob64(stmt, pos, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
          }
          default: {
            if (VarIsInteger(v)) {
              rc = sqlite3_bind_int64(stmt, pos, v.toLongLong());
              break;
            }
            QString text;
            if (v.metaType().id() == QMetaType::QDate)
              text = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
            else if (v.metaType().id() == QMetaType::QDateTime)
              text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else if (v.metaType().id() == QMetaType::QTime)
              text = v.toTime().toString(QStringLiteral("HH:mm:ss"));
            else
              text = v.toString();
            const QByteArray u = text.toUtf8();
            rc = sqlite3_bind_text64(stmt, pos, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
          }
        }
      }
      if (rc != SQLITE_OK) FailWith(db);
    }
  }

  static QVariant ColumnValue(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
      case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(s, i)));
      case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s, i));
      case SQLITE_TEXT: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return QVariant(QString::fromUtf8(t, sqlite3_column_bytes(s, i)));
      }
      case SQLITE_BLOB: {
        const auto* b = static_cast<const char*>(sqlite3_column_blob(s, i));
        return QVariant(QByteArray(b, sqlite3_column_bytes(s, i)));
      }
      default: return VarNull();
    }
  }

  void CloseResult() {
    active = false;
    columns.clear();
    declTypes.clear();
    rows.clear();
    row = 0;
    eof = true;
  }

  // Runs the statement to its end; keeps the rows when collect is set.
  void Run(bool collect) {
    sqlite3* db = Db();
    Prepare();
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    Bind(db);
    QVector<QVector<QVariant>> result;
    const int columnCount = sqlite3_column_count(stmt);
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        if (collect) {
          QVector<QVariant> r;
          r.reserve(columnCount);
          for (int i = 0; i < columnCount; ++i) r.append(ColumnValue(stmt, i));
          result.append(std::move(r));
        }
        continue;
      }
      if (rc == SQLITE_DONE) break;
      const QString text = QString::fromUtf8(sqlite3_errmsg(db));
      sqlite3_reset(stmt);
      throw EDatabaseError(text);
    }
    // Reset at once: a statement left standing would keep its lock.
    rowsAffected = sqlite3_stmt_readonly(stmt) ? 0 : sqlite3_changes(db);
    lastInsertId = sqlite3_last_insert_rowid(db);
    if (collect) {
      columns.clear();
      declTypes.clear();
      for (int i = 0; i < columnCount; ++i) {
        columns.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
        const char* decl = sqlite3_column_decltype(stmt, i);
        declTypes.append(decl ? QString::fromUtf8(decl) : QString());
      }
      rows = std::move(result);
      row = 0;
      eof = rows.isEmpty();
      active = true;
    }
    sqlite3_reset(stmt);
  }

  int FieldIndex(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i)
      if (SameText(columns[i], name)) return i;
    return -1;
  }

  void RequireActive() const {
    if (!active) throw EDatabaseError(QStringLiteral("The query is not open"));
  }
};

TDpuQuery::TDpuQuery(TDpuConnection* connection) : d(std::make_unique<Impl>()) { d->Attach(connection); }

TDpuQuery::~TDpuQuery() { d->Attach(nullptr); }

TDpuConnection* TDpuQuery::Connection() const { return d->connection; }

void TDpuQuery::SetConnection(TDpuConnection* connection) {
  d->CloseResult();
  d->Attach(connection);
}

QString TDpuQuery::SQL() const { return d->sql; }

void TDpuQuery::SetSQL(const QString& text) {
  d->CloseResult();
  // The same text keeps its compiled statement; its parameters start null all
  // the same. Another text gives the statement back to the connection's
  // cache and takes the compiled form of the new text from there when the
  // connection has seen it.
  if (text != d->sql) {
    d->ParkStatement();
    d->sql = text;
    if (!d->connection || !d->connection->d->cache.Names(text, d->names)) d->names = SqlParamNames(text);
  }
  d->values = QVector<QVariant>(d->names.size());
}

void TDpuQuery::Prepare() { d->Prepare(); }

QStringList TDpuQuery::ParamNames() const { return d->names; }

bool TDpuQuery::HasParam(const QString& name) const { return d->IndexOf(name) >= 0; }

void TDpuQuery::SetParam(const QString& name, const QVariant& value) {
  const int idx = d->IndexOf(name);
  if (idx < 0) throw EDatabaseError(QStringLiteral("Parameter \"%1\" not found").arg(name));
  d->values[idx] = value;
}

int TDpuQuery::ParamIndex(const QString& name) const { return d->IndexOf(name); }

void TDpuQuery::SetParamAt(int index, const QVariant& value) {
  if (index < 0 || index >= d->values.size())
    throw EDatabaseError(QStringLiteral("Parameter index %1 out of range").arg(index));
  d->values[index] = value;
}

QVariant TDpuQuery::Param(const QString& name) const {
  const int idx = d->IndexOf(name);
  if (idx < 0) throw EDatabaseError(QStringLiteral("Parameter \"%1\" not found").arg(name));
  const QVariant& v = d->values[idx];
  return v.isValid() ? v : VarNull();
}

void TDpuQuery::ClearParams() { d->values = QVector<QVariant>(d->names.size()); }

void TDpuQuery::ExecSQL() {
  d->CloseResult();
  d->Run(false);
}

void TDpuQuery::Open() {
  d->CloseResult();
  d->Run(true);
}

void TDpuQuery::Close() { d->CloseResult(); }

bool TDpuQuery::Active() const { return d->active; }

bool TDpuQuery::Eof() const { return d->eof; }

void TDpuQuery::Next() {
  d->RequireActive();
  if (d->row + 1 < d->rows.size())
    ++d->row;
  else
    d->eof = true;
}

int TDpuQuery::FieldCount() const { return int(d->columns.size()); }

QString TDpuQuery::FieldName(int index) const {
  d->RequireActive();
  if (index < 0 || index >= d->columns.size())
    throw EDatabaseError(QStringLiteral("Field index %1 out of range").arg(index));
  return d->columns[index];
}

QVariant TDpuQuery::Field(int index) const {
  d->RequireActive();
  if (index < 0 || index >= d->columns.size())
    throw EDatabaseError(QStringLiteral("Field index %1 out of range").arg(index));
  if (d->rows.isEmpty()) return VarNull();
  return d->rows[d->row][index];
}

QVariant TDpuQuery::FieldByName(const QString& name) const {
  d->RequireActive();
  const int idx = d->FieldIndex(name);
  if (idx < 0) throw EDatabaseError(QStringLiteral("Field \"%1\" not found").arg(name));
  return Field(idx);
}

namespace {

TFieldDef FieldDefOf(const QString& name, const QString& declType, const QVector<QVector<QVariant>>& rows,
                     int column) {
  TFieldDef def;
  def.Name = name;
  const QString t = declType.toUpper();
  if (t.isEmpty()) {
    // An expression or an untyped column: the first value that is not null
    // tells.
    def.DataType = TFieldType::String;
    def.Size = 1024;
    for (const auto& r : rows) {
      const QVariant& v = r[column];
      if (VarIsClear(v)) continue;
      switch (v.metaType().id()) {
        case QMetaType::LongLong: def.DataType = TFieldType::Integer; def.Size = 0; break;
        case QMetaType::Double: def.DataType = TFieldType::Float; def.Size = 0; break;
        case QMetaType::QByteArray: def.DataType = TFieldType::Blob; def.Size = 0; break;
        default: break;
      }
      break;
    }
    return def;
  }
  if (t.contains(QStringLiteral("INT"))) {
    def.DataType = TFieldType::Integer;
  } else if (t.contains(QStringLiteral("REAL")) || t.contains(QStringLiteral("FLOA")) ||
             t.contains(QStringLiteral("DOUB"))) {
    def.DataType = TFieldType::Float;
  } else if (t.contains(QStringLiteral("BLOB"))) {
    def.DataType = TFieldType::Blob;
  } else {
    def.DataType = TFieldType::String;
    def.Size = 1024;
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const auto m = size.match(t);
    if (m.hasMatch() && (t.contains(QStringLiteral("CHAR")) || t.contains(QStringLiteral("TEXT")))) {
      bool ok = false;
      const int n = m.captured(1).toInt(&ok);
      if (ok && n > 0) def.Size = n;
    }
  }
  return def;
}

// A stored value in the form of its field's type (SQLite keeps any value in
// any column); a value that does not convert is kept as stored.
QVariant AsFieldType(const QVariant& v, TFieldType type) {
  if (VarIsClear(v)) return VarNull();
  switch (type) {
    case TFieldType::String:
      return v.metaType().id() == QMetaType::QString ? v : QVariant(v.toString());
    case TFieldType::Integer: {
      if (v.metaType().id() == QMetaType::LongLong) return v;
      if (v.metaType().id() == QMetaType::Double && v.toDouble() != double(qlonglong(v.toDouble()))) return v;
      bool ok = false;
      const qlonglong n = v.toLongLong(&ok);
      return ok ? QVariant(n) : v;
    }
    case TFieldType::Float: {
      if (v.metaType().id() == QMetaType::Double) return v;
      bool ok = false;
      const double x = v.toDouble(&ok);
      return ok ? QVariant(x) : v;
    }
    default: return v;
  }
}

}  // namespace

TDataPacket TDpuQuery::Packet() const {
  d->RequireActive();
  TDataPacket packet;
  for (int i = 0; i < d->columns.size(); ++i)
    packet.Fields.append(FieldDefOf(d->columns[i], d->declTypes[i], d->rows, i));
  packet.Rows.reserve(d->rows.size());
  for (const auto& r : d->rows) {
    QVector<QVariant> out;
    out.reserve(r.size());
    for (int i = 0; i < r.size(); ++i) out.append(AsFieldType(r[i], packet.Fields[i].DataType));
    packet.Rows.append(std::move(out));
  }
  return packet;
}

qint64 TDpuQuery::LastInsertRowId() const { return d->lastInsertId; }

int TDpuQuery::RowsAffected() const { return d->rowsAffected; }

}  // namespace platform
