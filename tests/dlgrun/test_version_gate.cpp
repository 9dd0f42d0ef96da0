// The host server version gate: the dialog's timer asks the real application
// server for its version text and enables the run button, refuses an old
// server, or reports a text that cannot be read as numbers.

#include "DlgRunSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

using namespace dlgrun;

QString RefusalText(const QString& version) {
  return QStringLiteral("Экспорт данных может работать с версией 3.16.00.00 и старше\n"
                        "Ваша версия программы - ") +
         version + QStringLiteral("\nНеобходимо обновить как минимум до 3.16.00.00");
}

class VersionGateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApplication(); }
  VersionGateTest() : fScope(&fApp) {
    fServer = TIntfPtr<TCountingServer>(new TCountingServer(fHost.AppServer()));
    fDirectory = TIntfPtr<TTestPersonalDirectory>(new TTestPersonalDirectory(fServer));
  }

  struct TOutcome {
    bool RunEnabled = false;
    int Rejected = 0;
    QStringList Messages;
    QStringList Errors;  // reported through the application object
    bool TimerActive = true;
  };

  // One dialog whose timer fires once through the dialog's own event path.
  TOutcome RunGate(bool withDirectory = true) {
    fApp.ClearRecords();
    TExportDataToDPUFrm dialog;
    if (withDirectory) dialog.SetPersonalDirectory(TIntfPtr<IPersonalDirectory>(fDirectory.get()));
    TOutcome out;
    QObject::connect(&dialog, &QDialog::rejected, [&] { ++out.Rejected; });
    EXPECT_FALSE(dialog.btnRun->isEnabled());
    dialog.Timer1->start(0);
    QElapsedTimer clock;
    clock.start();
    while (dialog.Timer1->isActive() && clock.elapsed() < 10000) QCoreApplication::processEvents();
    // Later timer periods would run the gate again: give them the chance.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    out.TimerActive = dialog.Timer1->isActive();
    out.RunEnabled = dialog.btnRun->isEnabled();
    out.Messages = fApp.Texts();
    out.Errors = fApp.HandledExceptions();
    dialog.SetPersonalDirectory(nullptr);
    return out;
  }

  testsupport::THostDbFixture fHost{false};
  platform::TScriptedApplicationObject fApp;
  platform::TScopedApplication fScope;
  TIntfPtr<TCountingServer> fServer;
  TIntfPtr<TTestPersonalDirectory> fDirectory;
};

TEST_F(VersionGateTest, VersionTextsAgainstTheThreshold) {
  struct Case {
    const char* version;
    bool enabled;
  };
  const Case cases[] = {
      {"3.16.0.0", true},    // 03160000
      {"3.12.30.0", false},  // 03123000
      {"3.16.00.00", true},  // 0316000000: "00" has the value 0 and becomes "000"
      {"3.9.99.99", false},  // 03099999
      {"4.0.0.0", true},     // 04000000
      {"3.16", false},       // 0316: too few parts
      {"3.100.0.0", true},   // 031000000
      {"3.16.05.0", true},   // 031600500
      {"3.16.0.0.1", true},  // 0316000001: every part counts
      {"3.15.99.99", false},
      {" 3.16.0.0\r\n", true},     // blanks and control characters are no part's
      {"3 16 0 0", true},          // ... and separate parts
      {"\"3\".16.0.0", true},      // a quoted part is taken whole
      {"3,16,0,0", true},          // a comma separates like a dot
  };
  for (const Case& c : cases) {
    const QString version = QString::fromUtf8(c.version);
    SCOPED_TRACE(c.version);
    fHost.Server().SetServerVersion(version);
    const TOutcome out = RunGate();
    EXPECT_FALSE(out.TimerActive) << "the gate runs once";
    EXPECT_EQ(out.RunEnabled, c.enabled);
    EXPECT_TRUE(out.Errors.isEmpty()) << out.Errors.join('|').toStdString();
    if (c.enabled) {
      EXPECT_TRUE(out.Messages.isEmpty());
      EXPECT_EQ(out.Rejected, 0);
    } else {
      EXPECT_EQ(out.Messages, QStringList{RefusalText(version)});
      EXPECT_EQ(fApp.Messages().value(0).Kind, platform::TMsgKind::Error);
      EXPECT_EQ(out.Rejected, 1) << "the refused dialog closes";
    }
  }
  EXPECT_EQ(fServer->Invoked.count(QStringLiteral("GetServerVersion")), int(std::size(cases)));
}

TEST_F(VersionGateTest, AServerThatCannotBeAskedCountsAsTheOldVersion) {
  struct Case {
    const char* name;
    bool withDirectory;
    bool noServer;
    const char* failMethod;
  };
  const Case cases[] = {
      {"the call raises", true, false, "GetServerVersion"},
      {"no remote server", true, true, ""},
      {"no personal directory", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fDirectory->NoServer = c.noServer;
    fServer->FailMethod = QString::fromUtf8(c.failMethod);
    const TOutcome out = RunGate(c.withDirectory);
    EXPECT_FALSE(out.RunEnabled);
    EXPECT_EQ(out.Messages, QStringList{RefusalText(QStringLiteral("3.12.30.0"))});
    EXPECT_TRUE(out.Errors.isEmpty());
    EXPECT_EQ(out.Rejected, 1);
  }
}

TEST_F(VersionGateTest, UnreadableVersionTextIsReportedAndTheDialogStaysOpen) {
  struct Case {
    const char* version;
    const char* failedText;  // the text the conversion error names
  };
  const Case cases[] = {
      {"", ""},                                 // no parts: an empty number text
      {"3..16.0", ""},                          // a doubled dot: an empty part
      {"3.16.0.", ""},                          // a final dot: an empty last part
      {"3.16.beta.0", "beta"},                  // a word
      {"3.16.00.00.00", "0316000000000"},       // the joined text exceeds 32 bits
      {"3.16.0.0 build 7", "build"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    fHost.Server().SetServerVersion(QString::fromUtf8(c.version));
    const TOutcome out = RunGate();
    EXPECT_FALSE(out.RunEnabled);
    EXPECT_FALSE(out.TimerActive) << "the gate does not run again";
    EXPECT_TRUE(out.Messages.isEmpty()) << "no version box";
    EXPECT_EQ(out.Rejected, 0) << "the dialog stays open";
    ASSERT_EQ(out.Errors.size(), 1);
    EXPECT_EQ(out.Errors[0], QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(c.failedText)));
  }
}

}  // namespace
