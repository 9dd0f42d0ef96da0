/*
 * Tests TRegistry against Wine's text registry files. WriteReg writes a system.reg with Wine's
 * header, plus the "#arch=win64" marker for 64-bit prefixes. Each test then opens a key and checks
 * what it can read. The cases cover the 32-bit view (Wow6432Node) of a win64 prefix, finding one
 * key among thousands, escape decoding, value types that are not texts, broken and oversized
 * lines, ReadKey on any QIODevice, and lines split by the 1 MiB read blocks.
 */
#include "platform/registry/Registry.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {
// Written as a caller passes it: single backslashes and different letter case from the file, which
// doubles backslashes and writes "Software".
const char* kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{888B9802-4FDC-48C9-AB3C-3706F3D0700E}";

// The QFile closes when the function returns, so the file is complete when its path is handed to
// TRegistry.
QString WriteReg(const QTemporaryDir& dir, const QByteArray& body, bool win64) {
  const QString path = dir.filePath("system.reg");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n");
  if (win64) f.write("#arch=win64\n\n");
  f.write(body);
  return path;
}
}  // namespace

// A win32 prefix (no arch marker): the key is looked up under its own path. Value names match in
// any case, and str(2) is read as text.
TEST(Registry, ReadsStringValuesOfAWin32Prefix) {
  QTemporaryDir dir;
  const QString reg = WriteReg(dir,
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\{888B9802-4FDC-48C9-AB3C-3706F3D0700E}] 1700000000\n"
      "#time=1d9\n"
      "\"DisplayName\"=\"\\x0412\\x0432\\x043e\\x0434 \\\"PU\\\"\"\n"
      "\"InstallLocation\"=\"C:\\\\Program Files\\\\vvod\\\\\"\n"
      "\"EstimatedSize\"=dword:00000400\n"
      "\"Icon\"=str(2):\"%ProgramFiles%\\\\vvod\\\\dpu.exe\"\n\n",
      false);
  TRegistry r(reg);
  ASSERT_TRUE(r.OpenKeyReadOnly(kUninstall));
  EXPECT_TRUE(r.ValueExists("installlocation"));
  EXPECT_EQ(r.ReadString("InstallLocation"), "C:\\Program Files\\vvod\\");
  EXPECT_EQ(r.ReadString("DisplayName"), QString::fromUtf8("Ввод \"PU\""));
  EXPECT_EQ(r.ReadString("Icon"), "%ProgramFiles%\\vvod\\dpu.exe");
  EXPECT_THROW(r.ReadString("EstimatedSize"), ERegistryException);  // a number, not a text
  EXPECT_FALSE(r.ValueExists("Missing"));
  // After a failed open, the test expects no key to be open, so the earlier key's values are gone.
  EXPECT_FALSE(r.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{70A72FDE-33F3-4B6D-B4ED-32BA66E01511}"));
  EXPECT_FALSE(r.ValueExists("InstallLocation"));
}

// With "#arch=win64" the same key name resolves to the Wow6432Node copy. The test expects the
// plain-path value to be ignored.
TEST(Registry, Win64PrefixIsReadThroughThe32BitView) {
  QTemporaryDir dir;
  const QString reg = WriteReg(dir,
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\{888B9802-4FDC-48C9-AB3C-3706F3D0700E}] 1\n"
      "\"InstallLocation\"=\"C:\\\\64bit\"\n\n"
      "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\{888B9802-4FDC-48C9-AB3C-3706F3D0700E}] 1\n"
      "\"InstallLocation\"=\"C:\\\\Program Files (x86)\\\\vvod\"\n\n",
      true);
  TRegistry r(reg);
  ASSERT_TRUE(r.OpenKeyReadOnly(kUninstall));
  EXPECT_EQ(r.ReadString("InstallLocation"), "C:\\Program Files (x86)\\vvod");
}

// A missing file raises no error; it behaves as a registry with no keys.
TEST(Registry, MissingFileIsAnEmptyRegistry) {
  TRegistry r("/nonexistent/system.reg");
  EXPECT_FALSE(r.OpenKeyReadOnly(kUninstall));
}

namespace {
// The win64 form of kUninstall, under Wow6432Node. It is reused by the stream test.
const QByteArray kUninstallKeyLine =
    "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\"
    "{888B9802-4FDC-48C9-AB3C-3706F3D0700E}] 1700000000\n";

// Keys of a used 64-bit prefix, each with a few values, some binary ones
// written over several lines.
QByteArray OtherKeys(int from, int count) {
  QByteArray text;
  for (int i = from; i < from + count; ++i) {
    const QByteArray n = QByteArray::number(i);
    // Key names are built from the number, e.g. i = 9999 gives "{9999}". The hex value's trailing
    // backslash continues it onto the next line.
    text += "[Software\\\\Wow6432Node\\\\Classes\\\\CLSID\\\\{" + n + "}\\\\InprocServer32] 1700000000\n#time=1d9e5c3a2b4f6e0\n"
            "@=\"C:\\\\windows\\\\system32\\\\lib" + n + ".dll\"\n"
            "\"InstallLocation\"=\"C:\\\\other" + n + "\"\n"
            "\"Data\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\\\n"
            "  18,19,1a,1b\n"
            "\"ThreadingModel\"=\"Both\"\n\n";
  }
  return text;
}
}  // namespace

// The key asked for is found among many others, and only its own values are
// read: not those of the key in the other view, of a key whose name starts
// the same, of its subkeys, or of the lines that continue a binary value.
TEST(Registry, KeyAmongManyOthers) {
  QTemporaryDir dir;
  // 5000 filler keys before the target and 5000 after make the file a few MiB, so the search spans
  // several read blocks.
  QByteArray body = OtherKeys(0, 5000);
  // Decoys: the same key in the 64-bit view (no Wow6432Node), and a key whose name is the target
  // plus "_old".
  body += "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\{888B9802-4FDC-48C9-AB3C-3706F3D0700E}] 1\n"
          "\"InstallLocation\"=\"C:\\\\64-bit view\"\n\n"
          "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\{888B9802-4FDC-48C9-AB3C-3706F3D0700E}_old] 1\n"
          "\"InstallLocation\"=\"C:\\\\longer name\"\n\n";
  body += kUninstallKeyLine;
  // The InstallLocation line inside the Blob continuation must not count as a value; only the
  // later "C:\\vvod" line should. The Sub key's values must not leak into its parent.
  body += "#time=1d9e5c3a2b4f6e0\n"
          "\"Blob\"=hex:00,01,\\\n"
          "\"InstallLocation\"=\"C:\\\\inside a binary value\",\\\n"
          "  02,03\n"
          "\"InstallLocation\"=\"C:\\\\vvod\"\n"
          "\"Comments\"=str(2):\"%ProgramFiles%\\\\vvod\"\n\n"
          "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\{888B9802-4FDC-48C9-AB3C-3706F3D0700E}\\\\Sub] 1\n"
          "\"InstallLocation\"=\"C:\\\\subkey\"\n"
          "\"DisplayName\"=\"subkey\"\n\n";
  body += OtherKeys(5000, 5000);
  // The second product last, without an end of line.
  body += "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\{70A72FDE-33F3-4B6D-B4ED-32BA66E01511}] 1\n"
          "\"InstallLocation\"=\"D:\\\\dpu\"";
  TRegistry r(WriteReg(dir, body, true));
  ASSERT_TRUE(r.OpenKeyReadOnly(kUninstall));
  EXPECT_EQ(r.ReadString("InstallLocation"), "C:\\vvod");
  EXPECT_EQ(r.ReadString("comments"), "%ProgramFiles%\\vvod");
  EXPECT_FALSE(r.ValueExists("DisplayName"));
  EXPECT_THROW(r.ReadString("Blob"), ERegistryException);
  ASSERT_TRUE(r.OpenKeyReadOnly("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{70A72FDE-33F3-4B6D-B4ED-32BA66E01511}"));
  EXPECT_EQ(r.ReadString("InstallLocation"), "D:\\dpu");
  EXPECT_FALSE(r.ValueExists("Comments")) << "only the open key's values";
  // Forward slashes, lower case and a trailing slash are expected to find the key. The empty name
  // reads the "@" default value.
  ASSERT_TRUE(r.OpenKeyReadOnly("software/classes/clsid/{9999}/inprocserver32/"));
  EXPECT_EQ(r.ReadString(""), "C:\\windows\\system32\\lib9999.dll") << "the default value";
}

// Texts as Wine writes them: escapes in key names, value names and values;
// names in any letter case, Cyrillic too; Windows line ends.
TEST(Registry, EscapesAndNames) {
  const struct {
    const char* name;
    QByteArray header, valueLine;
    QString key, value, expected;
  } cases[] = {
      {"hex escapes", "[Software\\\\Vvod]", "\"Name\"=\"\\x0412\\x0432\\x043e\\x0434\"", "Software\\Vvod", "Name",
       QString::fromUtf8("Ввод")},
      {"raw UTF-8", "[Software\\\\Vvod]", "\"Name\"=\"Ввод\"", "Software\\Vvod", "Name", QString::fromUtf8("Ввод")},
      {"a hex escape ends at four digits", "[Software\\\\Vvod]", "\"Name\"=\"\\x00411\"", "Software\\Vvod", "Name",
       "A1"},
      {"octal and C escapes", "[Software\\\\Vvod]", "\"Name\"=\"a\\101\\tb\\nc\\\\d\\\"e\\0\"", "Software\\Vvod",
       "Name", QStringLiteral("aA\tb\nc\\d\"e") + QChar(0)},
      {"escaped value name", "[Software\\\\Vvod]", "\"Na\\\"me\"=\"v\"", "Software\\Vvod", "na\"ME", "v"},
      {"escaped key name", "[Software\\\\Caf\\xe9\\\\A\\]B] 17", "\"Name\"=\"v\"", "SOFTWARE\\CAFÉ\\a]b", "Name", "v"},
      {"Cyrillic key, other case", "[Software\\\\\\x0414\\x041f\\x0423]", "\"Name\"=\"v\"",
       QString::fromUtf8("software\\дпу"), "Name", "v"},
      {"a letter that folds to ASCII (Kelvin sign)", "[Software\\\\\xE2\x84\xAA" "ey]", "\"Name\"=\"v\"",
       "software\\KEY", "Name", "v"},
      {"REG_SZ written as str", "[Software\\\\Vvod]", "\"Name\"=str:\"v\"", "Software\\Vvod", "Name", "v"},
      {"Windows line ends", "[Software\\\\Vvod] 1\r", "\"Name\"=\"v\"\r", "Software\\Vvod", "Name", "v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    // A decoy key with a value of the same name comes first, so a read from the wrong key shows up
    // as "other".
    TRegistry r(WriteReg(dir, "[Software\\\\Other]\n\"Name\"=\"other\"\n\n" + c.header + "\n" + c.valueLine + "\n", false));
    ASSERT_TRUE(r.OpenKeyReadOnly(c.key));
    ASSERT_TRUE(r.ValueExists(c.value));
    EXPECT_EQ(r.ReadString(c.value), c.expected);
  }
}

// Only texts are read as texts; broken lines are passed over; a line too
// long to be read loses only itself.
TEST(Registry, ValueTypesAndBrokenLines) {
  QTemporaryDir dir;
  // 3 << 20 bytes, i.e. 3 MiB, longer than a 1 MiB block. The value line and the key header built
  // from it are both expected to be dropped while the next line is still read.
  const QByteArray huge(3 << 20, 'x');
  TRegistry r(WriteReg(dir,
                       "[Software\\\\Vvod]\n"
                       "\"Dword\"=dword:0000000a\n"
                       "\"Multi\"=str(7):\"a\\0b\\0\"\n"
                       "\"Expand\"=hex(2):25,00,00,00\n"
                       "\"Unclosed\"=\"C:\\\\vvod\n"
                       "\"Huge\"=\"" + huge + "\"\n"
                       "\"After\"=\"still read\"\n"
                       "[Software\\\\" + huge + "]\n"
                       "\"Lost\"=\"belongs to the long key\"\n",
                       false));
  ASSERT_TRUE(r.OpenKeyReadOnly("Software\\Vvod"));
  // A dword, a str(7) and a hex(2) value all exist, but ReadString must refuse each of them as not
  // a text.
  for (const char* name : {"Dword", "Multi", "Expand"}) {
    EXPECT_TRUE(r.ValueExists(name)) << name;
    EXPECT_THROW(r.ReadString(name), ERegistryException) << name;
  }
  EXPECT_FALSE(r.ValueExists("Unclosed"));
  EXPECT_FALSE(r.ValueExists("Huge"));
  EXPECT_EQ(r.ReadString("After"), "still read");
  // "Lost" follows the oversized key header. The test expects it not to be filed under
  // Software\Vvod.
  EXPECT_FALSE(r.ValueExists("Lost"));
}

// The same reading from any stream.
TEST(Registry, ReadsAKeyFromAStream) {
  QBuffer in;
  // The stream carries "#arch=win64", so kUninstall resolves to the Wow6432Node line of
  // kUninstallKeyLine.
  in.setData("WINE REGISTRY Version 2\n#arch=win64\n" + kUninstallKeyLine + "\"InstallLocation\"=\"C:\\\\vvod\"\n");
  in.open(QIODevice::ReadOnly);
  TRegistry::TValues values;
  ASSERT_TRUE(TRegistry::ReadKey(in, kUninstall, &values));
  EXPECT_EQ(values.value("installlocation").toString(), "C:\\vvod");
  // The first read consumed the stream, so it is rewound. A failed ReadKey is expected to clear
  // the values left from the previous call.
  in.seek(0);
  EXPECT_FALSE(TRegistry::ReadKey(in, "Software\\Other", &values));
  EXPECT_TRUE(values.isEmpty());
}

// The file is read in blocks of 1 MiB: a key line, or the value line after
// it, that the end of a block splits is read whole.
TEST(Registry, LinesSplitBetweenReads) {
  const QByteArray head = "WINE REGISTRY Version 2\n\n[Software\\\\Pad]\n\"Pad\"=\"";
  const QByteArray key = "[Software\\\\Vvod] 1\n\"Name\"=\"v\"\n";
  for (const int shift : {-40, -17, -2, -1, 0, 1, 2, 17, 40}) {
    SCOPED_TRACE(shift);
    // The key line starts shift bytes after the end of the first block.
    const qsizetype pad = (1 << 20) + shift - head.size() - 2;
    QBuffer in;
    in.setData(head + QByteArray(pad, 'x') + "\"\n" + key);
    ASSERT_EQ(in.data().indexOf('['), head.indexOf('['));
    ASSERT_EQ(in.data().indexOf("[Software\\\\Vvod]"), (1 << 20) + shift);
    in.open(QIODevice::ReadOnly);
    TRegistry::TValues values;
    ASSERT_TRUE(TRegistry::ReadKey(in, "Software\\Vvod", &values));
    EXPECT_EQ(values.value("name").toString(), "v");
    in.seek(0);
    ASSERT_TRUE(TRegistry::ReadKey(in, "Software\\Pad", &values));
    // For shift ≥ 1 the Pad value line itself runs past the block end, so its length must still
    // come out as pad.
    EXPECT_EQ(values.value("pad").toString().size(), pad);
  }
}
