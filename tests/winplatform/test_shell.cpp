/*
 * Tests the shell helpers against a throwaway Wine prefix chosen through WINEPREFIX. The cases
 * cover Windows-to-native path mapping, FileExists, LocalAppDataFolder, and OpenProgramFile, which
 * starts mask_probe to inspect the signal mask of the started program.
 */
#include "platform/shell/Shell.h"
#include "platform/shell/WinePrefix.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <pthread.h>
#include <gtest/gtest.h>

using namespace platform;

namespace {
struct PrefixGuard {
  // Initialised before the constructor body runs, so it holds the value from before the override.
  // An empty old value is treated as unset and removed on restore.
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
  // The dosdevices/c: link mirrors a Wine prefix. The expected paths go through dosdevices/c:
  // rather than resolving to drive_c.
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
  // Empty while the user's AppData/Local folder does not exist in the prefix.
  EXPECT_EQ(LocalAppDataFolder(), "");
  QString user = qEnvironmentVariable("USER");
  // Falls back to the home folder's name when USER is unset.
  if (user.isEmpty()) user = QFileInfo(QDir::homePath()).fileName();
  QDir().mkpath(dir.filePath("drive_c/users/" + user + "/AppData/Local"));
  EXPECT_EQ(LocalAppDataFolder(), dir.filePath("drive_c/users/" + user + "/AppData/Local"));
}

// A host that reads its signals through a descriptor keeps them blocked; the
// program it starts must not inherit that, or it could not be stopped.
TEST(Shell, StartedProgramHasNoSignalBlocked) {
  QTemporaryDir dir;
  const QString out = dir.filePath("mask.txt");

  sigset_t blocked, old;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGINT);
  // SIGTERM and SIGINT are blocked only around the start and restored at once, so the test thread
  // itself is not left blocked.
  pthread_sigmask(SIG_BLOCK, &blocked, &old);
  const bool started = OpenProgramFile(QStringLiteral(DPU_OUTPUT_DIR "/mask_probe"), dir.path());
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ASSERT_TRUE(started);

  QFile mask(out);
  // Waits up to 500 × 10 ms = 5 s. mask_probe renames its output into place, so an existing file
  // is already complete.
  for (int i = 0; i < 500 && !mask.exists(); ++i) QThread::msleep(10);
  ASSERT_TRUE(mask.open(QIODevice::ReadOnly)) << "the started program wrote nothing";
  // An all-zero SigBlk mask means the started program has no signal blocked.
  EXPECT_EQ(QString::fromUtf8(mask.readAll()).simplified().toStdString(), "SigBlk: 0000000000000000");
}

TEST(Shell, ProgramThatCannotStartIsReported) {
  QTemporaryDir dir;
  EXPECT_FALSE(OpenProgramFile(dir.filePath("missing-program"), dir.path()));
  // The program exists but the working folder does not; this start is also expected to be reported
  // as failed.
  EXPECT_FALSE(OpenProgramFile(QStringLiteral(DPU_OUTPUT_DIR "/mask_probe"), dir.filePath("no-such-folder")));
}
