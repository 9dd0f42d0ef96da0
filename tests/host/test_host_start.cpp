// The stand-in host's options and its first start on an empty data folder.

#include "host/HostApplication.h"
#include "platform/core/Exceptions.h"
#include "platform/settings/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>


TEST(HostOptionsTest, ArgumentsAndSettingsFile) {
  const host::THostOptions o = host::ParseHostOptions(
      {"dpuhost", "--plugins", "/p1", "--data", "/d", "--hostdb", "srv:/db/host.fdb", "--server-version", "3.15.9.0",
       "--report-dir", "/r", "/x/libA.so", "--plugins", "/p2"});
  EXPECT_EQ(o.PluginDirs, (QStringList{"/p1", "/p2"}));
  EXPECT_EQ(o.DataDir, QStringLiteral("/d"));
  EXPECT_EQ(o.HostDb, QStringLiteral("srv:/db/host.fdb"));
  EXPECT_EQ(o.ServerVersion, QStringLiteral("3.15.9.0"));
  EXPECT_EQ(o.ReportDir, QStringLiteral("/r"));
  EXPECT_EQ(o.PluginFiles, QStringList{"/x/libA.so"});
  EXPECT_EQ(host::ParseHostOptions({"dpuhost"}).ServerVersion, QStringLiteral("3.16.0.0"));
  EXPECT_THROW(host::ParseHostOptions({"dpuhost", "--data"}), platform::Exception);
  EXPECT_THROW(host::ParseHostOptions({"dpuhost", "--bogus"}), platform::Exception);

  const std::pair<const char*, const char*> names[] = {
      {"/opt/host/dpuhost", "/opt/host/dpuhost.ini"},
      {"/opt/host/Kadry.exe", "/opt/host/Kadry.ini"},
      {"/opt/my.dir/dpuhost", "/opt/my.dir/dpuhost.ini"},  // a dot in the folder only
      {"/opt/a.b.c", "/opt/a.b.ini"},
  };
  for (const auto& [exe, ini] : names) EXPECT_EQ(host::SettingsFileOf(exe), QString::fromLatin1(ini));
}

TEST(HostStartTest, FirstStartMakesTheDemoDataAndLoadsThePlugIn) {
  if (!QApplication::instance()) {
    static int argc = 1;
    static char name[] = "test_host";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  QTemporaryDir dir;
  host::THostOptions options;
  options.DataDir = dir.filePath("demo");
#ifdef TORVEX_LIBRARY
  options.PluginFiles << QStringLiteral(TORVEX_LIBRARY);
#endif
  {
    host::THostApplication app(options);
    app.Start();
    EXPECT_TRUE(QFileInfo(dir.filePath("demo/host.fdb")).isFile());
    EXPECT_TRUE(QFileInfo(dir.filePath("demo/dpu/data.db")).isFile());
    EXPECT_GT(app.MainForm()->CardList()->model()->rowCount(), 0);
    EXPECT_EQ(app.LoadErrors(), QStringList());
#ifdef TORVEX_LIBRARY
    EXPECT_EQ(app.Manager().Count(), 1);
    EXPECT_EQ(app.MainForm()->PluginMenu()->actions().size(), 1);
#endif
    // The host's application object serves the plug-in: its main form is
    // the window, which gives the host's directories.
    EXPECT_EQ(app.ApplicationObject().MainForm(), static_cast<IDirectoryAccess*>(app.MainForm()));
  }
  // A second start on the same folder reuses the data.
  host::THostApplication again(options);
  again.Start();
  EXPECT_GT(again.MainForm()->CardList()->model()->rowCount(), 0);
}
