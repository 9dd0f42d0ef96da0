#include "tests/support/HostDbFixture.h"

#include "host/data/HostDatabase.h"
#include "host/data/HostDatabaseScript.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <mutex>

namespace testsupport {

namespace {

struct TTemplates {
  QTemporaryDir dir;
  QString paths[2];
};

TTemplates& Templates() {
  static TTemplates t;
  return t;
}

std::mutex gTemplateMutex;

}  // namespace

QString THostDbFixture::TemplatePath(bool withDemoData) {
  std::lock_guard<std::mutex> lock(gTemplateMutex);
  TTemplates& t = Templates();
  QString& path = t.paths[withDemoData ? 1 : 0];
  if (path.isEmpty()) {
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
  if (!QFile::copy(TemplatePath(withDemoData), fPath))
    throw platform::Exception(QStringLiteral("Cannot copy the host database template to \"%1\"").arg(fPath));
  QFile::setPermissions(fPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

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
  for (const QString& s : statements) Exec(s);
}

void THostDbFixture::Exec(const QStringList& statements) {
  for (const QString& s : statements) Exec(s);
}

void THostDbFixture::ExecScript(const QString& script) { Exec(hostdata::SplitSqlScript(script)); }

platform::TDataPacket THostDbFixture::Select(const QString& sql) {
  platform::TDataPacket packet;
  Server().GetRecords(QStringLiteral("dspQuery"), sql, packet);
  return packet;
}

QVariant PacketValue(const platform::TDataPacket& packet, int row, const QString& column) {
  if (row < 0 || row >= packet.Rows.size())
    throw platform::Exception(QStringLiteral("No row %1 (the packet has %2)").arg(row).arg(packet.Rows.size()));
  for (int i = 0; i < packet.Fields.size(); ++i)
    if (packet.Fields[i].Name.compare(column, Qt::CaseInsensitive) == 0) return packet.Rows[row][i];
  throw platform::Exception(QStringLiteral("No column \"%1\" in the packet").arg(column));
}

}  // namespace testsupport
