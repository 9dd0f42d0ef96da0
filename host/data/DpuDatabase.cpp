/*
 * Creates SQLite DPU databases from the schema file and adds organisation rows to them.
 * CreateDpuDatabase reads the schema, builds it in one transaction into a file with a random
 * temporary name beside the target, and renames that file into place only on success.
 * AddOrganization inserts through the platform's TDpuConnection and TDpuQuery, with an explicit id
 * or one the database assigns. CreateDemoDpuDatabase combines the two and removes the new file if
 * the demo row cannot be added.
 */
#include "host/data/DpuDatabase.h"

#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

#ifndef DPU_HOST_DATA_DIR
// Without a build definition this path is relative, so it is looked up from the current working
// directory.
#define DPU_HOST_DATA_DIR "host/data"
#endif

namespace hostdata {

using platform::EDatabaseError;
using platform::Exception;

QString DpuSchemaPath() { return QStringLiteral(DPU_HOST_DATA_DIR "/dpu_schema.sql"); }

QString DpuSchemaSql() {
  QFile f(DpuSchemaPath());
  if (!f.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Не удалось прочитать схему базы данных ДПУ \"%1\": %2").arg(f.fileName(), f.errorString()));
  // The whole file is read as UTF-8 text; a file that cannot be opened raises with the reason.
  return QString::fromUtf8(f.readAll());
}

namespace {

// Builds the schema into a new file at path (which must not exist).
void BuildFile(const QString& path, const QByteArray& schema) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  QString error;
  if (rc == SQLITE_OK) {
    char* err = nullptr;
    // One transaction means a failing statement leaves no part of the schema committed. The "\n;"
    // ends a last statement that has no semicolon of its own.
    const QByteArray script = "BEGIN;\n" + schema + "\n;COMMIT;";
    rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &err);
    // SQLite's own message is preferred, with the connection's last error used only when there is
    // none.
    if (rc != SQLITE_OK) error = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_free(err);
  } else {
    // A failed open can still return a handle, which then carries the error text.
    error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
  }
  // A close failure is reported only when no earlier error is known; sqlite3_close also accepts a
  // null handle.
  if (sqlite3_close(db) != SQLITE_OK && error.isEmpty()) error = QStringLiteral("новый файл не закрывается");
  if (!error.isEmpty()) throw EDatabaseError(error);
}

}  // namespace

void CreateDpuDatabase(const QString& path) {
  const QFileInfo target(path);
  if (path.isEmpty()) throw Exception(QStringLiteral("Не задан файл базы данных ДПУ"));
  // isSymLink also catches a dangling link, for which exists() is false.
  if (target.exists() || target.isSymLink())
    throw Exception(QStringLiteral("Файл \"%1\" уже есть; он не перезаписывается").arg(path));
  if (!target.absoluteDir().exists())
    throw Exception(QStringLiteral("Нет папки файла \"%1\"").arg(path));

  // The schema is read before any file is made, so a missing schema leaves nothing behind.
  const QByteArray schema = DpuSchemaSql().toUtf8();
  QString temp;
  do {
    // The name gets 8 zero-padded hex digits, e.g. "data.db.new-0000beef", and a new one is drawn
    // while the chosen name is taken.
    temp = path + QStringLiteral(".new-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
  } while (QFileInfo::exists(temp));

  try {
    BuildFile(temp, schema);
  } catch (const Exception& e) {
    QFile::remove(temp);
    // SQLite may have left a rollback journal beside the broken file, so that is removed too.
    QFile::remove(temp + QStringLiteral("-journal"));
    throw EDatabaseError(QStringLiteral("Не удалось создать базу данных ДПУ \"%1\": %2").arg(path, e.Message()));
  }
  // QFile::rename never replaces an existing file: a file that appeared
  // meanwhile is kept and the new one dropped.
  if (!QFile::rename(temp, path)) {
    QFile::remove(temp);
    throw Exception(QStringLiteral("Не удалось создать базу данных ДПУ \"%1\": файл уже есть").arg(path));
  }
}

qint64 AddOrganization(platform::TDpuConnection& connection, qint64 id, const QString& name,
                       const QString& unpTax, const QString& unpFond) {
  platform::TDpuQuery q(&connection);
  if (id > 0) {
    q.SetSQL(QStringLiteral(
        "INSERT INTO organization(id, name, unp_tax, unp_fond) VALUES(:id, :name, :unp_tax, :unp_fond)"));
    q.SetParam(QStringLiteral("id"), id);
  } else {
    q.SetSQL(QStringLiteral("INSERT INTO organization(name, unp_tax, unp_fond) VALUES(:name, :unp_tax, :unp_fond)"));
  }
  q.SetParam(QStringLiteral("name"), name);
  q.SetParam(QStringLiteral("unp_tax"), unpTax);
  q.SetParam(QStringLiteral("unp_fond"), unpFond);
  q.ExecSQL();
  // When the database assigned the id, the query's last inserted row id is the one returned.
  return id > 0 ? id : q.LastInsertRowId();
}

qint64 AddOrganization(const QString& path, qint64 id, const QString& name, const QString& unpTax,
                       const QString& unpFond) {
  // Opens its own connection to the file at path for this one insert.
  platform::TDpuConnection connection;
  connection.SetDatabase(path);
  connection.Open();
  return AddOrganization(connection, id, name, unpTax, unpFond);
}

TDpuOrganizationRow DemoOrganization() {
  return TDpuOrganizationRow{1, QStringLiteral("ОАО «Демонстрационный завод»"), QStringLiteral("190000001"),
                             QStringLiteral("100000001")};
}

qint64 AddDemoOrganization(platform::TDpuConnection& connection) {
  const TDpuOrganizationRow demo = DemoOrganization();
  return AddOrganization(connection, demo.Id, demo.Name, demo.UnpTax, demo.UnpFond);
}

void CreateDemoDpuDatabase(const QString& path) {
  CreateDpuDatabase(path);
  try {
    platform::TDpuConnection connection;
    connection.SetDatabase(path);
    connection.Open();
    AddDemoOrganization(connection);
  } catch (...) {
    QFile::remove(path);  // made just now by this call: nothing else is lost
    throw;
  }
}

}  // namespace hostdata
