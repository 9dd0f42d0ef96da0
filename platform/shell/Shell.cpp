#include "platform/shell/Shell.h"

#include "platform/shell/WinePrefix.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>

namespace platform {

bool FileExists(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(NativePath(path));
  return info.exists() && !info.isDir();
}

QString LocalAppDataFolder() {
  const QString users = WinePrefixPath() + QStringLiteral("/drive_c/users");
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = QFileInfo(QDir::homePath()).fileName();
  const QString candidates[] = {
      users + '/' + user + QStringLiteral("/AppData/Local"),
      users + '/' + user + QStringLiteral("/Local Settings/Application Data"),
  };
  for (const QString& c : candidates)
    if (QFileInfo(c).isDir()) return c;
  return QString();
}

QString BrowseForFolder(QWidget* owner, const QString& title) {
  QString dir = QFileDialog::getExistingDirectory(owner, title, QString(),
                                                  QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
  if (dir.isEmpty()) return QString();
  dir = QDir::toNativeSeparators(QDir::cleanPath(dir));
  return dir;
}

bool OpenProgramFile(const QString& file, const QString& workingDir) {
  const QString native = NativePath(file);
  const QString dir = NativePath(workingDir);
  const QString suffix = QFileInfo(native).suffix().toLower();
  if (suffix == QStringLiteral("exe")) return QProcess::startDetached(QStringLiteral("wine"), {native}, dir);
  if (suffix == QStringLiteral("bat"))
    return QProcess::startDetached(QStringLiteral("wine"), {QStringLiteral("cmd"), QStringLiteral("/c"), native}, dir);
  return QProcess::startDetached(native, {}, dir);
}

}  // namespace platform
