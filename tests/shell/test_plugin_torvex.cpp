// The built plug-in library loaded by the stand-in host's manager: identity,
// exported symbols, the command's dialog and its caption, the application
// object swap, and the command's refusals.

#include "ShellTestSupport.h"
#include "host/HostDirectories.h"
#include "host/HostMainForm.h"
#include "hostintf/uDirectoryIntf.h"
#include "platform/app/ScriptedApplication.h"
#include "platform/core/Exceptions.h"
#include "platform/pluginfw/PlugInManager.h"
#include "tests/support/HostDbFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const char* kDialogClass = "TExportDataToDPUFrm";
const QString kLibrary = QStringLiteral(TORVEX_LIBRARY);

class TorvexTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shelltest::EnsureApplication(); }

  void SetUp() override {
    // The command's dialog keeps its settings beside this test program; test
    // processes that show it take turns.
    fIniLock.setStaleLockTime(0);
    ASSERT_TRUE(fIniLock.lock());
    fApp.SetDefaultAnswer(false);
    fForm = std::make_unique<host::THostMainForm>(fDb.AppServer());
    fApp.SetMainForm(static_cast<IDirectoryAccess*>(fForm.get()));
  }

  // Runs the command of the plug-in and returns the caption of the dialog it
  // showed (closing it); empty when no dialog was shown.
  QString RunAndReadCaption(platform::TPlugInManager& manager, int plugIn = 0) {
    QString caption;
    shelltest::WhileModal(
        kDialogClass,
        [&](QWidget* w) {
          caption = w->windowTitle();
          static_cast<QDialog*>(w)->reject();
        },
        [&] { manager.ExecuteCommand(plugIn, 0); });
    return caption;
  }

  QString Path(const QString& name) const { return fDir.filePath(name); }

  static QString IniFile() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return program.absolutePath() + QLatin1Char('/') + program.completeBaseName() + QStringLiteral(".ini");
  }

  QLockFile fIniLock{IniFile() + QStringLiteral(".lock")};

  testsupport::THostDbFixture fDb;
  platform::TScriptedApplicationObject fApp;
  platform::TScopedApplication fScope{&fApp};
  std::unique_ptr<host::THostMainForm> fForm;
  QTemporaryDir fDir;
};

}  // namespace

TEST_F(TorvexTest, IdentityCommandAndDescriptor) {
  platform::TPlugInManager manager(&fApp);
  manager.LoadPlugin(kLibrary);
  platform::IPlugIn* p = manager.PlugIn(0);
  EXPECT_EQ(p->Description(), QStringLiteral("Export data to DPU"));
  EXPECT_EQ(p->PluginID(), QStringLiteral("VarnelPlugin"));
  ASSERT_EQ(p->CommandCount(), 1);
  EXPECT_EQ(p->CommandName(0), QStringLiteral("DPUExport"));
  EXPECT_EQ(p->CommandCaption(0), QStringLiteral("Экспорт данных в ДПУ"));
  EXPECT_EQ(p->CommandShortCut(0), 0);
  // windows-1251 bytes, as the declaration says; CR LF; no line end at the end.
  const QByteArray expected =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<plugin>\r\n"
      "  <name>Export \xE2 \xC4\xCF\xD3</name>\r\n  <type>CardListIndex</type>\r\n  \r\n</plugin>";
  EXPECT_EQ(p->CommandData(0), expected);
  // Read as its declaration says, the name is the Cyrillic text.
  QStringDecoder cp1251("windows-1251");
  if (cp1251.isValid()) {
    const QString text = cp1251.decode(p->CommandData(0));
    EXPECT_TRUE(text.contains(QStringLiteral("<name>Export в ДПУ</name>"))) << text.toStdString();
  }
}

TEST_F(TorvexTest, LibraryExportsOnlyRegisterPlugin) {
  QProcess nm;
  nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), kLibrary});
  ASSERT_TRUE(nm.waitForFinished(30000));
  ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
  QStringList names;
  for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() >= 3) names << QString::fromLatin1(parts[2]);
  }
  EXPECT_EQ(names, QStringList{QStringLiteral("RegisterPlugin")});
}

TEST_F(TorvexTest, DialogCaptionCarriesTheFileVersion) {
  struct Case {
    QString file;
    int version[4];  // all -1: the record is removed
    QString caption;
  };
  const Case cases[] = {
      {QStringLiteral("libv1234.so"), {1, 2, 3, 4}, QStringLiteral("Экспорт данных в ДПУ  [ v.1.2.3.4 ]")},
      {QStringLiteral("libv10.so"), {10, 0, 255, 7}, QStringLiteral("Экспорт данных в ДПУ  [ v.10.0.255.7 ]")},
      {QStringLiteral("libnover.so"), {-1, -1, -1, -1}, QStringLiteral("Экспорт данных в ДПУ  [ v. ]")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption.toStdString());
    const QString copy = Path(c.file);
    if (c.version[0] < 0)
      shelltest::CopyWithoutVersion(kLibrary, copy);
    else
      shelltest::CopyWithVersion(kLibrary, copy, c.version[0], c.version[1], c.version[2], c.version[3]);
    platform::TPlugInManager manager(&fApp);
    manager.LoadPlugin(copy);
    EXPECT_EQ(RunAndReadCaption(manager), c.caption);
  }
  // The library as built carries the project's version.
  platform::TPlugInManager manager(&fApp);
  manager.LoadPlugin(kLibrary);
  EXPECT_EQ(RunAndReadCaption(manager),
            QStringLiteral("Экспорт данных в ДПУ  [ v.%1 ]").arg(QStringLiteral(DPU_PROJECT_VERSION)));
}

TEST_F(TorvexTest, EachRunShowsAFreshDialogAndReleasesItAndTheReferences) {
  platform::TPlugInManager manager(&fApp);
  manager.LoadPlugin(kLibrary);
  const TIntfRef personal = fForm->GetPersonalDirectory();
  auto* directory = static_cast<host::TPersonalDirectory*>(static_cast<IPersonalDirectory*>(personal.get()));
  const int32_t refsBefore = directory->RefCount();

  QFile::remove(IniFile());
  QList<QPointer<QWidget>> dialogs;
  QStringList captions;
  for (int run = 0; run < 2; ++run) {
    bool seenMarker = false;
    bool deleteTicked = false;
    bool runTicked = true;
    const bool shown = shelltest::WhileModal(
        kDialogClass,
        [&](QWidget* w) {
          seenMarker = w->property("usedBefore").toBool();
          w->setProperty("usedBefore", true);
          captions << w->windowTitle();
          dialogs << QPointer<QWidget>(w);
          // The first dialog changes two choices; the second one shows them.
          auto* deleteBox = w->findChild<QCheckBox*>(QStringLiteral("eDeleteFromPU2"));
          auto* runBox = w->findChild<QCheckBox*>(QStringLiteral("eRunVvod"));
          if (deleteBox && runBox) {
            deleteTicked = deleteBox->isChecked();
            runTicked = runBox->isChecked();
            deleteBox->setChecked(true);
            runBox->setChecked(false);
          }
          static_cast<QDialog*>(w)->reject();
        },
        [&] { manager.ExecuteCommand(0, 0); });
    ASSERT_TRUE(shown);
    EXPECT_FALSE(seenMarker) << "run " << run << " reused a dialog";
    EXPECT_TRUE(dialogs.last().isNull()) << "run " << run << " left its dialog alive";
    EXPECT_EQ(directory->RefCount(), refsBefore) << "run " << run << " kept a reference";
    EXPECT_EQ(deleteTicked, run == 1) << "run " << run;
    EXPECT_EQ(runTicked, run == 0) << "run " << run;
  }
  EXPECT_EQ(captions[0], captions[1]);  // the version is appended once per dialog
  QFile::remove(IniFile());
}

TEST_F(TorvexTest, HostApplicationObjectStandsInWhileThePlugInLives) {
  platform::TPlugInManager manager(&fApp);
  manager.LoadPlugin(kLibrary);  // A
  manager.LoadPlugin(kLibrary);  // B: the same library, loaded once
  EXPECT_EQ(manager.PlugIn(0)->CurrentApplication(), &fApp);

  // A message box the plug-in shows goes to the host's application object.
  fApp.SetMainForm(nullptr);
  manager.ExecuteCommand(0, 0);
  ASSERT_EQ(fApp.Texts(platform::TMsgKind::Error).size(), 1);

  // Freeing A puts the library's own application object back (B still keeps
  // the library loaded and reports what it uses).
  manager.UnloadPlugin(0);
  platform::TApplicationObject* own = manager.PlugIn(0)->CurrentApplication();
  EXPECT_NE(own, &fApp);
  EXPECT_NE(own, nullptr);
}

namespace {

// A host main form whose personal directory is given by the test.
class TTestDirectoryAccess : public platform::TInterfacedObject<IDirectoryAccess> {
 public:
  explicit TTestDirectoryAccess(TIntfRef personal) : fPersonal(std::move(personal)) {}
  TIntfRef GetPersonalDirectory() override { return fPersonal; }
  TIntfRef GetActiveCardList() override { return {}; }
  TIntfRef GetDirectory(int) override { return {}; }

 private:
  TIntfRef fPersonal;
};

}  // namespace

TEST_F(TorvexTest, CommandRefusesToOpenADialogWithoutTheHostDirectories) {
  platform::TPlugInManager manager(&fApp);
  manager.LoadPlugin(kLibrary);

  // A personal directory that is no IPersonalDirectory: the cast error leaves
  // the command before a dialog exists.
  platform::TIntfPtr<TTestDirectoryAccess> wrongType(
      new TTestDirectoryAccess(TIntfRef(new host::TDirectoryViewBase(1, QStringLiteral("not a directory")))));
  fApp.SetMainForm(wrongType.get());
  bool shown = shelltest::WhileModal(kDialogClass, [](QWidget* w) { w->close(); },
                                     [&] { EXPECT_THROW(manager.ExecuteCommand(0, 0), platform::EIntfCastError); });
  EXPECT_FALSE(shown);

  // No main form, a main form without IDirectoryAccess, an empty personal
  // directory: an error box each, no dialog.
  platform::TIntfPtr<TTestDirectoryAccess> empty(new TTestDirectoryAccess(TIntfRef()));
  platform::TIntfPtr<host::TDirectoryViewBase> noAccess(new host::TDirectoryViewBase(1, QStringLiteral("x")));
  platform::IInterface* forms[] = {nullptr, noAccess.get(), empty.get()};
  for (platform::IInterface* form : forms) {
    fApp.ClearRecords();
    fApp.SetMainForm(form);
    shown = shelltest::WhileModal(kDialogClass, [](QWidget* w) { w->close(); }, [&] { manager.ExecuteCommand(0, 0); });
    EXPECT_FALSE(shown);
    ASSERT_EQ(fApp.Texts(platform::TMsgKind::Error).size(), 1);
    EXPECT_TRUE(fApp.Texts(platform::TMsgKind::Error)[0].contains(QStringLiteral("Экспорт данных в ДПУ невозможен")));
  }
}
