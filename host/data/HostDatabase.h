#pragma once
// The host database: a Firebird file built from the project's own scripts.
//
// The schema scripts are the *.sql files of host/sql (tables, host functions,
// triggers), run in file-name order; the demo data are the *.sql files of
// host/sql/demo, run after them, also in file-name order. Every statement is
// committed by itself.

#include <QString>
#include <QStringList>

namespace hostdata {

// The folder of the scripts (DPU_HOST_SQL_DIR, the source tree's host/sql).
QString HostSqlDir();
// The schema scripts and the demo-data scripts, full paths in running order.
QStringList HostSchemaScripts();
QStringList HostDemoScripts();

// Builds a fresh host database file at fdbPath (embedded engine, user
// SYSDBA): creates it with the default character set UTF8, runs the schema
// scripts and, when withDemoData is true, the demo-data scripts. The file must
// not exist yet (nothing is overwritten); missing parent folders are made.
// On any error the half-built file is removed and platform::Exception is
// raised with the script's name, the statement's text and the engine's error.
void CreateHostDatabase(const QString& fdbPath, bool withDemoData);

// Runs every statement of the script files on the database (fdbPath or
// "host:path"), each committed by itself; errors as for CreateHostDatabase.
void RunHostScripts(const QString& database, const QStringList& scriptFiles);

}  // namespace hostdata
