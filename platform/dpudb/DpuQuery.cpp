#include "platform/core/Text.h"
#include "platform/core/Variant.h"
#include "platform/dpudb/DpuConnectionImpl.h"
#include "platform/dpudb/DpuResultPacket.h"
#include "platform/dpudb/DpuSqlText.h"
#include "platform/dpudb/DpuValue.h"

#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace platform {

// ---------------------------------------------------------------------------
// TDpuQuery

namespace {

// Parameter names compared as SameText does. Names are nearly always plain
// ASCII and spelled as the SQL text spells them: those are told apart here,
// Qt's case folding is asked only when a character is not ASCII.
bool SameName(const QString& a, const QString& b) {
  const qsizetype n = a.size();
  if (n != b.size()) return false;
  const QChar* p = a.constData();
  const QChar* q = b.constData();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = p[i].unicode();
    const char16_t y = q[i].unicode();
    if (x == y) continue;
    if (x >= 0x80 || y >= 0x80) return SameText(a, b);
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    if (lower(x) != lower(y)) return false;
  }
  return true;
}

// The same list (not only equal ones): one shared copy.
bool SameList(const QStringList& a, const QStringList& b) {
  return a.size() == b.size() && a.constData() == b.constData();
}

}  // namespace

struct TDpuQuery::Impl final : TStatementLink {
  TDpuConnection* connection = nullptr;
  TSqlKey sql;
  QStringList names;         // parameter names, first spelling
  QVector<QVariant> values;  // by names' index; invalid = null
  sqlite3_stmt* stmt = nullptr;  // the compiled statement of entry, held while set
  TStatementCache::THandle entry;
  QVector<int> bindMap;  // SQLite parameter index - 1 -> index in names, -1 for none
  // The bytes of the texts and blobs bound now, by SQLite parameter index - 1:
  // bound without a copy, they live until the next binding.
  QVector<QByteArray> bound;
  // The texts this query was given lately with their hashes: a writer that
  // switches between a few texts does not hash them again on every switch.
  static constexpr int kRecentTexts = 8;
  QVarLengthArray<TSqlKey, kRecentTexts> recent;
  int nextRecent = 0;

  bool active = false;
  QStringList columns;
  QStringList declTypes;
  QVector<QVector<QVariant>> rows;
  int row = 0;
  bool eof = true;

  qint64 lastInsertId = 0;
  int rowsAffected = 0;

  // The connection closes: its cache finalizes the statement.
  void ReleaseStatement() override {
    stmt = nullptr;
    bindMap.clear();
  }
  // Gives the compiled statement of the current text back to the
  // connection's cache, for this query or another one to reuse.
  void ParkStatement() {
    if (!stmt) return;
    connection->d->cache.Release(entry);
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
    for (int i = 0; i < names.size(); ++i)
      if (SameName(names[i], name)) return i;
    return -1;
  }

  TSqlKey KeyOf(const QString& text) {
    for (const TSqlKey& key : recent)
      if (SameData(key.text, text)) return key;
    TSqlKey key{text, qHash(text)};
    if (recent.size() < kRecentTexts) {
      recent.append(key);
    } else {
      recent[nextRecent] = key;
      nextRecent = (nextRecent + 1) % kRecentTexts;
    }
    return key;
  }

  // Every parameter null, one per name. Most are null already (a row clears
  // them before it sets its own): only those set are cleared.
  void ResetValues() {
    if (values.size() != names.size()) {
      values = QVector<QVariant>(names.size());
      return;
    }
    for (QVariant& v : values)
      if (v.isValid()) v = QVariant();
  }

  void Prepare() {
    sqlite3* db = Db();
    if (stmt) return;
    TStatementCache& cache = connection->d->cache;
    if (cache.Take(sql, entry)) {
      TCompiledStatement& cached = TStatementCache::Compiled(entry);
      stmt = cached.stmt;
      bindMap = cached.bindMap;
      // The names came from this cached form: the map fits them as it is.
      if (SameList(names, cached.names)) return;
      // The names of the cached form; values already set keep their names.
      for (const QString& name : cached.names)
        if (IndexOf(name) < 0) {
          names.append(name);
          values.append(QVariant());
        }
      for (int& idx : bindMap)
        if (idx >= 0) idx = IndexOf(cached.names[idx]);
      cached.names = names;
      cached.bindMap = bindMap;
      return;
    }
    const QByteArray text = sql.text.toUtf8();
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
    entry = cache.Add(sql, stmt);
    TStatementCache::Compiled(entry).names = names;
    TStatementCache::Compiled(entry).bindMap = bindMap;
  }

  void Bind(sqlite3* db) {
    static const QVariant unset;
    if (bound.size() < bindMap.size()) bound.resize(bindMap.size());
    for (int i = 0; i < bindMap.size(); ++i) {
      const QVariant& v = bindMap[i] < 0 ? unset : values[bindMap[i]];
      if (BindValue(stmt, i + 1, v, bound[i]) != SQLITE_OK) FailWith(db);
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
    const bool readOnly = sqlite3_stmt_readonly(stmt);
    rowsAffected = readOnly ? 0 : sqlite3_changes(db);
    if (!readOnly && connection->d->logging) connection->d->writeLog.push_back(TLoggedWrite{sql, bindMap, values});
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

QString TDpuQuery::SQL() const { return d->sql.text; }

void TDpuQuery::SetSQL(const QString& text) {
  d->CloseResult();
  // The same text keeps its compiled statement; its parameters start null all
  // the same. Another text gives the statement back to the connection's
  // cache and takes the compiled form of the new text from there when the
  // connection has seen it.
  if (!SameData(text, d->sql.text) && text != d->sql.text) {
    d->ParkStatement();
    d->sql = d->KeyOf(text);
    if (!d->connection || !d->connection->d->cache.Names(d->sql, d->names)) d->names = SqlParamNames(text);
  }
  d->ResetValues();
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

void TDpuQuery::SetParamAt(int index, QVariant&& value) {
  if (index < 0 || index >= d->values.size())
    throw EDatabaseError(QStringLiteral("Parameter index %1 out of range").arg(index));
  d->values[index] = std::move(value);
}

QVariant TDpuQuery::Param(const QString& name) const {
  const int idx = d->IndexOf(name);
  if (idx < 0) throw EDatabaseError(QStringLiteral("Parameter \"%1\" not found").arg(name));
  const QVariant& v = d->values[idx];
  return v.isValid() ? v : VarNull();
}

void TDpuQuery::ClearParams() { d->ResetValues(); }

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

TDataPacket TDpuQuery::Packet() const {
  d->RequireActive();
  return DpuResultPacket(d->columns, d->declTypes, d->rows);
}

qint64 TDpuQuery::LastInsertRowId() const { return d->lastInsertId; }

int TDpuQuery::RowsAffected() const { return d->rowsAffected; }

}  // namespace platform
