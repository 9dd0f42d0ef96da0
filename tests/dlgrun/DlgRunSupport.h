#pragma once
// The export dialog on a real host (the embedded Firebird demo database) and
// a real data.db, with a small in-test host around the host's own directory
// classes:
//   - TCountingServer passes every call to the real application server and
//     records the methods called by name; it can be told to fail one method;
//   - TTestPersonalDirectory is the host's personal directory whose divisions
//     view confirms a preset choice, and whose remote server can be taken away;
//   - TTestDirectoryAccess is the host's main form: the personal directory
//     and a card list with preset selected keys (or none).
// TRunFixture makes one dialog that has been shown (settings file, database,
// organisation, check lists) and passed the version gate, so that btnRun is
// enabled; Press() clicks it.

#include "generator/uPackageGenerator.h"
#include "host/HostDirectories.h"
#include "platform/app/ScriptedApplication.h"
#include "platform/core/Exceptions.h"
#include "platform/controls/Controls.h"
#include "platform/core/Text.h"
#include "platform/settings/IniFile.h"
#include "platform/shell/Shell.h"
#include "plugin/frmExportDataToDPU.h"
#include "tests/support/DpuDbFixture.h"
#include "tests/support/HostDbFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// Readable texts in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace dlgrun {

using platform::TIntfPtr;

inline void EnsureQtApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "test_dlgrun";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
}

class TCountingServer : public platform::TInterfacedObject<platform::IAppServer> {
 public:
  explicit TCountingServer(TIntfPtr<platform::IAppServer> inner) : fInner(std::move(inner)) {}

  void GetRecords(const QString& providerName, const QString& commandText, platform::TDataPacket& packet) override {
    ++GetRecordsCount;
    fInner->GetRecords(providerName, commandText, packet);
  }
  QVariant Invoke(const QString& methodName, QVariantList& args) override {
    Invoked << methodName;
    if (platform::SameText(methodName, FailMethod))
      throw platform::Exception(QStringLiteral("Метод %1 недоступен").arg(methodName));
    return fInner->Invoke(methodName, args);
  }

  int GetRecordsCount = 0;
  QStringList Invoked;
  QString FailMethod;  // this method raises instead of answering

 private:
  TIntfPtr<platform::IAppServer> fInner;
};

// A directory view that confirms the keys it was given.
class TPresetView : public host::TDirectoryViewBase {
 public:
  explicit TPresetView(const QVariantList& ids) : TDirectoryViewBase(DIRECTORY_DIVISIONS, QString()) {
    fSelected = ids;
  }
  bool Execute(void*) override { return true; }
};

class TTestPersonalDirectory : public host::TPersonalDirectory {
 public:
  explicit TTestPersonalDirectory(TIntfPtr<platform::IAppServer> server) : TPersonalDirectory(std::move(server)) {}
  TIntfPtr<IDirectoryView> OpenDirectoryView(int Number) override {
    if (Number != DIRECTORY_DIVISIONS) throw platform::Exception(QStringLiteral("No such view"));
    return TIntfPtr<IDirectoryView>(new TPresetView(Divisions));
  }
  TIntfPtr<IHostRemoteServer> GetRemoteServer() override {
    ++RemoteServerCalls;
    return NoServer ? TIntfPtr<IHostRemoteServer>() : TPersonalDirectory::GetRemoteServer();
  }

  QVariantList Divisions;  // what the divisions view confirms
  bool NoServer = false;
  int RemoteServerCalls = 0;
};

class TTestDirectoryAccess : public platform::TInterfacedObject<IDirectoryAccess> {
 public:
  explicit TTestDirectoryAccess(TIntfPtr<IPersonalDirectory> personal) : fPersonal(std::move(personal)) {}
  TIntfRef GetPersonalDirectory() override { return TIntfRef(fPersonal.get()); }
  TIntfRef GetActiveCardList() override {
    ++CardListCalls;
    if (!HasCardList) return {};
    return TIntfRef(new TPresetView(CardIds));
  }
  TIntfRef GetDirectory(int) override { return {}; }

  bool HasCardList = true;
  QVariantList CardIds;  // the persons selected in the card list
  int CardListCalls = 0;

 private:
  TIntfPtr<IPersonalDirectory> fPersonal;
};

// The run's day: the dialog proposes quarter 2 of 2025, the demo data's.
inline QDate RunDay() { return QDate(2025, 7, 10); }

class TRunFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApplication(); }

  TRunFixture() : fScope(&fApp) {
    fApp.SetDefaultAnswer(false);
    TExportDataToDPUFrm::Clock = [] { return RunDay(); };
    SetTodayFunc([] { return RunDay(); });
    TExportDataToDPUFrm::StartProgram = [this](const QString& file, const QString& dir) {
      Started << file + QStringLiteral(" @ ") + dir;
    };
    fServer = TIntfPtr<TCountingServer>(new TCountingServer(fHost.AppServer()));
    fDirectory = TIntfPtr<TTestPersonalDirectory>(new TTestPersonalDirectory(fServer));
    fAccess = TIntfPtr<TTestDirectoryAccess>(new TTestDirectoryAccess(fDirectory));
    QDir().mkpath(ProgramFolder());
    WriteSettings();
  }
  ~TRunFixture() override {
    fDialog.reset();
    TExportDataToDPUFrm::StartProgram = [](const QString& file, const QString& dir) {
      platform::OpenProgramFile(file, dir);
    };
    SetTodayFunc(nullptr);
  }

  QString IniPath() const { return fDir.filePath(QStringLiteral("host.ini")); }
  QString ProgramFolder() const { return fDir.filePath(QStringLiteral("dpu")); }

  void SetSetting(const QString& key, const QString& value) {
    platform::TIniFile(IniPath()).WriteString(QStringLiteral("DPU_EXPORT"), key, value);
  }

  // The settings a user of the demo data would have saved.
  void WriteSettings() {
    QFile::remove(IniPath());
    const std::pair<const char*, const char*> keys[] = {
        {"DatabasePath", nullptr}, {"ProgramPath", nullptr}, {"Run", "0"},          {"Close", "0"},
        {"SHOW EDITOR", "0"},      {"CHANGE", "1"},          {"GENERAL_ID", "2201"}, {"INTERNAL_ID", "2202"},
        {"EXTERNAL_ID", "2203"},   {"WORKERS", "1"},         {"DIV_OUTPUT", "4"},   {"POST_OUTPUT", "1"},
    };
    for (const auto& [key, value] : keys) {
      QString text = value ? QString::fromUtf8(value) : QString();
      if (!value) text = QString::fromUtf8(key) == QStringLiteral("DatabasePath") ? fDpu.Folder() : ProgramFolder();
      SetSetting(QString::fromUtf8(key), text);
    }
  }

  // Drops the dialog (which saves its choices on destruction) and puts the
  // fixture's settings back, so the next dialog starts as the first did.
  void NewDialog() {
    fDialog.reset();
    WriteSettings();
  }

  // A dialog bound to the in-test host, shown (without its window) and
  // through the version gate; the records of the showing are cleared.
  TExportDataToDPUFrm& Dialog() {
    if (fDialog) return *fDialog;
    fDialog = std::make_unique<TExportDataToDPUFrm>();
    fDialog->SetDirectoryAccess(TIntfPtr<IDirectoryAccess>(fAccess.get()));
    fDialog->SetPersonalDirectory(TIntfPtr<IPersonalDirectory>(fDirectory.get()));
    fDialog->SetIniFileName(IniPath());
    QObject::connect(fDialog.get(), &QDialog::rejected, [this] { ++Rejected; });
    fDialog->FormShow();
    fDialog->Timer1->stop();
    fDialog->Timer1Timer();
    EXPECT_TRUE(fDialog->btnRun->isEnabled()) << fApp.Texts().join('|').toStdString();
    if (fDialog->Organization.RecordCount() == 1) {
      EXPECT_EQ(fDialog->OrganizationLookup->Value().toInt(), 1) << fApp.Texts().join('|').toStdString();
    }
    // The three inclusion boxes start unticked; the user ticks them.
    fDialog->eIncludeHire->setChecked(true);
    fDialog->eIncludeDismiss->setChecked(true);
    fDialog->eIncludeMovement->setChecked(true);
    fApp.ClearRecords();
    fServer->Invoked.clear();
    fServer->GetRecordsCount = 0;
    fAccess->CardListCalls = 0;
    fDirectory->RemoteServerCalls = 0;
    return *fDialog;
  }

  // Presses "Выполнить" as the user does: the click reaches the handler
  // through the dialog's error reporting.
  void Press() {
    ASSERT_TRUE(Dialog().btnRun->isEnabled());
    Dialog().btnRun->click();
  }

  // Picks divisions through the dialog's picker (the host's view confirms).
  void PickDivisions(const QVariantList& ids) {
    fDirectory->Divisions = ids;
    Dialog().btnDivisionClick();
  }

  qint64 Count(const char* table, const QString& where = QString()) { return fDpu.Count(QString::fromLatin1(table), where); }

  testsupport::THostDbFixture fHost;
  testsupport::TDpuDbFixture fDpu;
  platform::TScriptedApplicationObject fApp;
  platform::TScopedApplication fScope;
  QTemporaryDir fDir;
  TIntfPtr<TCountingServer> fServer;
  TIntfPtr<TTestPersonalDirectory> fDirectory;
  TIntfPtr<TTestDirectoryAccess> fAccess;
  std::unique_ptr<TExportDataToDPUFrm> fDialog;
  QStringList Started;  // "file @ folder" of every program started
  int Rejected = 0;     // how often the dialog was closed
};

}  // namespace dlgrun
