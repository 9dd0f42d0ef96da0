#include "tests/support/FbServerFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/hostserver/HostServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

using platform::Exception;

// Debian's Firebird 3 files: the server, isql and the folder with the
// message file and the plug-in list that the private configuration reuses.
constexpr const char* kServerBinary = "/usr/sbin/firebird";
constexpr const char* kIsqlBinary = "/usr/bin/isql-fb";
constexpr const char* kFirebirdRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

QString Tool(const char* variable, const char* fallback) {
  const QString named = qEnvironmentVariable(variable);
  const QString path = named.isEmpty() ? QString::fromLatin1(fallback) : named;
  if (!QFileInfo(path).isExecutable())
    throw Exception(QStringLiteral("The Firebird server tests need \"%1\" (package firebird3.0-server, "
                                   "installed by scripts/install-deps.sh)")
                        .arg(path));
  return path;
}

void WriteFile(const QString& path, const QByteArray& text) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
    throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(path, f.errorString()));
}

// A socket on 127.0.0.1; closed by the destructor.
class TLoopbackSocket {
 public:
  TLoopbackSocket() : fFd(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (fFd < 0) throw Exception(QStringLiteral("Cannot make a socket"));
  }
  ~TLoopbackSocket() { ::close(fFd); }
  static sockaddr_in Address(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  int fFd;
};

bool Accepts(int port) {
  TLoopbackSocket s;
  const sockaddr_in a = TLoopbackSocket::Address(port);
  return ::connect(s.fFd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

}  // namespace

int TFbServerFixture::FreePort() {
  TLoopbackSocket s;
  sockaddr_in a = TLoopbackSocket::Address(0);
  socklen_t size = sizeof a;
  if (::bind(s.fFd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s.fFd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
    throw Exception(QStringLiteral("Cannot find a free loopback port"));
  return ntohs(a.sin_port);
}

TFbServerFixture::TFbServerFixture() {
  if (!fDir.isValid()) throw Exception(QStringLiteral("Cannot make a temporary folder"));
  fRoot = QDir(fDir.path()).filePath(QStringLiteral("root"));
  if (!QDir().mkpath(fRoot) || !QDir().mkpath(QDir(fDir.path()).filePath(QStringLiteral("lock"))))
    throw Exception(QStringLiteral("Cannot make the server's folders in \"%1\"").arg(fDir.path()));
  fPassword = QString::number(QRandomGenerator::system()->generate64(), 36);
  WriteConfig();  // the security database's place, for isql
  CreateSecurityDatabase();
  Start();
}

TFbServerFixture::~TFbServerFixture() { Stop(); }

QString TFbServerFixture::Address(const QString& path) const {
  return QStringLiteral("127.0.0.1/%1:%2").arg(QString::number(fPort), path);
}

QString TFbServerFixture::CopyIn(const QString& file, const QString& name) const {
  const QString target = QDir(fDir.path()).filePath(name);
  QFile::remove(target);
  if (!QFile::copy(file, target))
    throw Exception(QStringLiteral("Cannot copy \"%1\" to \"%2\"").arg(file, target));
  QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
  return target;
}

// The configuration folder the server and isql read through FIREBIRD: its own
// firebird.conf (written for the port) and databases.conf; the message file and
// plug-in list are the system's.
void TFbServerFixture::WriteConfig() {
  const QString folder = fDir.path();
  const QString config = QStringLiteral(
                             "RemoteServicePort = %1\n"
                             "RemoteBindAddress = 127.0.0.1\n"
                             "SecurityDatabase = %2/security3.fdb\n"
                             "DatabaseAccess = Restrict %2\n"
                             "ServerMode = Super\n"
                             "AuthServer = Srp\n"
                             "UserManager = Srp\n")
                             .arg(QString::number(fPort), folder);
  WriteFile(QDir(fRoot).filePath(QStringLiteral("firebird.conf")), config.toUtf8());
  if (QFileInfo::exists(QDir(fRoot).filePath(QStringLiteral("databases.conf")))) return;
  WriteFile(QDir(fRoot).filePath(QStringLiteral("databases.conf")), QByteArray());
  for (const char* name : {"firebird.msg", "plugins.conf"}) {
    const QString source = QDir(QString::fromLatin1(kFirebirdRoot)).filePath(QString::fromLatin1(name));
    if (!QFile::link(source, QDir(fRoot).filePath(QString::fromLatin1(name))))
      throw Exception(QStringLiteral("Cannot link \"%1\" into \"%2\"").arg(source, fRoot));
  }
}

QProcessEnvironment TFbServerFixture::Environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("FIREBIRD"), fRoot);
  env.insert(QStringLiteral("FIREBIRD_LOCK"), QDir(fDir.path()).filePath(QStringLiteral("lock")));
  env.insert(QStringLiteral("FIREBIRD_TMP"), fDir.path());
  env.remove(QStringLiteral("ISC_USER"));
  env.remove(QStringLiteral("ISC_PASSWORD"));
  return env;
}

// The security database, made with the embedded engine of isql under the
// private configuration: one user, SYSDBA, with this fixture's password.
void TFbServerFixture::CreateSecurityDatabase() {
  const QString isql = Tool("DPU_FIREBIRD_ISQL", kIsqlBinary);
  const QString script = QDir(fDir.path()).filePath(QStringLiteral("security.sql"));
  WriteFile(script, QStringLiteral("CREATE DATABASE '%1/security3.fdb';\n"
                                   "CREATE USER SYSDBA PASSWORD '%2' USING PLUGIN Srp;\n"
                                   "COMMIT;\n")
                        .arg(fDir.path(), fPassword)
                        .toUtf8());
  QProcess p;
  p.setProcessEnvironment(Environment());
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                 QStringLiteral("-i"), script});
  const bool finished = p.waitForFinished(60000);
  QFile::remove(script);
  if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    p.kill();
    throw Exception(QStringLiteral("Cannot make the server's security database:\n%1")
                        .arg(QString::fromUtf8(p.readAll())));
  }
}

// Starts the server on a free port. The port may be taken by someone else
// between the choice and the server's bind (the server then keeps running
// without listening, and a connection would reach the other program): the
// server counts as up only once a login with this fixture's password works,
// and up to three ports are tried.
void TFbServerFixture::Start() {
  const QString binary = Tool("DPU_FIREBIRD_SERVER", kServerBinary);
  QString output;
  for (int attempt = 0; attempt < 3; ++attempt) {
    fPort = FreePort();
    WriteConfig();
    fProcess.setProcessEnvironment(Environment());
    fProcess.setProcessChannelMode(QProcess::MergedChannels);
    fProcess.setWorkingDirectory(fDir.path());
    fProcess.start(binary, QStringList());
    if (!fProcess.waitForStarted(10000))
      throw Exception(QStringLiteral("The Firebird server did not start: %1").arg(fProcess.errorString()));
    const QDeadlineTimer deadline(30000);
    while (fProcess.state() != QProcess::NotRunning && !deadline.hasExpired() && !Accepts(fPort))
      QThread::msleep(50);
    if (fProcess.state() != QProcess::NotRunning && Accepts(fPort) && LoginWorks()) return;
    output = QString::fromUtf8(fProcess.readAll());
    Stop();
  }
  throw Exception(QStringLiteral("The Firebird server does not listen on 127.0.0.1:%1:\n%2")
                      .arg(QString::number(fPort), output));
}

bool TFbServerFixture::LoginWorks() const {
  platform::TIntfPtr<platform::THostServer> probe(
      new platform::THostServer(Address(QDir(fDir.path()).filePath(QStringLiteral("security3.fdb")))));
  probe->SetPassword(fPassword);
  probe->SetConnectTimeout(5);
  try {
    probe->Open();
    probe->Close();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

void TFbServerFixture::Stop() {
  if (fProcess.state() == QProcess::NotRunning) return;
  // Killed outright: its files are thrown away with the folder, and a server
  // that dies is also what a client must cope with (SIGTERM often leaves it
  // waiting for seconds).
  fProcess.kill();
  fProcess.waitForFinished(10000);
}

}  // namespace testsupport
