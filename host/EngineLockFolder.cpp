#include "host/EngineLockFolder.h"

#include "platform/hostserver/HostServer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

QString UserName(uid_t uid) {
  if (const passwd* entry = ::getpwuid(uid)) return QString::fromLocal8Bit(entry->pw_name);
  return QString::number(uid);
}

// True when this user may write path: make and remove entries of a folder,
// read and write a file.
bool Writable(const QString& path, bool folder) {
  return ::access(QFile::encodeName(path).constData(), folder ? (W_OK | X_OK) : (R_OK | W_OK)) == 0;
}

// The nearest folder of path (itself included) that exists.
QString ExistingFolderOf(QString path) {
  while (!QFileInfo(path).isDir()) {
    const QString up = QFileInfo(path).path();
    if (up == path) break;
    path = up;
  }
  return path;
}

// path when it exists, else the nearest folder of it that does.
QString ExistingOrFolderOf(const QString& path) {
  return QFileInfo::exists(path) ? path : ExistingFolderOf(path);
}

// The owner of path, or of the nearest folder of it that exists; -1 when
// none can be read.
qint64 OwnerOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(ExistingOrFolderOf(path)).constData(), &info) != 0) return -1;
  return info.st_uid;
}

// What is to be made where path stands: the folder of a new demo, the
// engine's files of one that is there, or its files in the lock folder that
// FIREBIRD_LOCK names.
enum class TMaking { Demo, LockFiles, LockFilesWhereTheUserSaid };

QString Refusal(const QString& what, const QString& path, const QString& hostDb, TMaking making) {
  const qint64 me = ::geteuid();
  const qint64 owner = OwnerOf(path);
  const qint64 demoOwner = QFileInfo::exists(hostDb) ? OwnerOf(hostDb) : -1;
  QString text = QStringLiteral("Пользователь %1 не может писать в %2 \"%3\"").arg(UserName(uid_t(me)), what, path);
  if (owner >= 0 && owner != me) text += QStringLiteral(" (владелец — пользователь %1)").arg(UserName(uid_t(owner)));
  text += QStringLiteral(", и база данных хоста \"%1\" не откроется. ").arg(hostDb);
  if (making == TMaking::LockFilesWhereTheUserSaid) {
    text += QStringLiteral("Папку блокировок задаёт переменная FIREBIRD_LOCK: задайте в ней папку, в которую "
                           "можете писать, или уберите её (тогда блокировки лежат рядом с базой данных хоста).");
  } else if (making == TMaking::Demo) {
    text += QStringLiteral("Выберите для данных папку, в которую можете писать: --data ПАПКА (первый запуск "
                           "сделает их там).");
  } else if (demoOwner >= 0 && demoOwner != me) {
    text += QStringLiteral("Эти данные принадлежат пользователю %1, который их сделал: запустите хост на своих "
                           "данных, --data ПАПКА (первый запуск сделает их там).")
                .arg(UserName(uid_t(demoOwner)));
  } else if (owner >= 0 && owner != me) {
    text += QStringLiteral("Его сделал хост пользователя %1 на ваших данных: закройте тот хост, если он ещё "
                           "работает, удалите \"%2\" и запустите хост снова.")
                .arg(UserName(uid_t(owner)), path);
  } else {
    text += QStringLiteral("Верните себе право на запись или запустите хост на других данных, --data ПАПКА "
                           "(первый запуск сделает их там).");
  }
  return text;
}

}  // namespace

QString HostDatabaseAccessProblem(const QString& hostDb, const QString& lockFolder) {
  const QString hostsFolder = EngineLockFolderFor(hostDb);
  if (hostsFolder.isEmpty()) return {};  // a server keeps the locks
  const QString database = QFileInfo(hostDb).absoluteFilePath();
  const bool demoThere = QFileInfo::exists(database);
  if (!lockFolder.isEmpty()) {
    const TMaking lockFiles = lockFolder == hostsFolder ? TMaking::LockFiles : TMaking::LockFilesWhereTheUserSaid;
    if (QFileInfo(lockFolder).isDir()) {
      if (!Writable(lockFolder, true)) return Refusal(QStringLiteral("папку блокировок"), lockFolder, database, lockFiles);
      // The engine opens each of its lock files for writing; a file another
      // user's engine made is that user's.
      const QDir folder(lockFolder);
      for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString file = folder.filePath(name);
        if (!Writable(file, false)) return Refusal(QStringLiteral("файл блокировок"), file, database, lockFiles);
      }
    } else {
      // Not made yet: this user must be able to make it.
      const TMaking making = lockFiles == TMaking::LockFiles && !demoThere ? TMaking::Demo : lockFiles;
      const QString parent = ExistingFolderOf(lockFolder);
      if (!Writable(parent, true)) return Refusal(QStringLiteral("папку"), parent, database, making);
    }
  }
  if (demoThere) {
    if (!Writable(database, false)) return Refusal(QStringLiteral("файл базы данных хоста"), database, database, TMaking::LockFiles);
  } else {
    const QString parent = ExistingFolderOf(database);
    if (!Writable(parent, true)) return Refusal(QStringLiteral("папку"), parent, database, TMaking::Demo);
  }
  return {};
}

}  // namespace host
