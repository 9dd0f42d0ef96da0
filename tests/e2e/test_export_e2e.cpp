// An export as a user makes it: the host's command opens the dialog of the
// built plug-in library, the version gate enables "Выполнить", the user ticks
// what to include and presses it, confirms the review form, and the package
// lands in data.db; the dialog closes and saves its choices.

#include "ShellTestSupport.h"
#include "host/HostMainForm.h"
#include "hostintf/uDirectoryIntf.h"
#include "platform/app/ScriptedApplication.h"
#include "platform/pluginfw/PlugInManager.h"
#include "platform/settings/IniFile.h"
#include "tests/support/DpuDbFixture.h"
#include "tests/support/HostDbFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

const QString kSection = QStringLiteral("DPU_EXPORT");
const QString kDone = QStringLiteral("Экспорт данных успешно завершен!");

using shelltest::VisibleModal;
using shelltest::WhenReady;

// The stand-in host with the built plug-in library loaded, on the demo host
// database; the host's application object records every message.
class ExportEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shelltest::EnsureApplication(); }
  ExportEndToEnd() {
    iniLock.setStaleLockTime(0);
    EXPECT_TRUE(iniLock.lock());
    app.SetDefaultAnswer(false);
    app.SetMainForm(static_cast<IDirectoryAccess*>(&form));
    form.LoadCardList();
    manager.LoadPlugin(QStringLiteral(TORVEX_LIBRARY));
  }
  ~ExportEndToEnd() override { QFile::remove(ini); }

  // Selects these rows of the host's card list and forgets earlier messages.
  void SelectCards(const QList<int>& rows) {
    QTableView* cards = form.CardList();
    cards->clearSelection();
    for (int row : rows)
      cards->selectionModel()->select(cards->model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    app.ClearRecords();
  }

  // Runs the plug-in's command; once the version gate has enabled
  // "Выполнить", ticks what to include and hands the dialog and the button to
  // press. False when the dialog never showed.
  bool RunFromTheHostsCommand(const std::function<void(QWidget* dialog, QPushButton* run)>& press) {
    return shelltest::WhileModal(
        "TExportDataToDPUFrm",
        [&](QWidget* dialog) {
          auto* run = dialog->findChild<QPushButton*>(QStringLiteral("btnRun"));
          ASSERT_TRUE(run);
          WhenReady([run] { return run->isEnabled(); },
                    [press, dialog, run] {
                      for (const char* box : {"eIncludeHire", "eIncludeDismiss", "eIncludeMovement"})
                        dialog->findChild<QCheckBox*>(QString::fromLatin1(box))->setChecked(true);
                      press(dialog, run);
                    });
        },
        [&] { manager.ExecuteCommand(0, 0); });
  }

  // The plug-in keeps its settings beside the host's executable, so the test
  // processes of this program share one file: one test at a time.
  static QString IniFile() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
           QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".ini");
  }
  QLockFile iniLock{IniFile() + QStringLiteral(".lock")};

  platform::TScriptedApplicationObject app;
  platform::TScopedApplication scope{&app};
  testsupport::THostDbFixture host;
  host::THostMainForm form{host.AppServer()};
  platform::TPlugInManager manager{&app};
  const QString ini = IniFile();
};

TEST_F(ExportEndToEnd, FromTheHostsCommandIntoDataDb) {
  const struct {
    const char* name;
    bool pu1;
    QList<int> cardRows;  // persons selected in the host's card list
    const char* table;    // the DPU table that receives the persons
  } cases[] = {
      {"ПУ-2 with the review form confirmed", false, {}, "second_pu"},
      {"ПУ-1 of the persons selected in the card list", true, {0, 1}, "first_pu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TDpuDbFixture dpu;
    QFile::remove(ini);
    {
      platform::TIniFile settings(ini);
      settings.WriteString(kSection, QStringLiteral("DatabasePath"), dpu.Folder());
      settings.WriteString(kSection, QStringLiteral("Run"), QStringLiteral("0"));
      settings.WriteString(kSection, QStringLiteral("Close"), QStringLiteral("1"));
      settings.WriteString(kSection, QStringLiteral("CREATE"), c.pu1 ? QStringLiteral("1") : QStringLiteral("0"));
      settings.WriteString(kSection, QStringLiteral("CHANGE"), c.pu1 ? QStringLiteral("0") : QStringLiteral("1"));
      settings.WriteString(kSection, QStringLiteral("SHOW EDITOR"), QStringLiteral("1"));
    }
    SelectCards(c.cardRows);

    bool reviewed = false;
    const bool shown = RunFromTheHostsCommand([&](QWidget* dialog, QPushButton* run) {
      // The demo data's period: the second quarter of 2025.
      if (!c.pu1) {
        dialog->findChild<QLineEdit*>(QStringLiteral("eYear"))->setText(QStringLiteral("2025"));
        dialog->findChild<QComboBox*>(QStringLiteral("cbQuarter"))->setCurrentIndex(1);
        WhenReady([] { return VisibleModal("TDpuEditorForm") != nullptr; },
                  [&] {
                    reviewed = true;
                    VisibleModal("TDpuEditorForm")->findChild<QPushButton*>(QStringLiteral("OK"))->click();
                  });
      }
      run->click();
    });

    EXPECT_TRUE(shown);
    EXPECT_EQ(reviewed, !c.pu1);
    EXPECT_EQ(app.Texts(), QStringList{kDone});
    EXPECT_EQ(dpu.Count(QStringLiteral("package")), c.pu1 ? 1 : 2);  // ПУ-2: also the previous quarter's
    EXPECT_GT(dpu.Count(QString::fromLatin1(c.table)), 0);
    if (c.pu1) {
      EXPECT_EQ(dpu.Count(QStringLiteral("first_pu")), c.cardRows.size());
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog closed after the export";
    // Destroying the dialog saved its choices, the ticks of the lists among them.
    EXPECT_EQ(platform::TIniFile(ini).ReadString(kSection, QStringLiteral("WORKERS"), QString()),
              QStringLiteral("-1"));
  }
  QFile::remove(ini);
}

TEST_F(ExportEndToEnd, AFailedWriteIsToldThroughTheHostAndTheDialogStaysOpen) {
  // A data.db of an older DPU program: first_pu lacks a column the export fills.
  testsupport::TDpuDbFixture dpu;
  dpu.Exec(QStringLiteral("ALTER TABLE first_pu DROP COLUMN birthday"));
  QFile::remove(ini);
  {
    platform::TIniFile settings(ini);
    settings.WriteString(kSection, QStringLiteral("DatabasePath"), dpu.Folder());
    settings.WriteString(kSection, QStringLiteral("Close"), QStringLiteral("1"));
    settings.WriteString(kSection, QStringLiteral("CREATE"), QStringLiteral("1"));
    settings.WriteString(kSection, QStringLiteral("CHANGE"), QStringLiteral("0"));
  }
  SelectCards({0});

  bool openAfterRun = false;
  const bool shown = RunFromTheHostsCommand([&](QWidget* dialog, QPushButton* run) {
    run->click();
    openAfterRun = QApplication::activeModalWidget() == dialog && run->isEnabled();
    dialog->close();
  });

  EXPECT_TRUE(shown);
  EXPECT_EQ(app.Texts(),
            QStringList{QStringLiteral("Экспорт данных не выполнен.\ntable first_pu has no column named birthday")});
  EXPECT_EQ(app.Messages().value(0).Kind, platform::TMsgKind::Error);
  EXPECT_EQ(app.HandledExceptions(), QStringList());
  EXPECT_TRUE(openAfterRun) << "no close request after a failed export";
  EXPECT_EQ(dpu.Count(QStringLiteral("first_pu")), 0);
}

}  // namespace
