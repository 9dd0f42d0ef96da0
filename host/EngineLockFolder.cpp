#include "host/EngineLockFolder.h"

#include "platform/hostserver/HostServer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace host {

namespace {
const char* const kLockVariable = "FIREBIRD_LOCK";
}  // namespace

QString EngineLockFolderFor(const QString& hostDb) {
  if (hostDb.trimmed().isEmpty() || platform::THostServer::IsServerAddress(hostDb)) return {};
  return QDir(QFileInfo(hostDb).absolutePath()).filePath(QStringLiteral("firebird-lock"));
}

QString UseEngineLockFolder(const QString& hostDb) {
  if (qEnvironmentVariableIsSet(kLockVariable)) return qEnvironmentVariable(kLockVariable);
  const QString folder = EngineLockFolderFor(hostDb);
  if (folder.isEmpty()) return {};
  // On a first start the data folder is not there yet: it is made here, a
  // moment before the host would make it.
  QDir().mkpath(QFileInfo(folder).path());
  // Set also when it cannot be made: the engine then refuses the database
  // with its reason, where falling back on the engine's default folder would
  // let this host work outside the locks of the hosts that use this one.
  const QByteArray path = QFile::encodeName(folder);
  ::mkdir(path.constData(), 0770);
  qputenv(kLockVariable, path);
  return folder;
}

}  // namespace host
