// scripts/start-host.sh without a display runs the host on a virtual X server
// of its own. Ctrl+C (SIGINT to the terminal's foreground process group) and
// SIGTERM to the script end the host as its "Выход" does: the script ends with
// status 0 and leaves no X server running. A run that takes pictures ends by
// itself, and its message does not offer Ctrl+C.
//
// The script runs in a tree of the test's own (scripts/, build/dev/bin with a
// copy of the host program and the plug-in), as a process group leader like a
// command started from a terminal.

#include "HostProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

using hosttest::WaitUntil;

enum class TEnd { CtrlC, Sigterm, ByItself };

// The start script and the host program in tree, as in the project; the
// script's path, empty when they could not be copied.
QString ScriptTree(const QTemporaryDir& tree) {
  const QString script = tree.filePath(QStringLiteral("scripts/start-host.sh"));
  if (!QDir().mkpath(tree.filePath(QStringLiteral("scripts"))) ||
      !QFile::copy(QStringLiteral(DPU_SOURCE_DIR "/scripts/start-host.sh"), script) ||
      !hosttest::CopyHostProgram(tree.filePath(QStringLiteral("build/dev/bin"))))
    return {};
  return script;
}

TEST(StartScript, WithoutADisplayEndsWithStatusZeroAndLeavesNoXServer) {
  QTemporaryDir tree;
  const QString script = ScriptTree(tree);
  ASSERT_FALSE(script.isEmpty());
  const QString dataDb = tree.filePath(QStringLiteral("build/dev/demo/dpu/data.db"));
  const QString shot = tree.filePath(QStringLiteral("host.png"));

  const struct {
    const char* name;
    TEnd end;
    QStringList args;
  } cases[] = {
      {"Ctrl+C", TEnd::CtrlC, {}},
      {"SIGTERM to the script", TEnd::Sigterm, {}},
      {"Ctrl+C with the export dialog open", TEnd::CtrlC, {QStringLiteral("--run-command"), QStringLiteral("DPUExport")}},
      {"pictures", TEnd::ByItself, {QStringLiteral("--screenshot"), shot}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QProcess run;
    run.setProcessEnvironment(hosttest::EnvironmentWithout({"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"}));
    run.setChildProcessModifier([] { ::setsid(); });
    run.start(script, c.args);
    ASSERT_TRUE(run.waitForStarted(10000));
    const qint64 pid = run.processId();

    // The X server and the host run under the script; the host has made its
    // demo data (the first case) or found them, so it reads its end signals.
    qint64 xServer = 0, host = 0;
    const bool started = WaitUntil(
        [&] {
          const QMap<qint64, QString> children = hosttest::ChildProcesses(pid);
          for (auto it = children.begin(); it != children.end(); ++it) {
            if (it.value() == QLatin1String("Xvfb")) xServer = it.key();
            if (it.value() == QLatin1String("dpuhost")) host = it.key();
          }
          return (xServer && host && QFileInfo::exists(dataDb)) || run.state() != QProcess::Running;
        },
        60);
    ASSERT_TRUE(started) << "no host under the script after 60 s";
    EXPECT_NE(xServer, 0);
    EXPECT_NE(host, 0);
    if (c.end != TEnd::ByItself) {
      ASSERT_EQ(run.state(), QProcess::Running) << run.readAllStandardError().toStdString();
      // The window (and the dialog) had time to open.
      QThread::msleep(1500);
      if (c.end == TEnd::CtrlC) ASSERT_EQ(::kill(-pid_t(pid), SIGINT), 0);
      else ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    }
    const bool ended = run.waitForFinished(60000);
    if (!ended) {
      ::kill(-pid_t(pid), SIGKILL);
      run.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "still running 60 s later";
    const QString message = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << message.toStdString();
    const bool xServerLeft = hosttest::Running(xServer, QStringLiteral("Xvfb"));
    EXPECT_FALSE(xServerLeft) << "the X server is left running";
    if (xServerLeft) ::kill(pid_t(xServer), SIGTERM);
    EXPECT_FALSE(hosttest::Running(host, QStringLiteral("dpuhost")));
    EXPECT_EQ(message.contains(QStringLiteral("Ctrl+C ends it")), c.end != TEnd::ByItself) << message.toStdString();
    if (c.end == TEnd::ByItself) {
      EXPECT_GT(QFileInfo(shot).size(), 0);
    }
  }
}

// Without a display, --help is the host's usage with no X server started, and
// a picture the host cannot save ends the script with the host's status 1.
TEST(StartScript, PassesOnTheUsageAndTheHostsFailure) {
  QTemporaryDir tree;
  const QString script = ScriptTree(tree);
  ASSERT_FALSE(script.isEmpty());
  const QString missing = tree.filePath(QStringLiteral("missing/host.png"));
  const struct {
    const char* name;
    QStringList args;
    int status;
    QString out;  // how standard output starts
    QString err;  // what standard error holds
  } cases[] = {
      {"help", {QStringLiteral("--help")}, 0, QStringLiteral("Использование: dpuhost"), {}},
      {"a picture into a missing folder", {QStringLiteral("--screenshot"), missing}, 1, {},
       QStringLiteral("dpuhost: Не удалось сохранить снимок окна в \"%1\": ").arg(missing)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QProcess run;
    run.setProcessEnvironment(hosttest::EnvironmentWithout({"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"}));
    run.start(script, c.args);
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), c.status) << err.toStdString();
    EXPECT_TRUE(out.startsWith(c.out)) << out.toStdString();
    if (c.err.isEmpty()) {
      EXPECT_EQ(err, QString()) << "no notice of a virtual X server";
    } else {
      EXPECT_TRUE(err.contains(c.err)) << err.toStdString();
    }
  }
  EXPECT_FALSE(QFileInfo::exists(missing));
}

}  // namespace
