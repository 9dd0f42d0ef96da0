#include "platform/shell/Shell.h"
#include "platform/shell/WinePrefix.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {
struct PrefixGuard {
  QByteArray old = qgetenv("WINEPREFIX");
  explicit PrefixGuard(const QString& p) { qputenv("WINEPREFIX", p.toUtf8()); }
  ~PrefixGuard() { old.isEmpty() ? qunsetenv("WINEPREFIX") : qputenv("WINEPREFIX", old); }
};
void Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
}
}  // namespace

TEST(Shell, MapsWindowsAndNativePaths) {
  QTemporaryDir dir;
  PrefixGuard g(dir.path());
  QDir().mkpath(dir.filePath("drive_c"));
  QDir().mkpath(dir.filePath("dosdevices"));
  QFile::link(dir.filePath("drive_c"), dir.filePath("dosdevices/c:"));
  struct Case {
    QString in, out;
  } cases[] = {
      {"C:\\Program Files\\vvod\\data\\\\data.db", dir.path() + "/dosdevices/c:/Program Files/vvod/data/data.db"},
      {"c:\\", dir.path() + "/dosdevices/c:/"},
      {"/home/u/dpu\\data.db", "/home/u/dpu/data.db"},
      {"/home/u/dpu/\\data.db", "/home/u/dpu/data.db"},
      {"relative\\x", "relative/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(NativePath(c.in), c.out) << c.in.toStdString();
}

TEST(Shell, FileExistsCountsFilesNotFolders) {
  QTemporaryDir dir;
  PrefixGuard g(dir.path());
  Touch(dir.filePath("drive_c/vvod/data/data.db"));
  QDir().mkpath(dir.filePath("drive_c/vvod/folder.db"));
  EXPECT_TRUE(FileExists("C:\\vvod\\data\\data.db"));
  EXPECT_TRUE(FileExists(dir.filePath("drive_c/vvod/data") + "\\data.db"));
  EXPECT_FALSE(FileExists("C:\\vvod\\folder.db"));
  EXPECT_FALSE(FileExists("C:\\vvod\\none.db"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("\\data.db"));
}

TEST(Shell, LocalAppDataOfThePrefix) {
  QTemporaryDir dir;
  PrefixGuard g(dir.path());
  EXPECT_EQ(LocalAppDataFolder(), "");
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = QFileInfo(QDir::homePath()).fileName();
  QDir().mkpath(dir.filePath("drive_c/users/" + user + "/AppData/Local"));
  EXPECT_EQ(LocalAppDataFolder(), dir.filePath("drive_c/users/" + user + "/AppData/Local"));
}
