#include "platform/registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {
const char* kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{888B9802-4FDC-48C9-AB3C-3706F3D0700E}";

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
  EXPECT_FALSE(r.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{70A72FDE-33F3-4B6D-B4ED-32BA66E01511}"));
  EXPECT_FALSE(r.ValueExists("InstallLocation"));
}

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

TEST(Registry, MissingFileIsAnEmptyRegistry) {
  TRegistry r("/nonexistent/system.reg");
  EXPECT_FALSE(r.OpenKeyReadOnly(kUninstall));
}
