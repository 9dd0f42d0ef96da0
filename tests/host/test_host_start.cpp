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


// Every option in one command line, in both the "--name value" and "--name=value" forms. A
// repeated --plugins collects both folders in order, and a bare path becomes a plug-in file. In
// "--screenshot=/s/a=b.png" only the first "=" splits name from value, so the value keeps its own
// "=".
TEST(HostOptionsTest, EachOptionTakesItsValue) {
  const host::THostOptions o = host::ParseHostOptions(
      {"dpuhost", "--plugins", "/p1", "--data", "/d", "--hostdb", "srv:/db/host.fdb", "--server-version", "3.15.9.0",
       "--report-dir", "/r", "/x/libA.so", "--plugins=/p2", "--run-command", "DPUExport", "--screenshot=/s/a=b.png"});
  EXPECT_EQ(o.PluginDirs, (QStringList{"/p1", "/p2"}));
  EXPECT_EQ(o.DataDir, QStringLiteral("/d"));
  EXPECT_EQ(o.HostDb, QStringLiteral("srv:/db/host.fdb"));
  EXPECT_EQ(o.ServerVersion, QStringLiteral("3.15.9.0"));
  EXPECT_EQ(o.ReportDir, QStringLiteral("/r"));
  EXPECT_EQ(o.PluginFiles, QStringList{"/x/libA.so"});
  EXPECT_EQ(o.RunCommand, QStringLiteral("DPUExport"));
  EXPECT_EQ(o.Screenshot, QStringLiteral("/s/a=b.png"));
  EXPECT_FALSE(o.Help);
  // Without --server-version the parsed options carry the default 3.16.0.0.
  EXPECT_EQ(host::ParseHostOptions({"dpuhost"}).ServerVersion, QStringLiteral("3.16.0.0"));
}

TEST(HostOptionsTest, HelpAndWrongCommandLines) {
  using host::THostArguments;
  // The kind tells the parser whether Qt has already taken its arguments. With Raw, a single-dash
  // word with a value ("-style fusion") passes as Qt's. With WithoutQt, the same word is unknown.
  // A help flag is accepted after other options too.
  const struct {
    QStringList arguments;
    THostArguments kind;
    bool help;
    const char* error;  // the whole message; null when the line is right
  } cases[] = {
      {{"dpuhost", "--help"}, THostArguments::WithoutQt, true, nullptr},
      {{"dpuhost", "--data", "/d", "-h"}, THostArguments::WithoutQt, true, nullptr},
      {{"dpuhost", "-platform", "offscreen", "--help"}, THostArguments::Raw, true, nullptr},
      // Among the raw arguments a single dash may be Qt's; what Qt left is not.
      {{"dpuhost", "-style", "fusion"}, THostArguments::Raw, false, nullptr},
      {{"dpuhost", "-style"}, THostArguments::WithoutQt, false, "dpuhost: неизвестный параметр -style. Справка: dpuhost --help"},
      {{"dpuhost", "--bogus"}, THostArguments::Raw, false, "dpuhost: неизвестный параметр --bogus. Справка: dpuhost --help"},
      {{"dpuhost", "--bogus=1"}, THostArguments::WithoutQt, false, "dpuhost: неизвестный параметр --bogus. Справка: dpuhost --help"},
      {{"dpuhost", "--plugins"}, THostArguments::WithoutQt, false, "dpuhost: у параметра --plugins нет значения. Справка: dpuhost --help"},
      {{"dpuhost", "/lib.so", "--data"}, THostArguments::Raw, false, "dpuhost: у параметра --data нет значения. Справка: dpuhost --help"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    // Each line either parses, and then error must be null, or throws EHostOptionError, whose
    // whole message must match. A line wrongly thrown on is compared against "(accepted)" and so
    // fails.
    try {
      EXPECT_EQ(host::ParseHostOptions(c.arguments, c.kind).Help, c.help);
      EXPECT_EQ(c.error, nullptr) << "accepted";
    } catch (const host::EHostOptionError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.error ? c.error : "(accepted)"));
    }
  }
}

// The usage text must name every option with its placeholder, and the defaults: the server
// version, host.fdb and reports under the data folder, and the demo folder.
TEST(HostOptionsTest, TheUsageHasALineForEveryOptionWithItsDefault) {
  const QString usage = host::HostUsage();
  for (const char* line : {"--data ПАПКА", "--hostdb ФАЙЛ", "--hostdb СЕРВЕР:ПУТЬ", "--server-version ТЕКСТ",
                           "--report-dir ПАПКА", "--plugins ПАПКА", "--run-command ИМЯ", "--screenshot ФАЙЛ",
                           "-h, --help", "БИБЛИОТЕКА...", "3.16.0.0", "ПАПКА/host.fdb", "ПАПКА/reports",
                           "demo рядом с", "build/dev/demo"})
    EXPECT_TRUE(usage.contains(QString::fromUtf8(line))) << line;
}

// The settings file is the program's path with its last suffix replaced by ".ini", or ".ini" added
// when the name has none. A dot in a folder name is no suffix, and "a.b.c" loses only ".c".
TEST(HostOptionsTest, SettingsFile) {
  const std::pair<const char*, const char*> names[] = {
      {"/opt/host/dpuhost", "/opt/host/dpuhost.ini"},
      {"/opt/host/Kadry.exe", "/opt/host/Kadry.ini"},
      {"/opt/my.dir/dpuhost", "/opt/my.dir/dpuhost.ini"},  // a dot in the folder only
      {"/opt/a.b.c", "/opt/a.b.ini"},
  };
  for (const auto& [exe, ini] : names) EXPECT_EQ(host::SettingsFileOf(exe), QString::fromLatin1(ini));
}

TEST(HostStartTest, FirstStartMakesTheDemoDataAndLoadsThePlugIn) {
  // The host's widgets need a QApplication. argc and argv are static because QApplication keeps
  // references to them, and the instance is never deleted, so later tests in the process reuse it.
  if (!QApplication::instance()) {
    static int argc = 1;
    static char name[] = "test_host";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  QTemporaryDir dir;
  host::THostOptions options;
  // Only the data folder is set, and it does not exist yet, so Start has to make the demo in it.
  options.DataDir = dir.filePath("demo");
#ifdef TORVEX_LIBRARY
  options.PluginFiles << QStringLiteral(TORVEX_LIBRARY);
#endif
  {
    host::THostApplication app(options);
    app.Start();
    EXPECT_TRUE(QFileInfo(dir.filePath("demo/host.fdb")).isFile());
    EXPECT_TRUE(QFileInfo(dir.filePath("demo/dpu/data.db")).isFile());
    // Rows in the card list show the host read the demo database it has just made.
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
  // The block has destroyed the first application, so this second one opens the same data folder
  // with nothing else holding it.
  again.Start();
  EXPECT_GT(again.MainForm()->CardList()->model()->rowCount(), 0);
}
