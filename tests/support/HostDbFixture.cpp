/*
 * Hands each test its own copy of a host database built from the SQL scripts. TemplatePath builds
 * at most one template per kind (bare schema or demo data) per process, under a mutex. It first
 * tries a file in the build tree shared by all test processes and named after a hash of the
 * scripts, and falls back to a folder private to the process. Each fixture copies that template
 * into its own temporary folder and creates its THostServer on the first Server() call. Exec and
 * Select both go through that server.
 */
#include "tests/support/HostDbFixture.h"

#include "host/data/HostDatabase.h"
#include "host/data/HostDatabaseScript.h"
#include "platform/core/Exceptions.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <mutex>

namespace testsupport {

namespace {

// Per-process cache: paths[0] is the bare-schema template and paths[1] the demo one. An empty
// entry means not built yet. dir holds the fallback templates.
struct TTemplates {
  QTemporaryDir dir;
  QString paths[2];
};

// Function-local static, so it is built on first use and destroyed at process exit; QTemporaryDir
// then removes the fallback templates.
TTemplates& Templates() {
  static TTemplates t;
  return t;
}

// Serialises TemplatePath so that two threads asking at once build a template only once.
std::mutex gTemplateMutex;

}  // namespace

namespace {

// A key of the scripts' names and contents: a changed script makes a new
// template.
QString ScriptsKey(bool withDemoData) {
  // The file name is hashed as well as the contents, so renaming a script alone gives a new key.
  // Script order also changes the key.
  QCryptographicHash hash(QCryptographicHash::Sha1);
  QStringList scripts = hostdata::HostSchemaScripts();
  if (withDemoData) scripts << hostdata::HostDemoScripts();
  for (const QString& path : scripts) {
    QFile f(path);
    // An unreadable script aborts instead of yielding a key that silently leaves it out.
    if (!f.open(QIODevice::ReadOnly)) throw platform::Exception(QStringLiteral("Cannot read \"%1\"").arg(path));
    hash.addData(QFileInfo(path).fileName().toUtf8());
    hash.addData(f.readAll());
  }
  // Keeps 16 hex digits (8 bytes of the digest) so the template file name stays short.
  return QString::fromLatin1(hash.result().toHex().left(16));
}

// Templates are kept in the build tree and shared by the test processes
// (CTest runs every test case in a process of its own). A template is built
// under a temporary name and renamed into place, so a process never copies a
// half-built file.
QString SharedTemplate(bool withDemoData) {
  const QString dir = QStringLiteral(DPU_BINARY_DIR) + QStringLiteral("/test-hostdb");
  // An empty result tells TemplatePath to build a private template instead.
  if (!QDir().mkpath(dir)) return QString();
  const QString name = QStringLiteral("host-%1-%2.fdb")
                           .arg(withDemoData ? QStringLiteral("demo") : QStringLiteral("empty"), ScriptsKey(withDemoData));
  const QString path = QDir(dir).filePath(name);
  // A file under the final name is always complete, because it only ever appears there by rename.
  if (QFileInfo(path).isFile()) return path;
  // The process id in the name keeps two processes that build at the same time from writing the
  // same file.
  const QString building =
      QDir(dir).filePath(QStringLiteral("building-%1-%2").arg(QCoreApplication::applicationPid()).arg(name));
  // Removes a leftover from an earlier run that had the same pid.
  QFile::remove(building);
  hostdata::CreateHostDatabase(building, withDemoData);
  // QFile::rename does not overwrite. If it fails because another process's template is already in
  // place, this copy is dropped and theirs is used.
  if (!QFile::rename(building, path)) QFile::remove(building);  // another process was first
  return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

QString THostDbFixture::TemplatePath(bool withDemoData) {
  std::lock_guard<std::mutex> lock(gTemplateMutex);
  TTemplates& t = Templates();
  QString& path = t.paths[withDemoData ? 1 : 0];
  // Cached for the process: once set, the path is never rebuilt.
  if (path.isEmpty()) path = SharedTemplate(withDemoData);
  if (path.isEmpty()) {
    // No writable build tree: a template for this process alone.
    if (!t.dir.isValid()) throw platform::Exception(QStringLiteral("Cannot make a temporary folder"));
    const QString file =
        QDir(t.dir.path()).filePath(withDemoData ? QStringLiteral("host-demo.fdb") : QStringLiteral("host-empty.fdb"));
    hostdata::CreateHostDatabase(file, withDemoData);
    path = file;
  }
  return path;
}

THostDbFixture::THostDbFixture(bool withDemoData) {
  if (!fDir.isValid()) throw platform::Exception(QStringLiteral("Cannot make a temporary folder"));
  fPath = QDir(fDir.path()).filePath(QStringLiteral("host.fdb"));
  // fPath lies in a fresh folder, so QFile::copy (which refuses an existing target) finds no file
  // in the way.
  if (!QFile::copy(TemplatePath(withDemoData), fPath))
    throw platform::Exception(QStringLiteral("Cannot copy the host database template to \"%1\"").arg(fPath));
  // QFile::copy keeps the source's permissions, so owner write access is set explicitly.
  QFile::setPermissions(fPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

// fServer is declared after fDir and so is destroyed before the folder is removed. Close errors
// are swallowed because a destructor must not throw.
THostDbFixture::~THostDbFixture() {
  if (fServer) {
    try {
      fServer->Close();
    } catch (...) {
    }
  }
}

platform::THostServer& THostDbFixture::Server() {
  if (!fServer) fServer = platform::TIntfPtr<platform::THostServer>(new platform::THostServer(fPath));
  return *fServer;
}

platform::TIntfPtr<platform::IAppServer> THostDbFixture::AppServer() {
  // Called only to make sure fServer exists. The returned pointer shares the same server object.
  Server();
  return platform::TIntfPtr<platform::IAppServer>(fServer);
}

void THostDbFixture::Exec(const QString& sql) {
  try {
    Server().ExecSQL(sql);
  } catch (const platform::Exception& e) {
    throw platform::Exception(QStringLiteral("The statement failed:\n%1\n%2").arg(sql, e.Message()));
  }
}

void THostDbFixture::Exec(std::initializer_list<QString> statements) {
  // Runs the statements in order and stops at the first failure with its wrapped exception.
  // Statements already run stay committed.
  for (const QString& s : statements) Exec(s);
}

void THostDbFixture::Exec(const QStringList& statements) {
  for (const QString& s : statements) Exec(s);
}

void THostDbFixture::ExecScript(const QString& script) { Exec(hostdata::SplitSqlScript(script)); }

platform::TDataPacket THostDbFixture::Select(const QString& sql) {
  platform::TDataPacket packet;
  // Goes through GetRecords, so each Select adds to the server's query count.
  Server().GetRecords(QStringLiteral("dspQuery"), sql, packet);
  return packet;
}

QVariant PacketValue(const platform::TDataPacket& packet, int row, const QString& column) {
  if (row < 0 || row >= packet.Rows.size())
    throw platform::Exception(QStringLiteral("No row %1 (the packet has %2)").arg(row).arg(packet.Rows.size()));
  // Column names are compared case-insensitively. If two columns share a name, the first one wins.
  for (int i = 0; i < packet.Fields.size(); ++i)
    if (packet.Fields[i].Name.compare(column, Qt::CaseInsensitive) == 0) return packet.Rows[row][i];
  throw platform::Exception(QStringLiteral("No column \"%1\" in the packet").arg(column));
}

// Only platform::Exception is caught; any other exception propagates to the test.
QString ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<no error>");
}

}  // namespace testsupport
