// The host program's embedded engine keeps its locks in "firebird-lock" beside
// the host database, or in the folder FIREBIRD_LOCK names when the user set
// it; whichever the folders, a second host on the same demo is refused with
// the host's message and the first goes on undisturbed.

#include "HostProcess.h"
#include "host/EngineLockFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

using hosttest::WaitUntil;

TEST(EngineLockFolder, BesideTheHostDatabaseFileAndNoneForAServer) {
  const struct {
    QString hostDb;
    QString folder;
  } cases[] = {
      {QStringLiteral("/data/demo/host.fdb"), QStringLiteral("/data/demo/firebird-lock")},
      {QStringLiteral("demo/host.fdb"), QDir::current().filePath(QStringLiteral("demo/firebird-lock"))},
      {QStringLiteral("localhost:/data/host.fdb"), QString()},
      {QStringLiteral("db.example/3051:/data/host.fdb"), QString()},
      {QString(), QString()},
  };
  for (const auto& c : cases) EXPECT_EQ(host::EngineLockFolderFor(c.hostDb), c.folder) << c.hostDb.toStdString();
}

// The engine's lock table of an open database in folder.
bool HoldsALockTable(const QString& folder) {
  return !QDir(folder).entryList({QStringLiteral("fb_lock_*")}, QDir::Files).isEmpty();
}

TEST(HostProgram, ASecondHostOnTheDemoIsRefusedWhateverTheLockFolders) {
  QTemporaryDir dir;
  ASSERT_TRUE(hosttest::CopyHostProgram(dir.path()));
  const QString program = dir.filePath(QStringLiteral("dpuhost"));
  const QString data = dir.filePath(QStringLiteral("demo"));
  const QString besideTheDemo = dir.filePath(QStringLiteral("demo/firebird-lock"));
  const QString usersFolder = dir.filePath(QStringLiteral("users-lock"));
  const QString usersOtherFolder = dir.filePath(QStringLiteral("users-other-lock"));
  // The engine's lock folder of each host: set by the user (FIREBIRD_LOCK),
  // or none set (the host's own beside the demo).
  const struct {
    QString first;
    QString second;
  } cases[] = {
      {QString(), QString()},
      {usersFolder, QString()},
      {QString(), usersOtherFolder},
  };
  auto start = [&](QProcess& host, const QString& lockFolder) {
    QProcessEnvironment env = hosttest::EnvironmentWithout({"FIREBIRD_LOCK"});
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!lockFolder.isEmpty()) env.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder);
    host.setProcessEnvironment(env);
    host.start(program, {QStringLiteral("--data"), data, QStringLiteral("--plugins"), dir.path()});
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "first " << (c.first.isEmpty() ? "(host's)" : c.first.toStdString())
                                    << ", second " << (c.second.isEmpty() ? "(host's)" : c.second.toStdString()));
    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    start(first, c.first);
    ASSERT_TRUE(first.waitForStarted(10000));
    // The first host has made the demo (the first case) and holds the host
    // database open: its engine's lock table is in its lock folder.
    const QString firstsFolder = c.first.isEmpty() ? besideTheDemo : c.first;
    ASSERT_TRUE(WaitUntil(
        [&] { return QFileInfo::exists(data + QStringLiteral("/dpu/data.db")) && HoldsALockTable(firstsFolder); }, 60))
        << "no lock table in " << firstsFolder.toStdString();

    QProcess second;
    start(second, c.second);
    ASSERT_TRUE(second.waitForFinished(60000));
    const QString message = QString::fromUtf8(second.readAllStandardError());
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(message.contains(QStringLiteral("dpuhost: База данных хоста \"%1/host.fdb\" уже открыта другим хостом")
                                     .arg(data)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Database already opened"))) << "the engine's text follows";

    EXPECT_EQ(first.state(), QProcess::Running);
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGTERM), 0);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
  }
}

}  // namespace
