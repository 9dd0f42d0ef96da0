// The host program as a user first meets it on the command line: the usage,
// a wrong option, no display, a picture that cannot be saved, a folder that
// cannot be made, a plug-in folder or command not found in a run that takes
// pictures, and a demo the user cannot write. Each answer is in Russian
// with its own exit status: 0 done, 1 a failure of the host, 2 a wrong
// command line.

#include "HostProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

namespace {

// The host program copied into a temporary folder that any user may read and
// run; the demo data go into demo/ there.
class HostFrontDoor : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    ASSERT_TRUE(hosttest::CopyHostProgram(fDir.path()));
    ASSERT_TRUE(QFile::setPermissions(fDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                       QFile::ExeOther));
  }

  QString Path(const QString& name) const { return fDir.filePath(name); }
  QString Data() const { return Path(QStringLiteral("demo")); }

  struct TRun {
    int Status = -1;
    QString Out, Err;
  };
  // Runs the program with args; display: on the offscreen platform, else with
  // no display at all. asNobody: as the user nobody (the test runs as root).
  // lockFolder: the engine's lock folder the user sets (FIREBIRD_LOCK).
  TRun Run(const QStringList& args, bool display, bool asNobody = false, const QString& lockFolder = {}) {
    QProcess host;
    QProcessEnvironment env =
        hosttest::EnvironmentWithout({"FIREBIRD_LOCK", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    if (display) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!lockFolder.isEmpty()) env.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder);
    host.setProcessEnvironment(env);
    if (asNobody) {
      host.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
      });
    }
    host.start(Path(QStringLiteral("dpuhost")), args);
    TRun run;
    if (!host.waitForFinished(60000)) {
      host.kill();
      host.waitForFinished(5000);
      ADD_FAILURE() << "still running after 60 s";
      return run;
    }
    run.Status = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    run.Out = QString::fromUtf8(host.readAllStandardOutput());
    run.Err = QString::fromUtf8(host.readAllStandardError());
    return run;
  }

  // The demo made by this test's user, as a first start makes it.
  void MakeDemo() {
    const TRun run = Run({QStringLiteral("--data"), Data(), QStringLiteral("--screenshot"), Path(QStringLiteral("first.png"))}, true);
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    ASSERT_TRUE(QFileInfo(Data() + QStringLiteral("/firebird-lock")).isDir());
  }

  QTemporaryDir fDir;
};

TEST_F(HostFrontDoor, UsageWrongOptionsNoDisplayAndPictures) {
  const QString missing = Path(QStringLiteral("missing/host.png"));
  // A folder where the dialog's picture should go: the main window's is saved,
  // the dialog's cannot be.
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("blocked-dialog.png"))));
  const struct {
    const char* name;
    QStringList args;
    bool display;
    int status;
    QString out;  // how standard output starts
    QString err;  // what standard error holds
  } cases[] = {
      {"help without a display", {QStringLiteral("--help")}, false, 0, QStringLiteral("Использование: dpuhost"), {}},
      {"-h", {QStringLiteral("-h")}, false, 0, QStringLiteral("Использование: dpuhost"), {}},
      {"unknown option", {QStringLiteral("--bogus")}, false, 2, {},
       QStringLiteral("dpuhost: неизвестный параметр --bogus. Справка: dpuhost --help\n")},
      {"option without its value", {QStringLiteral("--plugins"), Path(QString()), QStringLiteral("--data")}, false, 2, {},
       QStringLiteral("dpuhost: у параметра --data нет значения. Справка: dpuhost --help\n")},
      {"no display", {QStringLiteral("--data"), Data()}, false, 1, {},
       QStringLiteral("dpuhost: Хост не может открыть окно: графическая платформа Qt не запустилась")},
      {"picture into a missing folder", {QStringLiteral("--data"), Data(), QStringLiteral("--screenshot"), missing},
       true, 1, {}, QStringLiteral("dpuhost: Не удалось сохранить снимок окна в \"%1\": ").arg(missing)},
      {"the dialog's picture cannot be saved",
       {QStringLiteral("--data"), Data(), QStringLiteral("--plugins"), fDir.path(), QStringLiteral("--run-command"),
        QStringLiteral("DPUExport"), QStringLiteral("--screenshot"), Path(QStringLiteral("blocked.png"))},
       true, 1, {},
       QStringLiteral("dpuhost: Не удалось сохранить снимок окна в \"%1\": ").arg(Path(QStringLiteral("blocked-dialog.png")))},
      {"a report folder under a file",
       {QStringLiteral("--data"), Data(), QStringLiteral("--report-dir"), Path(QStringLiteral("dpuhost/reports"))},
       true, 1, {},
       QStringLiteral("dpuhost: Не удалось создать папку отчётов \"%1\": ").arg(Path(QStringLiteral("dpuhost/reports")))},
      {"a plug-in folder that is not there, in a run that takes pictures",
       {QStringLiteral("--data"), Data(), QStringLiteral("--plugins"), Path(QStringLiteral("nowhere")),
        QStringLiteral("--screenshot"), Path(QStringLiteral("plugins.png"))},
       true, 1, {}, QStringLiteral("dpuhost: Нет папки модулей \"%1\"\n").arg(Path(QStringLiteral("nowhere")))},
      {"a command not found, in a run that takes pictures",
       {QStringLiteral("--data"), Data(), QStringLiteral("--plugins"), fDir.path(), QStringLiteral("--run-command"),
        QStringLiteral("NoSuchCommand"), QStringLiteral("--screenshot"), Path(QStringLiteral("command.png"))},
       true, 1, {}, QStringLiteral("dpuhost: Команда NoSuchCommand не найдена\n")},
      {"both pictures",
       {QStringLiteral("--data"), Data(), QStringLiteral("--plugins"), fDir.path(), QStringLiteral("--run-command"),
        QStringLiteral("DPUExport"), QStringLiteral("--screenshot"), Path(QStringLiteral("host.png"))},
       true, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TRun run = Run(c.args, c.display);
    EXPECT_EQ(run.Status, c.status) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.startsWith(c.out)) << run.Out.toStdString();
    if (c.err.isEmpty()) {
      EXPECT_FALSE(run.Err.contains(QStringLiteral("dpuhost:"))) << run.Err.toStdString();
    } else if (c.status == 2) {
      EXPECT_EQ(run.Err, c.err);
    } else {
      EXPECT_TRUE(run.Err.contains(c.err)) << run.Err.toStdString();
    }
  }
  EXPECT_FALSE(QFileInfo::exists(missing));
  EXPECT_GT(QFileInfo(Path(QStringLiteral("blocked.png"))).size(), 0);
  EXPECT_GT(QFileInfo(Path(QStringLiteral("host.png"))).size(), 0);
  EXPECT_GT(QFileInfo(Path(QStringLiteral("host-dialog.png"))).size(), 0);
}

// A demo another user made: its lock folder is that user's, and so are the
// lock files its engine made, also when the folder is opened to all. Where
// the test cannot change its user, the lock folder is closed to its owner.
TEST_F(HostFrontDoor, ADemoTheUserCannotWriteIsRefusedBeforeTheEngineStarts) {
  MakeDemo();
  const QString lockFolder = Data() + QStringLiteral("/firebird-lock");
  const bool root = ::geteuid() == 0;
  if (root) {
    SCOPED_TRACE("nobody on root's demo");
    TRun run = Run({QStringLiteral("--data"), Data()}, true, true);
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("dpuhost: Пользователь nobody не может писать в папку блокировок "
                                                  "\"%1\" (владелец — пользователь root), и база данных хоста "
                                                  "\"%2/host.fdb\" не откроется. Эти данные принадлежат "
                                                  "пользователю root")
                                       .arg(lockFolder, Data())))
        << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("--data ПАПКА"))) << run.Err.toStdString();

    // Rights on the folders are not enough: a lock file of root's is root's.
    ASSERT_EQ(QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("o+rwX"), Data()}), 0);
    const QString lockFile = lockFolder + QStringLiteral("/fb12_trace");
    QFile file(lockFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));
    run = Run({QStringLiteral("--data"), Data()}, true, true);
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("не может писать в файл блокировок \"%1\" (владелец — пользователь root)")
                                     .arg(lockFile)))
        << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("--data ПАПКА"))) << run.Err.toStdString();

    // A lock folder of root's that FIREBIRD_LOCK names, for a demo of nobody's
    // own that is still to be made.
    const QString open = Path(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open) && QDir().mkpath(Path(QStringLiteral("roots-lock"))));
    ASSERT_TRUE(QFile::setPermissions(open, QFile::Permissions(0x7777)));
    run = Run({QStringLiteral("--data"), open + QStringLiteral("/demo")}, true, true, Path(QStringLiteral("roots-lock")));
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("не может писать в папку блокировок \"%1\" (владелец — пользователь root)")
                                     .arg(Path(QStringLiteral("roots-lock")))))
        << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("Папку блокировок задаёт переменная FIREBIRD_LOCK"))) << run.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(open + QStringLiteral("/demo/host.fdb")));
  } else {
    SCOPED_TRACE("a lock folder closed to its owner");
    ASSERT_TRUE(QFile::setPermissions(lockFolder, QFile::ReadOwner | QFile::ExeOwner));
    const TRun run = Run({QStringLiteral("--data"), Data()}, true);
    QFile::setPermissions(lockFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("не может писать в папку блокировок \"%1\"").arg(lockFolder)))
        << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("--data ПАПКА"))) << run.Err.toStdString();
  }
  // The demo's owner still starts on it.
  const TRun owner = Run({QStringLiteral("--data"), Data(), QStringLiteral("--screenshot"), Path(QStringLiteral("again.png"))}, true);
  EXPECT_EQ(owner.Status, 0) << owner.Err.toStdString();
}

}  // namespace
