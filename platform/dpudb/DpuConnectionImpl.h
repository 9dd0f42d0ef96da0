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
inline size_t qHash(const TSqlKey& key, size_t seed = 0) noexcept { return key.hash ^ seed; }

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

  // The statement of a text, taken out of the cache; stmt is null when none.
  TCompiledStatement Take(const TSqlKey& key);
  // The parameter names of a text the cache holds; false when it holds none.
  bool Names(const TSqlKey& key, QStringList& names) const;
  // Keeps a statement for its text (reset, bindings cleared); the least
  // recently used one goes when the cache is full.
  void Put(const TSqlKey& key, TCompiledStatement entry);
  void Clear();

 private:
  using TOrder = std::list<std::pair<TSqlKey, TCompiledStatement>>;
  TOrder fOrder;
  QMultiHash<TSqlKey, TOrder::iterator> fIndex;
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

}  // namespace platform
