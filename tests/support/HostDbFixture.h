#pragma once
// A host database (Firebird, embedded engine) for one test.
//
//   testsupport::THostDbFixture db;              // demo data included
//   db.Exec("INSERT INTO OK_PERSONAL (ID, PERSONAL_NUMER, LAST_NAME) VALUES (9001, 'X1', 'Иванов')");
//   platform::TIntfPtr<platform::IAppServer> server = db.AppServer();
//   ... run the code under test against server ...
//   EXPECT_EQ(db.Server().GetRecordsCount(), 5);   // queries sent so far
//
// Each fixture owns a copy of a template database in its own temporary folder,
// so tests are independent and may change the data freely. The templates (one
// with the demo data of host/sql/demo, one with the bare schema) are built
// from host/sql once and kept in the build tree (<build>/test-hostdb, named
// after a hash of the scripts, so a changed script gives a new template);
// without a writable build tree, once per test process.
//
// THostDbFixture(false) gives the bare schema: tables and host functions, no
// rows. Rows inserted without an ID get one from 100000 upwards; the demo data
// use ids below 10000.
//
// The fixture closes its server and removes its folder when destroyed; keep it
// alive while anything uses the server. Errors raise platform::Exception with
// the engine's text (Exec adds the statement text).

#include "platform/dataset/AppServer.h"
#include "platform/hostserver/HostServer.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>

namespace testsupport {

class THostDbFixture {
 public:
  explicit THostDbFixture(bool withDemoData = true);
  ~THostDbFixture();
  THostDbFixture(const THostDbFixture&) = delete;
  THostDbFixture& operator=(const THostDbFixture&) = delete;

  // The database file.
  QString Path() const { return fPath; }
  // The fixture's temporary folder (for report files and the like).
  QString Folder() const { return fDir.path(); }

  // Runs statements (INSERT, UPDATE, DELETE, DDL), each committed by itself.
  void Exec(const QString& sql);
  void Exec(std::initializer_list<QString> statements);
  void Exec(const QStringList& statements);
  // Runs a script of several statements (";" terminated; SET TERM works).
  void ExecScript(const QString& script);

  // Runs a SELECT through the server (counted like any GetRecords call).
  platform::TDataPacket Select(const QString& sql);

  // The application server over this database: one object per fixture,
  // created on first use (it connects on its first call).
  platform::THostServer& Server();
  platform::TIntfPtr<platform::IAppServer> AppServer();

  // Builds the template once per process and returns its path.
  static QString TemplatePath(bool withDemoData);

 private:
  QTemporaryDir fDir;
  QString fPath;
  platform::TIntfPtr<platform::THostServer> fServer;
};

// Reads one value of a packet by column name (case-insensitive); throws
// platform::Exception when the column or row is missing.
QVariant PacketValue(const platform::TDataPacket& packet, int row, const QString& column);

// The message of the platform::Exception that f raises, or "<no error>".
QString ErrorOf(const std::function<void()>& f);

}  // namespace testsupport
