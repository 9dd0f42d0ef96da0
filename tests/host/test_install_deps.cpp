// scripts/install-deps.sh run by a user other than root with packages missing:
// without sudo it names the missing packages and the commands to run as root,
// fails with status 1 and installs nothing; with sudo it installs them through
// sudo as before. Only the missing packages are named either way.
//
// The script runs from a tree of the test's own whose bin/ is its whole PATH:
// the real bash, id and grep, a dpkg-query that reports every package but
// xauth as not installed, and an apt-get (and, in one case, a sudo) that only
// write down their arguments. A test run by root runs the script as nobody.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// rwxr-xr-x, and rwxrwxrwx for the folder the fake tools write in.
const QFile::Permissions kReadRun = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
const QFile::Permissions kAll = kReadRun | QFile::WriteGroup | QFile::WriteOther;

bool WriteProgram(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return false;
  file.close();
  return file.setPermissions(kReadRun);
}

// What a fake tool wrote down, one line a call; empty when it was not called.
QString Calls(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(InstallDeps, AUserOtherThanRootInstallsThroughSudoOrIsToldWhatToRunAsRoot) {
  // Root runs the script as nobody; any other user runs it as itself.
  const bool root = ::geteuid() == 0;
  const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
  if (root && setpriv.isEmpty()) GTEST_SKIP() << "run as root and no setpriv to run the script as nobody";

  const struct {
    const char* name;
    bool sudo;  // a sudo on the PATH
    int exitCode;
  } cases[] = {
      {"without sudo", false, 1},
      {"with sudo", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    const QString bin = tree.filePath(QStringLiteral("bin"));
    const QString calls = tree.filePath(QStringLiteral("calls"));
    const QString script = tree.filePath(QStringLiteral("scripts/install-deps.sh"));
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(calls) && QDir().mkpath(tree.filePath(QStringLiteral("scripts"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DPU_SOURCE_DIR "/scripts/install-deps.sh"), script));
    for (const char* tool : {"bash", "id", "grep"}) {
      const QString real = QStandardPaths::findExecutable(QString::fromLatin1(tool));
      ASSERT_FALSE(real.isEmpty()) << tool;
      ASSERT_TRUE(QFile::link(real, bin + QLatin1Char('/') + QLatin1String(tool))) << tool;
    }
    const QByteArray record = "#!/bin/sh\necho \"$*\" >>\"" + calls.toUtf8() + "/${0##*/}\"\n";
    ASSERT_TRUE(WriteProgram(bin + QStringLiteral("/dpkg-query"),
                             "#!/bin/sh\n[ \"$3\" = xauth ] && printf 'install ok installed' && exit 0\nexit 1\n"));
    ASSERT_TRUE(WriteProgram(bin + QStringLiteral("/apt-get"), record));
    if (c.sudo) {
      ASSERT_TRUE(WriteProgram(bin + QStringLiteral("/sudo"), record));
    }
    // The user nobody reads and runs the tree and writes down the calls.
    ASSERT_TRUE(QFile::setPermissions(tree.path(), kReadRun) && QFile::setPermissions(calls, kAll));

    QProcess run;
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), bin);
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(tree.path());
    if (root) {
      run.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups"), script});
    } else {
      run.start(script, {});
    }
    ASSERT_TRUE(run.waitForFinished(30000)) << run.errorString().toStdString();
    const QString message = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), c.exitCode) << message.toStdString();

    // The packages to install: in the message without sudo, in sudo's
    // arguments with it. apt-get itself is never run.
    const QString sudoCalls = Calls(calls + QStringLiteral("/sudo"));
    const QString listing = c.sudo ? sudoCalls : message;
    EXPECT_TRUE(listing.contains(QStringLiteral("apt-get install"))) << listing.toStdString();
    for (const char* package : {"cmake", "qt6-base-dev", "firebird3.0-server", "libgtest-dev"})
      EXPECT_TRUE(listing.contains(QLatin1Char(' ') + QLatin1String(package) + QLatin1Char(' '))) << package;
    EXPECT_FALSE(listing.contains(QStringLiteral("xauth"))) << "installed, yet named";
    EXPECT_EQ(message.contains(QStringLiteral("install-deps.sh as root")), !c.sudo) << message.toStdString();
    EXPECT_EQ(sudoCalls.contains(QStringLiteral("apt-get update")), c.sudo) << sudoCalls.toStdString();
    EXPECT_EQ(Calls(calls + QStringLiteral("/apt-get")).toStdString(), "");
  }
}

}  // namespace
