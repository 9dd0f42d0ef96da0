// The version record of library files: the record the build writes, records
// replaced or removed with objcopy, and files that carry none.

#include "ShellTestSupport.h"
#include "platform/fileversion/FileVersion.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::ReadFileVersion;
using platform::TFileVersion;

namespace {

TFileVersion ProjectVersion() {
  const QStringList parts = QStringLiteral(DPU_PROJECT_VERSION).split(QLatin1Char('.'));
  auto part = [&](int i) { return uint16_t(i < parts.size() ? parts[i].toUInt() : 0); };
  return {part(0), part(1), part(2), part(3)};
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FileVersionTest : public ::testing::Test {
 protected:
  QTemporaryDir fDir;
  const QString fSample = QStringLiteral(SAMPLE_LIBRARY);
  QString Path(const char* name) const { return fDir.filePath(QString::fromLatin1(name)); }
};

}  // namespace

TEST_F(FileVersionTest, BuiltLibraryCarriesTheProjectVersion) {
  const auto version = ReadFileVersion(fSample);
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(*version, ProjectVersion());
  EXPECT_EQ(version->ToString(), QStringLiteral("1.0.0.1"));

  const auto info = platform::ReadFixedFileInfo(fSample);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->dwSignature, platform::FILE_INFO_SIGNATURE);
  EXPECT_EQ(info->dwProductVersionMS, info->dwFileVersionMS);
  EXPECT_EQ(info->dwProductVersionLS, info->dwFileVersionLS);
}

TEST_F(FileVersionTest, ReplacedRecordIsReadBack) {
  struct Case {
    int major, minor, release, build;
    const char* text;
  };
  const Case cases[] = {
      {1, 2, 3, 4, "1.2.3.4"},
      {10, 0, 255, 7, "10.0.255.7"},
      {65535, 0, 0, 65535, "65535.0.0.65535"},  // each word half at its limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString copy = Path("copy.so");
    QFile::remove(copy);
    shelltest::CopyWithVersion(fSample, copy, c.major, c.minor, c.release, c.build);
    const auto version = ReadFileVersion(copy);
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->ToString(), QString::fromLatin1(c.text));
  }
}

TEST_F(FileVersionTest, FilesWithoutACompleteRecordHaveNone) {
  // No section at all.
  shelltest::CopyWithoutVersion(fSample, Path("removed.so"));
  EXPECT_FALSE(ReadFileVersion(Path("removed.so")).has_value());

  // The section holds a block with a wrong signature.
  platform::TFixedFileInfo badSignature = TFileVersion{1, 2, 3, 4}.ToFixedInfo();
  badSignature.dwSignature = 0x12345678u;
  WriteFile(Path("bad.bin"), badSignature.ToBytes());
  ASSERT_EQ(shelltest::RunObjcopy({"--update-section", ".fileversion=" + Path("bad.bin"), fSample, Path("bad.so")}),
            QString());
  EXPECT_FALSE(ReadFileVersion(Path("bad.so")).has_value());

  // The section is shorter than a block (signature present).
  WriteFile(Path("short.bin"), TFileVersion{1, 2, 3, 4}.ToFixedInfo().ToBytes().left(51));
  const QString error =
      shelltest::RunObjcopy({"--update-section", ".fileversion=" + Path("short.bin"), fSample, Path("short.so")});
  if (error.isEmpty()) {  // objcopy may refuse to shrink an allocated section
    EXPECT_FALSE(ReadFileVersion(Path("short.so")).has_value());
  }
  EXPECT_FALSE(platform::TFixedFileInfo::FromBytes(TFileVersion{1, 2, 3, 4}.ToFixedInfo().ToBytes().left(51)));

  // Not an ELF file, an empty file, a missing file, a folder.
  WriteFile(Path("text.so"), "this is not a library\n");
  WriteFile(Path("empty.so"), QByteArray());
  EXPECT_FALSE(ReadFileVersion(Path("text.so")).has_value());
  EXPECT_FALSE(ReadFileVersion(Path("empty.so")).has_value());
  EXPECT_FALSE(ReadFileVersion(Path("missing.so")).has_value());
  EXPECT_FALSE(ReadFileVersion(fDir.path()).has_value());
}

TEST_F(FileVersionTest, DamagedElfFilesAreRefusedWithoutReadingOutside) {
  const QByteArray image = ReadAll(fSample);
  ASSERT_GT(image.size(), 1024);
  // Cut off: the section headers lie at the end of the file.
  WriteFile(Path("cut.so"), image.left(image.size() / 2));
  EXPECT_FALSE(ReadFileVersion(Path("cut.so")).has_value());
  // Section header offset pointing far beyond the end.
  QByteArray farOffset = image;
  for (int i = 0; i < 8; ++i) farOffset[0x28 + i] = char(0x7F);
  WriteFile(Path("far.so"), farOffset);
  EXPECT_FALSE(ReadFileVersion(Path("far.so")).has_value());
  // A 32-bit class byte: not a file this reader knows.
  QByteArray elf32 = image;
  elf32[4] = 1;
  WriteFile(Path("elf32.so"), elf32);
  EXPECT_FALSE(ReadFileVersion(Path("elf32.so")).has_value());
}
