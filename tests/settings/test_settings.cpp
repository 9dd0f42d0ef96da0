/*
 * Tests TIniFile against real files in a temporary folder. They cover case-blind lookup of
 * sections and keys, and defaults when a key, a section or the whole file is missing. They also
 * check that writes keep other sections and carry Cyrillic text back unchanged, that long values
 * are cut, and that a failed write raises an error naming the file. Each test writes its starting
 * bytes with WriteFile and checks results through a fresh TIniFile or the raw bytes.
 */
#include "platform/core/Exceptions.h"
#include "platform/settings/IniFile.h"
#include "SettingsFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

using settingstest::ReadFile;
using settingstest::WriteFile;

TEST(IniFile, ReadsWithoutRegardToCaseAndDefaults) {
  QTemporaryDir dir;
  const QString path =
      WriteFile(dir.filePath("host.ini"), "[dpu_export]\nDatabasePath=/data/dpu\nRUN=0\nClose=yes\nDIV_OUTPUT=4\n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("DPU_EXPORT", "databasepath", ""), "/data/dpu");
  EXPECT_EQ(ini.ReadString("DPU_EXPORT", "ProgramPath", "none"), "none");
  // RUN=0 parses as an integer, so the default true is overridden.
  EXPECT_FALSE(ini.ReadBool("DPU_EXPORT", "Run", true));
  EXPECT_TRUE(ini.ReadBool("DPU_EXPORT", "Close", true));    // not an integer: default
  EXPECT_FALSE(ini.ReadBool("DPU_EXPORT", "Close", false));
  EXPECT_EQ(ini.ReadInteger("DPU_EXPORT", "DIV_OUTPUT", 1), 4);
  EXPECT_EQ(ini.ReadInteger("OTHER", "DIV_OUTPUT", 1), 1);
}

TEST(IniFile, MissingFileGivesDefaults) {
  QTemporaryDir dir;
  TIniFile ini(dir.filePath("absent.ini"));
  EXPECT_EQ(ini.ReadString("DPU_EXPORT", "DatabasePath", ""), "");
  EXPECT_TRUE(ini.ReadBool("DPU_EXPORT", "Run", true));
}

TEST(IniFile, WritingKeepsOtherSectionsAndRoundTripsCyrillic) {
  QTemporaryDir dir;
  const QString path = WriteFile(dir.filePath("host.ini"), "[Main]\nTheme=dark\n\n[DPU_EXPORT]\nrun=1\n");
  {
    TIniFile ini(path);
    // The file holds lower-case run=1, which this write must replace in place.
    ini.WriteBool("DPU_EXPORT", "Run", false);
    ini.WriteString("DPU_EXPORT", "ProgramPath", "C:\\Программы\\ДПУ");
    ini.WriteInteger("DPU_EXPORT", "DIV_OUTPUT", 3);
  }
  // A second object reads only what reached the file, not anything the writer held.
  TIniFile again(path);
  EXPECT_EQ(again.ReadString("Main", "Theme", ""), "dark");
  EXPECT_FALSE(again.ReadBool("DPU_EXPORT", "RUN", true));
  EXPECT_EQ(again.ReadString("dpu_export", "programpath", ""), "C:\\Программы\\ДПУ");
  EXPECT_EQ(again.ReadInteger("DPU_EXPORT", "DIV_OUTPUT", 1), 3);
  // One key line, not a second one with other letter case.
  EXPECT_EQ(ReadFile(path).count("=0"), 1);
}

TEST(IniFile, LongValuesAreCutAtTheLimit) {
  QTemporaryDir dir;
  TIniFile ini(dir.filePath("x.ini"));
  // 3000 characters is past the limit; the fresh reader sees exactly MaxValueLength, whichever
  // side does the cut.
  ini.WriteString("S", "K", QString(3000, 'a'));
  EXPECT_EQ(TIniFile(dir.filePath("x.ini")).ReadString("S", "K", "").size(), TIniFile::MaxValueLength);
}

TEST(IniFile, UnwritableFileIsReportedByName) {
  QTemporaryDir dir;
  // The parent folders do not exist, so the file cannot be created.
  const QString path = dir.filePath("no/such/folder/x.ini");
  // Construction raises nothing; only the write does.
  TIniFile ini(path);
  try {
    ini.WriteString("S", "K", "v");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(path));
  }
}
