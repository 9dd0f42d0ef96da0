// The plug-in framework: the host's manager loading real libraries, and the
// base object's destroy event and command list.

#include "ShellTestSupport.h"
#include "platform/app/ScriptedApplication.h"
#include "platform/core/Exceptions.h"
#include "platform/pluginfw/PlugInManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A failed open stops only this helper, not the calling test, so the test goes on and its later
// expectations report the trouble.
void WriteText(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// Each test gets its own temporary folder and application object; SetUpTestSuite makes sure the
// shared application exists before the first test of the suite.
class PlugInManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shelltest::EnsureApplication(); }
  QTemporaryDir fDir;
  platform::TScriptedApplicationObject fApp;
  QString Path(const char* name) const { return fDir.filePath(QString::fromLatin1(name)); }
};

}  // namespace

// Three ways a library can fail to be a plug-in: the file is missing, the file is not a library at
// all, or it is a real library that lacks the entry. Each must throw a platform::Exception whose
// message names the file and gives the reason, and the manager must still hold no plug-ins after
// each refusal.
TEST_F(PlugInManagerTest, LibrariesThatAreNoPlugInsAreRefusedWithTheirName) {
  WriteText(Path("libtext.so"), "not a library");
  struct Case {
    QString path;
    const char* reason;
  };
  // For the first two cases the expected reason is just the file name. The third case expects text
  // that mentions RegisterPlugin.
  const Case cases[] = {
      {Path("libmissing.so"), "libmissing.so"},
      {Path("libtext.so"), "libtext.so"},
      {QStringLiteral(SAMPLE_LIBRARY), "не экспортирует RegisterPlugin"},
  };
  platform::TPlugInManager manager(&fApp);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    try {
      manager.LoadPlugin(c.path);
      // Reaching this line means LoadPlugin returned normally, which a refused library must never
      // do.
      ADD_FAILURE() << "loaded";
    } catch (const platform::Exception& e) {
      // fileName() drops the folder, so the message only has to contain the bare name, for example
      // "libtext.so".
      EXPECT_TRUE(e.Message().contains(QFileInfo(c.path).fileName())) << e.what();
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.reason))) << e.what();
    }
    EXPECT_EQ(manager.Count(), 0);
  }
}

// The folder holds one real plug-in, one library without the entry, one broken .so and a text
// file. The test expects an empty list back and exactly one plug-in loaded. FileName is compared
// with the absolute path, and running an unknown command name returns false rather than throwing.
TEST_F(PlugInManagerTest, FolderLoadsOnlyLibrariesThatExportTheEntry) {
  ASSERT_TRUE(QFile::copy(QStringLiteral(TORVEX_LIBRARY), Path("libTorvex.so")));
  ASSERT_TRUE(QFile::copy(QStringLiteral(SAMPLE_LIBRARY), Path("libsample.so")));
  WriteText(Path("libbroken.so"), "not a library");
  WriteText(Path("readme.txt"), "text");

  platform::TPlugInManager manager(&fApp);
  EXPECT_EQ(manager.LoadFolder(fDir.path()), QStringList());
  ASSERT_EQ(manager.Count(), 1);
  EXPECT_EQ(manager.FileName(0), QFileInfo(Path("libTorvex.so")).absoluteFilePath());
  EXPECT_EQ(manager.PlugIn(0)->PluginID(), QStringLiteral("VarnelPlugin"));
  EXPECT_FALSE(manager.ExecuteCommand(QStringLiteral("NoSuchCommand")));
  manager.UnloadAll();
  EXPECT_EQ(manager.Count(), 0);
}

namespace {
// Counts OnDestroy calls through the given pointer. The destructor calls DoDestroy while the
// derived object and its captured this are still alive.
class TCountingPlugIn : public platform::TPlugIn {
 public:
  explicit TCountingPlugIn(int* events) : fEvents(events) {
    OnDestroy = [this](platform::TPlugIn*) { ++*fEvents; };
  }
  ~TCountingPlugIn() override { DoDestroy(); }

 private:
  int* fEvents;
};
}  // namespace

// Commands are run by their position in Commands(): an index inside the list runs the handler if
// there is one, and an index outside it throws.
TEST(PlugInBaseTest, DestroyEventRunsOnceAndCommandsAreCheckedByIndex) {
  int events = 0;
  auto* plugIn = new TCountingPlugIn(&events);
  int runs = 0;
  platform::TPluginCommand command;
  command.Name = QStringLiteral("One");
  command.OnExecute = [&](platform::TPluginCommand* sender) {
    EXPECT_EQ(sender->Name, QStringLiteral("One"));
    ++runs;
  };
  plugIn->Commands().append(command);
  platform::TPluginCommand noHandler;
  noHandler.Name = QStringLiteral("NoHandler");
  plugIn->Commands().append(noHandler);

  plugIn->ExecuteCommand(0);
  plugIn->ExecuteCommand(1);  // a command without handler does nothing
  EXPECT_EQ(runs, 1);
  // Index 2 is one past the two commands added, and -1 is below the range, so both must throw.
  EXPECT_THROW(plugIn->ExecuteCommand(2), platform::Exception);
  EXPECT_THROW(plugIn->CommandName(-1), platform::Exception);

  platform::IPlugIn* asInterface = plugIn;
  // An events value of 1 requires the handler to have fired exactly once during the whole chain of
  // destructors.
  delete asInterface;  // through the virtual destructor
  EXPECT_EQ(events, 1);
}
