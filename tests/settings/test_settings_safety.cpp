// Writing the settings file never damages it: the host's sections are kept,
// a write error or a kill leaves the old file or the new one whole, and a
// value that could not be read back as written is refused.

#include "platform/core/Exceptions.h"
#include "platform/settings/IniFile.h"
#include "tests/support/FileSizeLimit.h"
#include "SettingsFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using settingstest::ReadFile;
using settingstest::WriteFile;

namespace {

// The host's own file: a comment, blank lines, a key written twice, and
// enough further keys to take a while to write.
QByteArray HostFile() {
  QByteArray text =
      "; written by the host\n"
      "[Main]\n"
      "Theme=dark\n"
      "Recent=a.db\n"
      "Recent=b.db\n"
      "\n"
      "[DPU_EXPORT]\n"
      "Run=0\n"
      "\n"
      "[Window]\n"
      "; saved at exit\n";
  for (int i = 0; i < 400; ++i) text += "Column" + QByteArray::number(i) + "=width " + QByteArray::number(i * 7) + "\n";
  return text;
}

QStringList FolderEntries(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The file's lines but blank ones (the only thing that a save may change in
// the host's sections is the number of blank lines between them).
QList<QByteArray> Lines(const QByteArray& file) {
  QList<QByteArray> lines = file.split('\n');
  lines.removeAll(QByteArray());
  return lines;
}

TEST(IniFileSafety, WritingKeepsTheHostsSectionsAsTheyWere) {
  QTemporaryDir dir;
  const QByteArray host = HostFile();
  for (const bool signature : {false, true}) {
    SCOPED_TRACE(signature ? "with a UTF-8 signature" : "plain");
    const QByteArray before = (signature ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + host;
    const QString path = WriteFile(dir.filePath("host.ini"), before);
    TIniFile(path).WriteString("dpu_export", "DatabasePath", "C:\\ДПУ\\data");

    // Everything stays in place, the new key goes into the existing section
    // (whose name keeps its letter case), and nothing else moves.
    QList<QByteArray> expected = Lines(before);
    expected.insert(expected.indexOf("Run=0") + 1, QByteArray("DatabasePath=C:\\ДПУ\\data"));
    const QByteArray after = ReadFile(path);
    EXPECT_EQ(Lines(after), expected);
    EXPECT_EQ(after.startsWith("\xEF\xBB\xBF"), signature);
    EXPECT_EQ(TIniFile(path).ReadString("Main", "Recent", ""), "a.db") << "the first of a key written twice";
  }
}

// A write that fails part way (here: no room for a file that long, as on a
// full disk) leaves the old file whole and no temporary file beside it; the
// error names the file and says why.
TEST(IniFileSafety, WriteErrorLeavesTheOldFileWhole) {
  const struct {
    const char* name;
    bool update;
  } cases[] = {{"one write", false}, {"several writes saved together", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QByteArray before = HostFile();
    const QString path = WriteFile(dir.filePath("host.ini"), before);
    TIniFile ini(path);
    try {
      testsupport::TFileSizeLimit full(before.size() + 8);
      ASSERT_TRUE(full.IsSet());
      if (c.update) ini.BeginUpdate();
      ini.WriteString("DPU_EXPORT", "DatabasePath", "/data/dpu");
      ini.WriteString("DPU_EXPORT", "ProgramPath", "/opt/dpu");
      if (c.update) ini.UpdateFile();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().startsWith("Cannot write the settings file " + path + ": ")) << e.what();
      EXPECT_TRUE(e.Message().contains(QString::fromLocal8Bit(strerror(EFBIG)))) << e.what();
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(FolderEntries(dir), QStringList{"host.ini"});
    EXPECT_EQ(ini.ReadString("DPU_EXPORT", "DatabasePath", "<absent>"), "<absent>") << "read back from the file";

    // With room again, the same object writes.
    ini.WriteString("DPU_EXPORT", "DatabasePath", "/data/dpu");
    EXPECT_EQ(TIniFile(path).ReadString("DPU_EXPORT", "DatabasePath", ""), "/data/dpu");
  }
}

TEST(IniFileSafety, LineBreaksAndNulAreRefused) {
  const struct {
    const char* name;
    QString section, key, value;
    const char* says;
  } cases[] = {
      {"LF in a value", "DPU_EXPORT", "DatabasePath", "C:\\DPU\n[Main]\nTheme=light", "the value of \"DatabasePath\""},
      {"CR in a value", "DPU_EXPORT", "ProgramPath", "C:\\DPU\rTheme=light", "the value of \"ProgramPath\""},
      {"NUL in a value", "DPU_EXPORT", "ProgramPath", QStringLiteral("C:\\DPU") + QChar(0) + "x",
       "the value of \"ProgramPath\""},
      {"LF in a key", "DPU_EXPORT", "Run\nTheme", "1", "a section or key name"},
      {"LF in a section", "DPU_EXPORT]\n[Main", "Theme", "light", "a section or key name"},
  };
  QTemporaryDir dir;
  const QByteArray before = HostFile();
  const QString path = WriteFile(dir.filePath("host.ini"), before);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool update : {false, true}) {
      TIniFile ini(path);
      if (update) ini.BeginUpdate();
      try {
        ini.WriteString(c.section, c.key, c.value);
        ADD_FAILURE() << "not refused";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot write the settings file " + path + ": " + c.says +
                                   " holds a line break or a NUL character");
      }
      if (update) ini.UpdateFile();
      EXPECT_EQ(ReadFile(path), before);
      EXPECT_EQ(ini.ReadString("Main", "Theme", ""), "dark");
    }
  }
}

// A damaged file that holds a NUL byte is not rewritten: the host's keys
// after it would be lost.
TEST(IniFileSafety, FileHoldingANulIsLeftAsItIs) {
  QTemporaryDir dir;
  const QByteArray before = QByteArray("[Main]\nTheme=dark") + '\0' + HostFile();
  const QString path = WriteFile(dir.filePath("host.ini"), before);
  TIniFile ini(path);
  try {
    ini.WriteString("DPU_EXPORT", "Run", "1");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot write the settings file " + path + ": the file holds a NUL character");
  }
  EXPECT_EQ(ReadFile(path), before);
}

// Writes between BeginUpdate and UpdateFile are read back at once and reach
// the file together; what others wrote to the file meanwhile is kept; an
// update that is never saved writes nothing.
TEST(IniFileSafety, UpdateSavesItsWritesTogether) {
  QTemporaryDir dir;
  const QByteArray before = HostFile();
  const QString path = WriteFile(dir.filePath("host.ini"), before);
  {
    TIniFile ini(path);
    ini.BeginUpdate();
    ini.WriteBool("DPU_EXPORT", "Run", true);
    ini.WriteString("DPU_EXPORT", "WORKERS", "1, 3");
    ini.WriteInteger("DPU_EXPORT", "DIV_OUTPUT", 4);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(ini.ReadBool("DPU_EXPORT", "Run", false));
    EXPECT_EQ(ini.ReadString("DPU_EXPORT", "workers", ""), "1, 3");
  }
  EXPECT_EQ(ReadFile(path), before) << "dropped unsaved";

  TIniFile ini(path);
  ini.BeginUpdate();
  ini.WriteBool("DPU_EXPORT", "Run", true);
  ini.WriteString("DPU_EXPORT", "WORKERS", "1, 3");
  TIniFile(path).WriteString("Main", "Theme", "light");  // the host saves meanwhile
  ini.WriteInteger("DPU_EXPORT", "DIV_OUTPUT", 4);
  ini.UpdateFile();

  const TIniFile again(path);
  EXPECT_EQ(again.ReadString("Main", "Theme", ""), "light");
  EXPECT_EQ(again.ReadString("DPU_EXPORT", "Run", ""), "1");
  EXPECT_EQ(again.ReadString("DPU_EXPORT", "WORKERS", ""), "1, 3");
  EXPECT_EQ(again.ReadString("DPU_EXPORT", "DIV_OUTPUT", ""), "4");
  EXPECT_EQ(again.ReadString("Window", "Column399", ""), "width 2793");
}

// A process killed at any moment of its saving leaves the old file or a new
// one, whole: all of the host's keys, and the DPU keys all of one save.
TEST(IniFileSafety, KillWhileSavingLeavesAWholeFile) {
  QTemporaryDir dir;
  const QByteArray host = HostFile();
  const QString path = WriteFile(dir.filePath("host.ini"), host);
  const QList<QByteArray> hostLines = Lines(host);
  const QStringList keys{"DatabasePath", "ProgramPath", "Run",     "Close",     "SHOW EDITOR",
                         "GENERAL_ID",   "EXTERNAL_ID", "INTERNAL_ID", "WORKERS", "EXCLUDE_OPERATIONS",
                         "DELETE_PU",    "POST_OUTPUT", "DIV_OUTPUT"};
  int saved = 0;  // kills that came after at least one save
  // On a loaded machine the first rounds may all kill before a save: more
  // rounds, each waiting longer, until one came after a save.
  for (int round = 1; round <= 40 || (saved == 0 && round <= 200); ++round) {
    SCOPED_TRACE(round);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves the keys over and over, every save with a value of its own,
      // until it is killed; it never returns to the test.
      try {
        for (int n = 0;; ++n) {
          TIniFile ini(path);
          ini.BeginUpdate();
          for (const QString& key : keys)
            ini.WriteString("DPU_EXPORT", key, QStringLiteral("%1-%2").arg(round).arg(n));
          ini.UpdateFile();
        }
      } catch (...) {
      }
      _exit(1);
    }
    // Later rounds wait longer, so that a slow disk still sees whole saves.
    usleep(useconds_t(QRandomGenerator::global()->bounded(500, 2000 + round * 2000)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    // The host's lines, whole, around the DPU section: the old one, or all
    // keys of one save.
    const QList<QByteArray> lines = Lines(ReadFile(path));
    const qsizetype dpu = hostLines.indexOf("[DPU_EXPORT]"), window = hostLines.indexOf("[Window]");
    ASSERT_EQ(lines.mid(0, dpu + 1), hostLines.mid(0, dpu + 1));
    ASSERT_EQ(lines.mid(lines.size() - (hostLines.size() - window)), hostLines.mid(window))
        << "the host's last section is whole";
    const QList<QByteArray> dpuLines = lines.mid(dpu + 1, lines.size() - (hostLines.size() - window) - dpu - 1);
    if (dpuLines == QList<QByteArray>{"Run=0"}) continue;  // the old file
    ASSERT_EQ(dpuLines.size(), keys.size());
    const QByteArray value = dpuLines[0].mid(dpuLines[0].indexOf('=') + 1);
    QList<QByteArray> expected;
    for (const QString& key : keys) expected << key.toUtf8() + "=" + value;
    QList<QByteArray> found = dpuLines;
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    if (value.startsWith(QByteArray::number(round) + "-")) ++saved;
  }
  EXPECT_GT(saved, 0) << "no kill came after a save";
}

// What a save killed before its rename leaves beside the file goes at the
// next save, once it has been left alone for a while; nothing else does.
TEST(IniFileSafety, TemporaryFilesOfKilledSavesGoAtTheNextSave) {
  QTemporaryDir dir;
  const QString path = WriteFile(dir.filePath("host.ini"), "[DPU_EXPORT]\nRun=0\n");
  const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
  const auto leave = [&](const QString& name, bool old) {
    const QString file = WriteFile(dir.filePath(name), "[DPU_EXPORT]\nRun=");
    if (old) {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    }
  };
  leave("host.ini.tmp1x9kq2", true);   // a killed save's: goes
  leave("host.ini.tmpzz", true);       // goes
  leave("host.ini.tmp4abc", false);    // just written: another save may be at work
  leave("host.ini.tmp-notes", true);   // not a name a save gives
  leave("host.ini.tmpABC", true);      // not a name a save gives
  leave("other.ini.tmp1x9kq2", true);  // another file's
  ASSERT_TRUE(QDir(dir.path()).mkdir("host.ini.tmpdir1"));

  TIniFile(path).WriteString("DPU_EXPORT", "Run", "1");
  EXPECT_EQ(FolderEntries(dir), (QStringList{"host.ini", "host.ini.tmp-notes", "host.ini.tmp4abc",
                                             "host.ini.tmpABC", "host.ini.tmpdir1", "other.ini.tmp1x9kq2"}));
  EXPECT_EQ(TIniFile(path).ReadString("DPU_EXPORT", "Run", ""), "1");
}

// A settings file that is a link to a file elsewhere stays a link, and the
// file keeps its permissions.
TEST(IniFileSafety, LinkAndPermissionsAreKept) {
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath("real"));
  const QString real = WriteFile(dir.filePath("real/host.ini"), HostFile());
  ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  const QString link = dir.filePath("host.ini");
  ASSERT_TRUE(QFile::link(real, link));

  TIniFile(link).WriteString("DPU_EXPORT", "Run", "1");
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(TIniFile(real).ReadString("DPU_EXPORT", "Run", ""), "1");
  EXPECT_EQ(QFileInfo(real).permissions() & QFile::Permissions(0x7077), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  EXPECT_EQ(QDir(dir.filePath("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"host.ini"});
}

}  // namespace
