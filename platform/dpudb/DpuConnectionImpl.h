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

}  // namespace platform
