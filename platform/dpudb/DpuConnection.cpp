/*
 * Manages one SQLite file connection: opening it with early checks, transactions, savepoints, a
 * cache of compiled statements and a log of writes that can be replayed. The cache keeps list
 * entries in recency order, with a multi-hash index from text key to entry, so one text can have
 * several compiled forms and one query holds each form at a time. Queries register as
 * TStatementLink entries in the Impl. Close lets go of their statements, then the cache, then the
 * direct savepoint statements, and only then closes the handle. Open must succeed before
 * transactions, savepoints, replay or DataVersion.
 */
#include "platform/dpudb/DpuConnectionImpl.h"
#include "platform/dpudb/DpuValue.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

namespace platform {

// Every query error thrown through here carries SQLite's current error text for the connection.
void FailWith(sqlite3* db) { throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db))); }

namespace {

// Runs SQL without a cached statement. SQLite's own error text is preferred, then freed before the
// throw.
void ExecDirect(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    const QString text = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_free(err);
    throw EDatabaseError(text);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TStatementCache

bool TStatementCache::Take(const TSqlKey& key, THandle& handle) {
  // Walks every compiled form of the key in the multi-hash and hands out the first one that no
  // query holds.
  for (auto it = fIndex.constFind(key); it != fIndex.cend() && it.key() == key; ++it) {
    if (it.value()->inUse) continue;
    handle = it.value();
    handle->inUse = true;
    --fFree;
    // splice moves a list node without invalidating iterators, so the index and handles that other
    // queries hold stay valid.
    fOrder.splice(fOrder.begin(), fOrder, handle);
    return true;
  }
  return false;
}

TStatementCache::THandle TStatementCache::Add(const TSqlKey& key, sqlite3_stmt* stmt) {
  // A new entry starts in use, so fFree, which counts only free entries, does not change.
  fOrder.push_front(TEntry{key, TCompiledStatement{stmt, {}, {}}, true});
  fIndex.insert(key, fOrder.begin());
  return fOrder.begin();
}

void TStatementCache::Release(THandle handle) {
  sqlite3_reset(handle->compiled.stmt);
  sqlite3_clear_bindings(handle->compiled.stmt);
  handle->inUse = false;
  ++fFree;
  fOrder.splice(fOrder.begin(), fOrder, handle);
  // The least recently used statements that no query holds go.
  for (auto it = fOrder.end(); fFree > kCapacity && it != fOrder.begin();) {
    --it;
    if (it->inUse) continue;
    sqlite3_finalize(it->compiled.stmt);
    // Removes only this exact pair, so other compiled forms of the same text stay indexed.
    fIndex.remove(it->key, it);
    it = fOrder.erase(it);
    --fFree;
  }
}

bool TStatementCache::Names(const TSqlKey& key, QStringList& names) const {
  const auto it = fIndex.constFind(key);
  if (it == fIndex.constEnd()) return false;
  names = it.value()->compiled.names;
  return true;
}

void TStatementCache::Clear() {
  // Finalizes in-use entries too, so any handle a query still holds is void after this.
  for (TEntry& entry : fOrder) sqlite3_finalize(entry.compiled.stmt);
  fOrder.clear();
  fIndex.clear();
  fFree = 0;
}

// ---------------------------------------------------------------------------
// TDpuConnection

TDpuConnection::TDpuConnection() : d(std::make_unique<Impl>()) {}

TDpuConnection::~TDpuConnection() {
  Close();
  // Close has already freed each statement, so the links only learn to drop their connection
  // pointer.
  for (TStatementLink* s : d->statements) s->ConnectionDestroyed();
}

QString TDpuConnection::Database() const { return d->path; }

void TDpuConnection::SetDatabase(const QString& path) {
  // Setting the same path leaves an open connection as it is; a new path closes it first.
  if (path == d->path) return;
  Close();
  d->path = path;
}

void TDpuConnection::Open() {
  if (d->db) return;
  const QString& path = d->path;
  if (path.isEmpty()) throw EDatabaseError(QStringLiteral("No DPU database file is given"));
  const QFileInfo info(path);
  // The file checks come before SQLite so a missing path or a directory gets its own message.
  if (!info.exists())
    throw EDatabaseError(QStringLiteral("The database file \"%1\" does not exist").arg(path));
  if (!info.isFile())
    throw EDatabaseError(QStringLiteral("\"%1\" is not a database file").arg(path));

  sqlite3* db = nullptr;
  // Read-write only: a file that vanished meanwhile is an error, never created.
  // A connection and its queries are used by one thread at a time, so SQLite
  // need not lock the connection on every call.
  const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 can hand back a handle even when it fails, so the message comes from that
    // handle when it exists and the handle is closed either way.
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(db);
    throw EDatabaseError(QStringLiteral("Cannot open the database \"%1\": %2").arg(path, text));
  }
  // Set before the first read so that the schema read also waits for locks.
  sqlite3_busy_timeout(db, d->busyMs);
  // SQLite reads the file lazily: read the schema now so that a file that is
  // no database is refused here, not at the first statement.
  try {
    ExecDirect(db, "SELECT count(*) FROM sqlite_master");
    // The journals of savepoints and statements stay in memory instead of
    // spilling into temporary files.
    ExecDirect(db, "PRAGMA temp_store = MEMORY");
  } catch (const EDatabaseError& e) {
    sqlite3_close(db);
    throw EDatabaseError(QStringLiteral("Cannot open the database \"%1\": %2").arg(path, e.Message()));
  }
  d->db = db;
}

void TDpuConnection::Close() {
  if (!d->db) return;
  // Queries let go of their statements before the cache and the direct statements are finalized
  // and the handle is closed.
  for (TStatementLink* s : d->statements) s->ReleaseStatement();
  d->cache.Clear();
  d->FinalizeDirect();
  StopWriteLog();
  // An open transaction is rolled back by SQLite on close.
  sqlite3_close_v2(d->db);
  d->db = nullptr;
}

bool TDpuConnection::Connected() const { return d->db != nullptr; }

int TDpuConnection::BusyTimeoutMs() const { return d->busyMs; }

void TDpuConnection::SetBusyTimeoutMs(int ms) {
  // Negative values become 0; an open connection applies the value at once, otherwise Open does.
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

// Reads SQLite's autocommit flag, so a transaction begun by a query's own SQL counts too.
bool TDpuConnection::InTransaction() const { return d->db && sqlite3_get_autocommit(d->db) == 0; }

namespace {
QByteArray SavepointSql(const char* verb, const QString& name) {
  // The name is pasted into SQL text, so only ASCII letters, digits and '_' pass: "item_1" gives
  // "SAVEPOINT item_1", while "é" or "a-b" throws.
  for (const QChar c : name)
    if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 0x7f)
      throw EDatabaseError(QStringLiteral("Invalid savepoint name \"%1\"").arg(name));
  if (name.isEmpty()) throw EDatabaseError(QStringLiteral("Invalid savepoint name \"\""));
  return QByteArray(verb) + name.toLatin1();
}
}  // namespace

void TDpuConnection::Savepoint(const QString& name) { d->RunDirect(SavepointSql("SAVEPOINT ", name)); }

void TDpuConnection::RollbackToSavepoint(const QString& name) {
  d->RunDirect(SavepointSql("ROLLBACK TO ", name));
  // ROLLBACK TO leaves the savepoint open, so RELEASE is needed to remove it from the stack.
  d->RunDirect(SavepointSql("RELEASE ", name));
}

void TDpuConnection::StartWriteLog() {
  d->writeLog.clear();
  // Starting again drops any entries already logged.
  d->logging = true;
}

void TDpuConnection::PauseWriteLog() { d->logging = false; }

void TDpuConnection::StopWriteLog() {
  d->logging = false;
  d->writeLog.clear();
  d->writeLog.shrink_to_fit();
}

int TDpuConnection::WriteLogSize() const { return int(d->writeLog.size()); }

void TDpuConnection::TruncateWriteLog(int count) {
  // The log can only shrink: with size 5, count 3 keeps the first three entries, and a negative
  // count or a count of 5 or more does nothing.
  if (count >= 0 && size_t(count) < d->writeLog.size()) d->writeLog.resize(size_t(count));
}

void TDpuConnection::ReplayWriteLog(int first, int end) {
  d->RequireOpen();
  static const QVariant unset;
  QVector<QByteArray> keep;
  const int size = int(d->writeLog.size());
  // The range is half-open [first, end). A negative first becomes 0, and a negative or too large
  // end means the log's size.
  if (end < 0 || end > size) end = size;
  for (int at = std::max(first, 0); at < end; ++at) {
    const TLoggedWrite& w = d->writeLog[size_t(at)];
    // The compiled form a query gave back, or one of its own when every
    // compiled form of the text is in use.
    TStatementCache::THandle handle;
    // When every cached form of the text is in use, the entry gets a statement of its own that is
    // counted in compilations and finalized afterwards.
    const bool cached = d->cache.Take(w.sql, handle);
    sqlite3_stmt* st = nullptr;
    if (cached) {
      st = TStatementCache::Compiled(handle).stmt;
    } else {
      const QByteArray text = w.sql.text.toUtf8();
      ++d->compilations;
      if (sqlite3_prepare_v2(d->db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) FailWith(d->db);
    }
    const auto letGo = [&] {
      if (cached)
        d->cache.Release(handle);
      else
        sqlite3_finalize(st);
    };
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    keep.resize(w.bindMap.size());
    int rc = SQLITE_OK;
    for (int i = 0; i < w.bindMap.size() && rc == SQLITE_OK; ++i) {
      const int idx = w.bindMap[i];
      // A position with no mapped value, or an index past the values, is bound as an unset value;
      // keep gives BindValue a slot per position that outlives the step.
      rc = BindValue(st, i + 1, idx < 0 || idx >= w.values.size() ? unset : w.values[idx], keep[i]);
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    // The first failing write throws after letting go of its statement; writes before it have
    // already run.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
      const QString text = QString::fromUtf8(sqlite3_errmsg(d->db));
      letGo();
      throw EDatabaseError(text);
    }
    letGo();
  }
}

int TDpuConnection::Compilations() const { return d->compilations; }

qint64 TDpuConnection::DataVersion() {
  d->RequireOpen();
  sqlite3_stmt* s = nullptr;
  // Compiled on every call, outside the cache. SQLite changes the value when another connection
  // commits to the file.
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

// Null while the connection is closed.
sqlite3* TDpuConnection::Handle() const { return d->db; }

}  // namespace platform
