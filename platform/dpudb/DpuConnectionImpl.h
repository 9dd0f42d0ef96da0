#pragma once
// The inside of a DPU connection, shared by the connection and its queries:
// the compiled statements kept by text, and the statements the connection
// must let go of when it closes.

#include "platform/dpudb/DpuDatabase.h"

#include <QByteArray>
#include <QHash>
#include <QMultiHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <list>
#include <utility>
#include <vector>

#include <sqlite3.h>

namespace platform {

// SQLite's error text of the connection as an EDatabaseError.
[[noreturn]] void FailWith(sqlite3* db);

// A SQL text with its hash, worked out once for a text a query is given and
// used for every look-up of its compiled statement.
struct TSqlKey {
  QString text;
  size_t hash = 0;
};

// The same characters in the same place: two copies of one text (or one text
// literal given again). Such texts are equal without comparing them.
inline bool SameData(const QString& a, const QString& b) {
  return a.size() == b.size() && a.constData() == b.constData();
}
inline bool operator==(const TSqlKey& a, const TSqlKey& b) {
  return a.hash == b.hash && (SameData(a.text, b.text) || a.text == b.text);
}
// The text's hash is worked out once, when the key is made; the table mixes in
// its own per-process value.
inline size_t qHash(const TSqlKey& key, size_t mix = 0) noexcept { return key.hash ^ mix; }

// A compiled statement kept by the connection for its text, with the
// parameter names of the text and the map from SQLite's parameter positions to
// those names.
struct TCompiledStatement {
  sqlite3_stmt* stmt = nullptr;
  QStringList names;
  QVector<int> bindMap;
};

// The connection's compiled statements by text, most recently used first.
// A query takes a statement for its text and gives it back when it moves to
// another text; no two queries ever share one: a text that two queries use at
// once has two compiled forms. The statements stay in the cache while in use
// (taking and giving back moves nothing) and all go when the connection
// closes; of those not in use, the least recently used go past kCapacity.
class TStatementCache {
  struct TEntry {
    TSqlKey key;
    TCompiledStatement compiled;
    bool inUse = false;
  };
  using TOrder = std::list<TEntry>;

 public:
  static constexpr int kCapacity = 64;
  using THandle = TOrder::iterator;

  ~TStatementCache() { Clear(); }

  // A statement of the text that no query uses, now in use; false when none.
  bool Take(const TSqlKey& key, THandle& handle);
  // Keeps a statement just compiled for a text, in use.
  THandle Add(const TSqlKey& key, sqlite3_stmt* stmt);
  static TCompiledStatement& Compiled(THandle handle) { return handle->compiled; }
  // Gives a statement back (reset, bindings cleared) for any query to take.
  void Release(THandle handle);
  // The parameter names of a text the cache holds; false when it holds none.
  bool Names(const TSqlKey& key, QStringList& names) const;
  // Finalizes every statement; handles held by queries are void after this.
  void Clear();

 private:
  TOrder fOrder;
  QMultiHash<TSqlKey, THandle> fIndex;
  int fFree = 0;  // entries not in use
};

// A statement that the connection must let go of when it closes.
struct TStatementLink {
  virtual void ReleaseStatement() = 0;
  virtual void ConnectionDestroyed() = 0;

 protected:
  ~TStatementLink() = default;
};

// A write that ran, as the write log keeps it: the text, its SQLite
// parameter positions mapped to values, and the values (shared with the
// query that ran it until the query changes them).
struct TLoggedWrite {
  TSqlKey sql;
  QVector<int> bindMap;
  QVector<QVariant> values;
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
  bool logging = false;
  std::vector<TLoggedWrite> writeLog;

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

}  // namespace platform
