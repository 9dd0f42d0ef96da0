// The export dialog's saving at destruction: one replacement of the settings
// file for all its keys, and a file left as it was when the saving fails.

#include "DlgSettingsTest.h"

#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <optional>

using namespace platform;
using namespace dlgsettings;

namespace {

// The host's settings file with the DPU section's lines given.
QString HostFile(const QString& dpuLines) {
  return QStringLiteral("[Main]\nTheme=dark\nRecent=a.db\n\n[DPU_EXPORT]\nRun=0\nWORKERS=1\n") + dpuLines +
         QStringLiteral("\n[Window]\nLeft=10\nTop=20\n");
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// Records how the files of a folder are written: every file closed after
// writing and every file renamed into the folder, by name.
class TFolderWatch {
 public:
  explicit TFolderWatch(const QString& folder) : fFd(inotify_init1(IN_NONBLOCK)) {
    inotify_add_watch(fFd, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE | IN_MOVED_TO);
  }
  ~TFolderWatch() { close(fFd); }
  bool IsOn() const { return fFd >= 0; }
  // "written <name>" or "renamed to <name>", in order.
  QStringList Events() {
    QStringList events;
    alignas(inotify_event) char buf[64 * 1024];
    for (ssize_t n; (n = read(fFd, buf, sizeof buf)) > 0;) {
      for (char* p = buf; p < buf + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        const QString name = e->len ? QFile::decodeName(e->name) : QString();
        events << ((e->mask & IN_MOVED_TO) ? QStringLiteral("renamed to ") : QStringLiteral("written ")) + name;
        p += sizeof(inotify_event) + e->len;
      }
    }
    return events;
  }

 private:
  int fFd;
};

using SavingTest = WithDatabaseTest;

TEST_F(SavingTest, AllKeysReachTheFileInOneReplacement) {
  WriteIni(HostFile(QStringLiteral("DatabasePath=%1\n").arg(fFolder)));
  auto dlg = Show();
  Tick(dlg->eWorkers, {3});
  TFolderWatch watch(fDir.path());
  ASSERT_TRUE(watch.IsOn());
  dlg.reset();

  const QStringList ini = watch.Events().filter(QRegularExpression(QStringLiteral(" host\\.ini$")));
  EXPECT_EQ(ini, QStringList{"renamed to host.ini"});
  EXPECT_EQ(Saved("WORKERS"), QStringLiteral("1, 3"));
  EXPECT_EQ(Saved("DIV_OUTPUT"), QStringLiteral("1"));
  EXPECT_EQ(TIniFile(IniPath()).ReadString(QStringLiteral("Window"), QStringLiteral("Top"), {}), QStringLiteral("20"));
  EXPECT_TRUE(app.HandledExceptions().isEmpty());
}

// A saving that fails part way leaves none of the dialog's keys written and
// the file as it was; the error names the file.
TEST_F(SavingTest, FailedSavingLeavesTheFileAsItWas) {
  const struct {
    const char* name;
    bool fullDisk;            // no room for a longer file
    const char* installedAt;  // the registry's folder of the program (and no saved folder)
    const char* says;
  } cases[] = {
      {"full disk", true, nullptr, "File too large"},
      {"a line break in the registry's folder", false, "C:\\\\vvod\\nRun=1", "holds a line break"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.ClearRecords();
    if (c.installedAt) {
      WriteRegistry({{kProduct1, {{QStringLiteral("InstallLocation"), '"' + QString::fromUtf8(c.installedAt) + '"'}}}});
    }
    WriteIni(HostFile(c.installedAt ? QString() : QStringLiteral("DatabasePath=%1\n").arg(fFolder)));
    const QByteArray before = ReadFile(IniPath());
    auto dlg = Show();
    ASSERT_TRUE(dlg->Timer1->isActive()) << "shown to the end";
    if (c.installedAt) {
      ASSERT_TRUE(dlg->ProgramPath->text().contains('\n'));
    }
    Tick(dlg->eWorkers, {1, 2, 3});
    {
      std::optional<testsupport::TFileSizeLimit> full;
      if (c.fullDisk) full.emplace(before.size() + 4);
      dlg.reset();
    }
    EXPECT_EQ(ReadFile(IniPath()), before);
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"host.ini"});
    ASSERT_EQ(app.HandledExceptions().size(), 1);
    EXPECT_TRUE(app.HandledExceptions()[0].startsWith("Cannot write the settings file " + IniPath() + ": "))
        << app.HandledExceptions()[0].toStdString();
    EXPECT_TRUE(app.HandledExceptions()[0].contains(QString::fromUtf8(c.says)));
  }
}

}  // namespace
