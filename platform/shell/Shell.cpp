#include "platform/shell/Shell.h"

#include "platform/shell/WinePrefix.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStandardPaths>
#include <QTreeView>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

namespace {

constexpr int kDateModifiedColumn = 3;

// The folder browser's list with its dates in the default locale: Qt's own
// file model writes them in the system's, whatever the process's default.
class TLocaleDatesModel : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() == kDateModifiedColumn)
      if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
        return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
    return QIdentityProxyModel::data(index, role);
  }
};

}  // namespace

QString BrowseForFolder(QWidget* owner, const QString& title) {
  QFileDialog dialog(owner, title);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
  auto* dates = new TLocaleDatesModel(&dialog);
  dialog.setProxyModel(dates);
  // The dates whole, once a folder's entries are read.
  auto* files = qobject_cast<QFileSystemModel*>(dates->sourceModel());
  if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView")); list && files)
    QObject::connect(files, &QFileSystemModel::directoryLoaded, list,
                     [list] { list->resizeColumnToContents(kDateModifiedColumn); });
  if (dialog.exec() != QDialog::Accepted) return QString();
  QString dir = dialog.selectedFiles().value(0);
  if (dir.isEmpty()) return QString();
  dir = QDir::toNativeSeparators(QDir::cleanPath(dir));
  return dir;
}

namespace {

// Starts program detached (the intermediate child exits at once, so nothing
// is left to reap), in dir. A host may keep signals blocked for its own
// reading of them: the started program begins with none blocked. False when
// the program cannot be found or started.
bool StartDetached(const QString& program, const QStringList& arguments, const QString& dir) {
  const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
  if (path.isEmpty()) return false;
  // Everything the children need is made before fork: after it only
  // async-signal-safe calls are made.
  std::vector<QByteArray> args{QFile::encodeName(path)};
  for (const QString& a : arguments) args.push_back(QFile::encodeName(a));
  std::vector<char*> argv;
  for (QByteArray& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const QByteArray folder = QFile::encodeName(dir);
  sigset_t none;
  sigemptyset(&none);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      sigprocmask(SIG_SETMASK, &none, nullptr);
      int error = 0;
      if (!folder.isEmpty() && ::chdir(folder.constData()) != 0) error = errno;
      if (error == 0) {
        ::execv(argv[0], argv.data());
        error = errno;
      }
      [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
      ::_exit(127);
    }
    if (grandchild < 0) {
      const int error = errno;
      [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
    }
    ::_exit(0);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n;
  while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  return n == 0;
}

}  // namespace

bool OpenProgramFile(const QString& file, const QString& workingDir) {
  const QString native = NativePath(file);
  const QString dir = NativePath(workingDir);
  const QString suffix = QFileInfo(native).suffix().toLower();
  if (suffix == QStringLiteral("exe")) return StartDetached(QStringLiteral("wine"), {native}, dir);
  if (suffix == QStringLiteral("bat"))
    return StartDetached(QStringLiteral("wine"), {QStringLiteral("cmd"), QStringLiteral("/c"), native}, dir);
  return StartDetached(native, {}, dir);
}

}  // namespace platform
