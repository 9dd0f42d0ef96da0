/*
 * Gives each test a fresh SQLite DPU database, either empty or with the demo organisation, in a
 * temporary folder. The fixture's own connection opens lazily on first use, and its member readers
 * pass that connection to the free functions. The readers build SQL from a checked table name and
 * a where text written by the test. The sequence helpers read and write SQLITE_SEQUENCE through
 * named parameters.
 */
#include "tests/support/DpuDbFixture.h"

#include "platform/core/Exceptions.h"

#include <QRegularExpression>

namespace testsupport {

namespace {

// The table name is pasted into the SQL text, so only identifier-shaped names are allowed. For
// example, "second_pu" passes, while "a b" or "x;y" throw.
QString CheckedTable(const QString& table) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  if (!plain.match(table).hasMatch())
    throw platform::Exception(QStringLiteral("Not a plain table name: \"%1\"").arg(table));
  return table;
}

QString WhereClause(const QString& where) {
  // A blank or whitespace-only where gives no clause. Otherwise " WHERE " is put in front, so "id
  // > 1" becomes " WHERE id > 1".
  return where.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
}

}  // namespace

TDpuDbFixture::TDpuDbFixture(bool withDemoOrganization) {
  // The database file is made in the constructor, so a fixture that has been built always has its
  // file.
  if (!fDir.isValid()) throw platform::Exception(QStringLiteral("Cannot make a temporary folder"));
  fPath = fDir.filePath(QStringLiteral("data.db"));
  if (withDemoOrganization)
    hostdata::CreateDemoDpuDatabase(fPath);
  else
    hostdata::CreateDpuDatabase(fPath);
}

// The connection is closed explicitly, before the temporary folder that holds the file is removed.
TDpuDbFixture::~TDpuDbFixture() { fConnection.Close(); }

platform::TDpuConnection& TDpuDbFixture::Connection() {
  // The connection is opened only when it is not yet connected, so repeated calls reuse it.
  if (!fConnection.Connected()) {
    fConnection.SetDatabase(fPath);
    fConnection.Open();
  }
  return fConnection;
}

QVector<QVariantMap> TDpuDbFixture::Rows(const QString& table, const QString& where) {
  return DpuRows(Connection(), table, where);
}

qint64 TDpuDbFixture::Count(const QString& table, const QString& where) {
  return DpuCount(Connection(), table, where);
}

void TDpuDbFixture::SetSequence(const QString& table, qint64 seq) { SetDpuSequence(Connection(), table, seq); }

qint64 TDpuDbFixture::Sequence(const QString& table) { return DpuSequence(Connection(), table); }

void TDpuDbFixture::Exec(const QString& sql) {
  platform::TDpuQuery q(&Connection());
  q.SetSQL(sql);
  q.ExecSQL();
}

QVector<QVariantMap> DpuRows(platform::TDpuConnection& connection, const QString& table, const QString& where) {
  platform::TDpuQuery q(&connection);
  q.SetSQL(QStringLiteral("SELECT * FROM ") + CheckedTable(table) + WhereClause(where) +
           QStringLiteral(" ORDER BY id"));
  q.Open();
  QVector<QVariantMap> rows;
  for (; !q.Eof(); q.Next()) {
    QVariantMap row;
    // Keys are lower-cased field names, so "LAST_NAME" is read back as "last_name".
    for (int i = 0; i < q.FieldCount(); ++i) row.insert(q.FieldName(i).toLower(), q.Field(i));
    rows.append(row);
  }
  return rows;
}

qint64 DpuCount(platform::TDpuConnection& connection, const QString& table, const QString& where) {
  platform::TDpuQuery q(&connection);
  q.SetSQL(QStringLiteral("SELECT count(*) FROM ") + CheckedTable(table) + WhereClause(where));
  q.Open();
  // count(*) always returns one row, so Field(0) exists even for an empty table.
  return q.Field(0).toLongLong();
}

void SetDpuSequence(platform::TDpuConnection& connection, const QString& table, qint64 seq) {
  platform::TDpuQuery q(&connection);
  q.SetSQL(QStringLiteral("UPDATE SQLITE_SEQUENCE SET seq = :seq WHERE name = :name"));
  q.SetParam(QStringLiteral("seq"), seq);
  q.SetParam(QStringLiteral("name"), CheckedTable(table));
  q.ExecSQL();
  // If the UPDATE found no row for the table, it has never had an id handed out, so the row is
  // inserted instead. The parameters are given again for the new statement.
  if (q.RowsAffected() > 0) return;
  q.SetSQL(QStringLiteral("INSERT INTO SQLITE_SEQUENCE(name, seq) VALUES(:name, :seq)"));
  q.SetParam(QStringLiteral("seq"), seq);
  q.SetParam(QStringLiteral("name"), table);
  q.ExecSQL();
}

qint64 DpuSequence(platform::TDpuConnection& connection, const QString& table) {
  platform::TDpuQuery q(&connection);
  q.SetSQL(QStringLiteral("SELECT seq FROM SQLITE_SEQUENCE WHERE name = :name"));
  q.SetParam(QStringLiteral("name"), CheckedTable(table));
  q.Open();
  // A table with no row in SQLITE_SEQUENCE reads as 0.
  return q.Eof() ? 0 : q.Field(0).toLongLong();
}

}  // namespace testsupport
