/*
 * Creates the Firebird host database and fills it from SQL scripts. The scripts are the .sql files
 * of DPU_HOST_SQL_DIR and of its "demo" subfolder, run in file-name order. Each script is split
 * into statements by SplitSqlScript and each statement is executed on one TFbAttachment. A failure
 * names the script and, for an execution error, the statement that failed.
 */
#include "host/data/HostDatabase.h"

#include "host/data/HostDatabaseScript.h"
#include "platform/core/Exceptions.h"
#include "platform/hostserver/FbClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace hostdata {

namespace {

// Only plain files are listed, sorted by name and returned as full paths, e.g. "01_tables.sql"
// runs before "02_data.sql".
QStringList SqlFiles(const QString& folder) {
  QStringList result;
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
    result << dir.filePath(name);
  return result;
}

QString ReadScript(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw platform::Exception(QStringLiteral("Не удалось прочитать сценарий SQL \"%1\": %2").arg(path, file.errorString()));
  return QString::fromUtf8(file.readAll());
}

// Stops at the first failing statement, and the statements run before it stay executed.
void RunScripts(platform::fb::TFbAttachment& db, const QStringList& scriptFiles) {
  for (const QString& path : scriptFiles) {
    const QString name = QFileInfo(path).fileName();
    QStringList statements;
    try {
      statements = SplitSqlScript(ReadScript(path));
    } catch (const platform::Exception& e) {
      throw platform::Exception(QStringLiteral("%1: %2").arg(name, e.Message()));
    }
    for (const QString& sql : statements) {
      try {
        db.Execute(sql);
      } catch (const platform::Exception& e) {
        throw platform::Exception(
            QStringLiteral("%1: не выполнилась команда:\n%2\n%3").arg(name, sql, e.Message()));
      }
    }
  }
}

}  // namespace

QString HostSqlDir() { return QStringLiteral(DPU_HOST_SQL_DIR); }

QStringList HostSchemaScripts() { return SqlFiles(HostSqlDir()); }

QStringList HostDemoScripts() { return SqlFiles(QDir(HostSqlDir()).filePath(QStringLiteral("demo"))); }

// Runs the scripts on an existing database with the default login.
void RunHostScripts(const QString& database, const QStringList& scriptFiles) {
  platform::fb::TFbAttachment db;
  db.Attach(database, platform::fb::TFbLogin());
  RunScripts(db, scriptFiles);
  db.Detach();
}

void CreateHostDatabase(const QString& fdbPath, bool withDemoData) {
  const QFileInfo info(fdbPath);
  // An existing file is refused, and a missing folder is created before anything else happens.
  if (info.exists())
    throw platform::Exception(QStringLiteral("База данных хоста \"%1\" уже есть").arg(fdbPath));
  QDir().mkpath(info.absolutePath());
  const QString path = info.absoluteFilePath();
  const QStringList schema = HostSchemaScripts();
  if (schema.isEmpty())
    throw platform::Exception(QStringLiteral("В папке \"%1\" нет сценариев SQL").arg(HostSqlDir()));

  // The database is created before the try block, so a failure here removes no file.
  platform::fb::TFbAttachment::CreateDatabase(path, platform::fb::TFbLogin());
  try {
    QStringList scripts = schema;
    if (withDemoData) scripts << HostDemoScripts();
    // The file is built without a disk flush per commit; a build that breaks
    // off is removed anyway. Forced writes are on again for everyone after.
    platform::fb::TFbAttachment db;
    db.Attach(path, platform::fb::TFbLogin(), 0);
    RunScripts(db, scripts);
    db.Detach();
    db.Attach(path, platform::fb::TFbLogin(), 1);
    db.Detach();
  } catch (...) {
    // Any failure after creation removes the half-built file and passes the error on.
    QFile::remove(path);
    throw;
  }
}

}  // namespace hostdata
