#pragma once
// A Firebird server of the test's own, for the host server's "host/port:path"
// form.
//
//   testsupport::TFbServerFixture server;       // started, or throws
//   const QString db = server.CopyIn(testsupport::THostDbFixture::TemplatePath(true));
//   platform::THostServer host(server.Address(db));
//   host.SetPassword(server.Password());
//   ...
//   server.Stop();                                // also done by the destructor
//
// The server is Debian's SuperServer binary (firebird3.0-server), started as a
// child process with a private configuration in a temporary folder: it
// listens on 127.0.0.1 only, on a free port of its own (never 3050), checks
// logins against a security database made for it with a fresh SYSDBA password,
// opens databases inside its folder only, and keeps its lock files there. The
// system's Firebird service and its configuration are not used. The server
// binary and isql can be named by DPU_FIREBIRD_SERVER and DPU_FIREBIRD_ISQL.
//
// Errors (a missing binary, a server that does not come up) raise
// platform::Exception with the reason and the server's output.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TFbServerFixture {
 public:
  TFbServerFixture();
  ~TFbServerFixture();
  TFbServerFixture(const TFbServerFixture&) = delete;
  TFbServerFixture& operator=(const TFbServerFixture&) = delete;

  int Port() const { return fPort; }
  QString UserName() const { return QStringLiteral("SYSDBA"); }
  QString Password() const { return fPassword; }
  // The server's folder: the only place it opens databases from.
  QString Folder() const { return fDir.path(); }
  // "127.0.0.1/<port>:<path>".
  QString Address(const QString& path) const;
  // Copies a database file into the server's folder and returns the copy's path.
  QString CopyIn(const QString& file, const QString& name = QStringLiteral("host.fdb")) const;

  bool Running() const { return fProcess.state() != QProcess::NotRunning; }
  // Stops the server (SIGKILL); no-op when stopped.
  void Stop();

  // A loopback port that nothing listens on at the moment of the call.
  static int FreePort();

 private:
  void WriteConfig();
  void CreateSecurityDatabase();
  void Start();
  bool LoginWorks() const;
  QProcessEnvironment Environment() const;

  QTemporaryDir fDir;
  QString fRoot;
  int fPort = 0;
  QString fPassword;
  QProcess fProcess;
};

}  // namespace testsupport
