// The export dialog's saved choices: the host check lists, the seventeen keys
// of "DPU_EXPORT" read at showing and the thirteen written at destruction,
// what a showing that stopped early leaves in the file, and the folder
// pickers.

#include "DlgSettingsTest.h"

#include "platform/shell/WinePrefix.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

using namespace platform;
using namespace dlgsettings;

namespace {

using ChoicesTest = SettingsTest;

// Item texts in list order, for comparing a check list's contents.
QStringList Texts(TCheckComboBox* list) {
  QStringList r;
  for (int i = 0; i < list->Count(); ++i) r << list->ItemText(i);
  return r;
}

using ChoicesWithDatabaseTest = WithDatabaseTest;

// Without a DPU_EXPORT section every control shows its default, the lists still come from the
// host, and destruction writes the section.
TEST_F(ChoicesWithDatabaseTest, WithoutTheSectionTheDialogShowsTheDefaultsAndFillsTheLists) {
  // An unrelated section that must survive the saving.
  WriteIni(QStringLiteral("[OTHER]\nKeep=me\n"));
  auto dlg = Show();
  // The five lists from the host, each filled by its own query.
  const QStringList workKinds{QStringLiteral("Основное место работы"), QStringLiteral("Внутреннее совместительство"),
                              QStringLiteral("Внешнее совместительство")};
  EXPECT_EQ(Texts(dlg->ExternalWorkers), workKinds);
  EXPECT_EQ(Texts(dlg->InternalWorkers), workKinds);
  EXPECT_EQ(Texts(dlg->GeneralPlace), workKinds);
  // ItemTag holds the host's id of an item; the saved ID keys store these tags.
  EXPECT_EQ(dlg->GeneralPlace->ItemTag(2), 2203);
  EXPECT_EQ(Texts(dlg->eExcludeOperations),
            (QStringList{"Временный перевод", "Перевод", "Перемещение", "Прием на работу", "Увольнение"}))
      << "applicable operations by name";
  // Operations are sorted by name, so tags do not follow list positions.
  EXPECT_EQ(dlg->eExcludeOperations->ItemTag(0), 3);
  EXPECT_EQ(Texts(dlg->eWorkers), (QStringList{"Рабочие", "Служащие", "Руководители"}));

  for (auto* list : {dlg->ExternalWorkers, dlg->InternalWorkers, dlg->GeneralPlace, dlg->eExcludeOperations,
                     dlg->eWorkers})
    EXPECT_TRUE(Ticked(list).isEmpty()) << list->objectName().toStdString();
  EXPECT_TRUE(dlg->eRunVvod->isChecked());
  EXPECT_TRUE(dlg->eCloseAfterExport->isChecked());
  EXPECT_TRUE(dlg->rbChange->isChecked());
  EXPECT_FALSE(dlg->rbCreate->isChecked());
  EXPECT_TRUE(dlg->eShowDpuEditor->isChecked());
  EXPECT_TRUE(dlg->ePostName->isChecked());
  EXPECT_FALSE(dlg->eDeleteFromPU2->isChecked());
  EXPECT_EQ(dlg->eDivisionOutputType->Value().toInt(), 1);
  EXPECT_EQ(dlg->PU1Filter(), QString());
  EXPECT_EQ(dlg->PU2Filter(), QString());
  // With nothing ticked GetWorkerIds yields "-1", while GetCheckedIds returns whatever fallback it
  // is given.
  EXPECT_EQ(dlg->GetWorkerIds(), QStringLiteral("-1"));
  EXPECT_EQ(dlg->GetCheckedIds(dlg->eExcludeOperations, QStringLiteral("-9876543")), QStringLiteral("-9876543"));
  EXPECT_TRUE(dlg->Timer1->isActive());
  dlg.reset();

  const TIniFile ini(IniPath());
  EXPECT_EQ(ini.ReadString(QStringLiteral("OTHER"), QStringLiteral("Keep"), {}), QStringLiteral("me"));
  // Eleven keys written with the defaults; WORKERS gets "-1" from GetWorkerIds and the other ID
  // keys stay empty.
  const struct {
    const char* key;
    const char* value;
  } written[] = {{"Run", "1"},         {"Close", "1"},       {"SHOW EDITOR", "1"},     {"GENERAL_ID", ""},
                 {"EXTERNAL_ID", ""},  {"INTERNAL_ID", ""},  {"WORKERS", "-1"},        {"EXCLUDE_OPERATIONS", ""},
                 {"DELETE_PU", "0"},   {"POST_OUTPUT", "1"}, {"DIV_OUTPUT", "1"}};
  for (const auto& w : written) EXPECT_EQ(Saved(w.key), QString::fromUtf8(w.value)) << w.key;
  // "<absent>" is what Saved reports for a missing key; these four are read at showing but never
  // written.
  for (const char* key : {"PU1 FILTER", "PU2 FILTER", "CREATE", "CHANGE"})
    EXPECT_EQ(Saved(key), QStringLiteral("<absent>")) << key << " is only read";
}

TEST_F(ChoicesWithDatabaseTest, SavedChoicesRoundTrip) {
  WriteIni(QStringLiteral("[DPU_EXPORT]\n"
                          "DatabasePath=%1\nProgramPath=C:\\DPU\nRun=0\nClose=0\n"
                          "PU1 FILTER=AND P.ID > 5\nPU2 FILTER=AND A.ID_POST <> 3\nCREATE=1\nCHANGE=0\n"
                          "EXTERNAL_ID=2203, 9999\n"    // 9999: no longer offered by the host
                          "INTERNAL_ID=2201 2202\n"     // blanks alone separate too
                          "GENERAL_ID=\"2202\",02201\n"  // a quoted id; a leading zero ticks nothing
                          "EXCLUDE_OPERATIONS= 4 ,\t1,\n"
                          "WORKERS=-1\n"
                          "SHOW EDITOR=0\nDELETE_PU=1\nPOST_OUTPUT=0\nDIV_OUTPUT=5\n")
               .arg(fFolder));
  auto dlg = Show();
  EXPECT_EQ(dlg->ExportPath->text(), fFolder);
  EXPECT_EQ(dlg->ProgramPath->text(), QStringLiteral("C:\\DPU"));
  EXPECT_FALSE(dlg->eRunVvod->isChecked());
  EXPECT_FALSE(dlg->eCloseAfterExport->isChecked());
  EXPECT_EQ(dlg->PU1Filter(), QStringLiteral("AND P.ID > 5"));
  EXPECT_EQ(dlg->PU2Filter(), QStringLiteral("AND A.ID_POST <> 3"));
  EXPECT_TRUE(dlg->rbCreate->isChecked());
  // CREATE=1 selects rbCreate, and that switch in turn checks rbFromCardIndex.
  EXPECT_TRUE(dlg->rbFromCardIndex->isChecked()) << "the mode switch ran";
  // 9999 matches no item and is dropped, so it also disappears from the file at saving.
  EXPECT_EQ(Ticked(dlg->ExternalWorkers), QList<int>{2203});
  EXPECT_EQ(Ticked(dlg->InternalWorkers), (QList<int>{2201, 2202}));
  EXPECT_EQ(Ticked(dlg->GeneralPlace), QList<int>{2202});
  // Ticked and GetCheckedIds both follow list order, which is by name, so 4 precedes 1 whatever
  // the text order.
  EXPECT_EQ(Ticked(dlg->eExcludeOperations), (QList<int>{4, 1})) << "list order: by name";
  // "-1" is no item's id, so WORKERS=-1 ticks nothing.
  EXPECT_TRUE(Ticked(dlg->eWorkers).isEmpty());
  EXPECT_FALSE(dlg->eShowDpuEditor->isChecked());
  EXPECT_TRUE(dlg->eDeleteFromPU2->isChecked());
  EXPECT_FALSE(dlg->ePostName->isChecked());
  EXPECT_EQ(dlg->eDivisionOutputType->Value().toInt(), 5);
  EXPECT_EQ(dlg->GetCheckedIds(dlg->eExcludeOperations, QStringLiteral("-9876543")), QStringLiteral("4, 1"));

  // Changes made in the dialog reach the file at destruction.
  Tick(dlg->eWorkers, {3, 1});
  dlg->eRunVvod->setChecked(true);
  dlg->eDivisionOutputType->SetValue(6);
  // Clicking rbChange is not saved; CREATE and CHANGE stay as read, so the next showing is in
  // create mode again.
  dlg->rbChange->click();
  dlg.reset();

  const struct {
    const char* key;
    QString value;
  } saved[] = {
      {"DatabasePath", fFolder},
      {"ProgramPath", "C:\\DPU"},
      {"Run", "1"},
      {"Close", "0"},
      {"SHOW EDITOR", "0"},
      {"GENERAL_ID", "2202"},
      {"EXTERNAL_ID", "2203"},
      {"INTERNAL_ID", "2201, 2202"},
      {"WORKERS", "1, 3"},
      {"EXCLUDE_OPERATIONS", "4, 1"},
      {"DELETE_PU", "1"},
      {"POST_OUTPUT", "0"},
      {"DIV_OUTPUT", "6"},
      // Only read, never written: the mode chosen in the dialog is not kept.
      {"PU1 FILTER", "AND P.ID > 5"},
      {"PU2 FILTER", "AND A.ID_POST <> 3"},
      {"CREATE", "1"},
      {"CHANGE", "0"},
  };
  for (const auto& s : saved) EXPECT_EQ(Saved(s.key), s.value) << s.key;

  // A new dialog reads back what the first one saved.
  dlg = Show();
  EXPECT_EQ(Ticked(dlg->eWorkers), (QList<int>{1, 3}));
  EXPECT_EQ(Ticked(dlg->ExternalWorkers), QList<int>{2203});
  EXPECT_EQ(dlg->eDivisionOutputType->Value().toInt(), 6);
  EXPECT_TRUE(dlg->eRunVvod->isChecked());
  EXPECT_TRUE(dlg->rbCreate->isChecked());
  EXPECT_TRUE(app.Messages().isEmpty()) << app.Texts().join('|').toStdString();
}

TEST_F(ChoicesWithDatabaseTest, CreateAndChangeChooseTheMode) {
  // When both keys are 1, when neither is present, or when either is not an integer, change mode
  // results; only CREATE=1 with CHANGE=0 gives create mode, and both 0 leave every button
  // unchecked.
  const struct {
    const char* keys;
    bool create, change, fromCardIndex;
  } cases[] = {
      {"", false, true, false},
      {"CREATE=0\nCHANGE=1\n", false, true, false},
      {"CREATE=1\nCHANGE=1\n", false, true, false},
      {"CREATE=1\nCHANGE=0\n", true, false, true},
      {"CREATE=0\nCHANGE=0\n", false, false, false},
      {"CREATE=yes\nCHANGE=x\n", false, true, false},  // not integers: the defaults
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    WriteIni(QStringLiteral("[DPU_EXPORT]\nDatabasePath=%1\n%2").arg(fFolder, QString::fromUtf8(c.keys)));
    auto dlg = Show();
    EXPECT_EQ(dlg->rbCreate->isChecked(), c.create);
    EXPECT_EQ(dlg->rbChange->isChecked(), c.change);
    EXPECT_EQ(dlg->rbFromCardIndex->isChecked(), c.fromCardIndex);
    // eShowDpuEditor is enabled in every mode except create.
    EXPECT_EQ(dlg->eShowDpuEditor->isEnabled(), !c.create);
  }
}

TEST_F(ChoicesWithDatabaseTest, IdTextsAreSplitAndMatchedAsDecimalText) {
  // MakeDialog builds the dialog without showing it, so eWorkers starts empty and is filled here
  // with ids 1, 22, -5 and 100 in that order.
  auto dlg = MakeDialog();
  TCheckComboBox* list = dlg->eWorkers;
  for (int id : {1, 22, -5, 100}) list->AddItem(QStringLiteral("item %1").arg(id), id);
  // Ticked items come in list order, so " -5 ,, 22 " gives 22 before -5; parts match as exact
  // decimal text, so "01", "+22" and "1.0" miss, "2 2" splits into two 2s no item has, and the
  // quoted "22 " keeps its blank and misses.
  const struct {
    const char* text;
    QList<int> ticked;
  } cases[] = {
      {"", {}},
      {"22", {22}},
      {"100, 1", {1, 100}},
      {"1 22\n100", {1, 22, 100}},
      {" -5 ,, 22 ", {22, -5}},
      {"\"1\",\"22 \"", {1}},  // a quoted part is taken whole, blanks and all
      {"01, +22, 1.0, 2 2", {}},
      {"-1", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // SetWorkerIds only ticks, so every case starts from an unticked list.
    for (int i = 0; i < list->Count(); ++i) list->SetChecked(i, false);
    dlg->SetWorkerIds(QString::fromUtf8(c.text));
    EXPECT_EQ(Ticked(list), c.ticked);
  }
  // Never unticks.
  for (int i = 0; i < list->Count(); ++i) list->SetChecked(i, false);
  dlg->SetCheckedIds(list, QStringLiteral("1"));
  dlg->SetCheckedIds(list, QStringLiteral("100"));
  EXPECT_EQ(Ticked(list), (QList<int>{1, 100}));
  // GetCheckedIds joins the ticked ids with ", " in list order.
  EXPECT_EQ(dlg->GetCheckedIds(list, QString()), QStringLiteral("1, 100"));
}

// A host error while the lists are filled stops showing: the lists not yet
// filled stay empty, nothing is restored, the version gate does not start,
// and destruction keeps the saved choices.
TEST_F(ChoicesWithDatabaseTest, HostErrorStopsShowingAndTheSavedChoicesSurvive) {
  // The saved section that must still be in the file after a showing that stopped.
  const QString saved = QStringLiteral("[DPU_EXPORT]\nDatabasePath=%1\nProgramPath=C:\\DPU\nRun=0\n"
                                       "EXTERNAL_ID=2201\nWORKERS=1, 2\nEXCLUDE_OPERATIONS=3\n"
                                       "DELETE_PU=1\nDIV_OUTPUT=4\n")
                            .arg(fFolder);
  // A host of its own with OK_OPERATION dropped, so the operations query fails after the three
  // work-kind lists are filled.
  testsupport::THostDbFixture host;
  host.Exec(QStringLiteral("DROP TABLE OK_OPERATION"));
  // With an empty server pointer showing fails before any list is filled.
  const struct {
    const char* name;
    TIntfPtr<IHostRemoteServer> server;
    int workKindLists;  // lists filled before the failure
  } cases[] = {
      {"operations query fails", host.AppServer(), 3},
      {"no application server", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.ClearRecords();
    WriteIni(saved);
    auto dlg = MakeDialog(c.server);
    dlg->show();
    // The failure ends showing as one recorded handled exception instead of escaping show().
    ASSERT_EQ(app.HandledExceptions().size(), 1);
    if (c.workKindLists) {
      EXPECT_TRUE(app.HandledExceptions()[0].contains(QStringLiteral("OK_OPERATION")));
    }
    // GeneralPlace holds three items only when the work-kind queries ran before the failure.
    EXPECT_EQ(dlg->GeneralPlace->Count(), c.workKindLists ? 3 : 0);
    EXPECT_EQ(dlg->eExcludeOperations->Count(), 0);
    EXPECT_EQ(dlg->eWorkers->Count(), 0);
    EXPECT_TRUE(Ticked(dlg->ExternalWorkers).isEmpty()) << "not restored";
    EXPECT_FALSE(dlg->eRunVvod->isChecked()) << "still the initial state";
    EXPECT_FALSE(dlg->Timer1->isActive());
    // The connection to the saved folder is made before the lists, so it is open although showing
    // stopped.
    EXPECT_TRUE(dlg->DpuConnection.Connected()) << "the steps before the failure ran";
    dlg.reset();

    // Destruction after a stopped showing writes none of the dialog's keys: the saved values stay,
    // and Close, absent before, is still absent.
    EXPECT_EQ(Saved("DatabasePath"), fFolder);
    EXPECT_EQ(Saved("ProgramPath"), QStringLiteral("C:\\DPU"));
    EXPECT_EQ(Saved("Run"), QStringLiteral("0"));
    EXPECT_EQ(Saved("EXTERNAL_ID"), QStringLiteral("2201"));
    EXPECT_EQ(Saved("WORKERS"), QStringLiteral("1, 2"));
    EXPECT_EQ(Saved("EXCLUDE_OPERATIONS"), QStringLiteral("3"));
    EXPECT_EQ(Saved("DELETE_PU"), QStringLiteral("1"));
    EXPECT_EQ(Saved("DIV_OUTPUT"), QStringLiteral("4"));
    EXPECT_EQ(Saved("Close"), QStringLiteral("<absent>"));
    EXPECT_EQ(app.HandledExceptions().size(), 1) << "destruction reports nothing";
  }
}

// A dialog that was never shown writes nothing at destruction, not even the folders.
TEST_F(ChoicesWithDatabaseTest, NeverShownDialogWritesNothing) {
  WriteIni(QStringLiteral("[DPU_EXPORT]\nRun=0\n"));
  MakeDialog().reset();
  EXPECT_EQ(Saved("Run"), QStringLiteral("0"));
  EXPECT_EQ(Saved("DatabasePath"), QStringLiteral("<absent>"));
}

// DIV_OUTPUT=9 matches no item, so the control is left clear and saving writes the read value back
// rather than an empty one.
TEST_F(ChoicesWithDatabaseTest, UnknownDivisionModeKeepsTheSavedValue) {
  WriteIni(QStringLiteral("[DPU_EXPORT]\nDatabasePath=%1\nDIV_OUTPUT=9\n").arg(fFolder));
  auto dlg = Show();
  EXPECT_TRUE(VarIsClear(dlg->eDivisionOutputType->Value())) << "no item has the value 9";
  dlg.reset();
  EXPECT_EQ(Saved("DIV_OUTPUT"), QStringLiteral("9"));
  EXPECT_EQ(Saved("WORKERS"), QStringLiteral("-1")) << "the other keys are written";
  EXPECT_TRUE(app.HandledExceptions().isEmpty());
}

TEST_F(ChoicesWithDatabaseTest, UnwritableSettingsFileIsReportedByName) {
  WriteIni(QStringLiteral("[DPU_EXPORT]\nDatabasePath=%1\n").arg(fFolder));
  auto dlg = Show();
  // A folder put where the file was makes writing fail; the failure becomes one handled exception
  // whose text contains the file's path.
  ASSERT_TRUE(QFile::remove(IniPath()));
  ASSERT_TRUE(QDir().mkpath(IniPath()));  // a folder in the file's place
  dlg.reset();
  ASSERT_EQ(app.HandledExceptions().size(), 1);
  EXPECT_TRUE(app.HandledExceptions()[0].contains(IniPath()));
}

// --- folder pickers -----------------------------------------------------------------

// Answers the next folder browser: records its title, then picks folder (an
// empty folder cancels).
void AnswerFolderBrowser(QString* title, const QString& folder) {
  // click() runs the browser modally and blocks, so a timer polling every 20 ms waits until a
  // QFileDialog is the active modal widget and answers it from inside the modal loop.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [=] {
    auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!fd) return;
    timer->stop();
    // The timer stops and frees itself once it has answered, so each call answers one browser.
    timer->deleteLater();
    *title = fd->windowTitle();
    if (folder.isEmpty()) {
      fd->reject();
    } else {
      // A folder browser accepted while it stands in a folder picks that folder.
      fd->setDirectory(folder);
      QMetaObject::invokeMethod(fd, "accept");
    }
  });
  timer->start(20);
}

// A picked folder changes only the edit; the connection follows only on Refresh, while destruction
// saves the edit's text.
TEST_F(ChoicesWithDatabaseTest, PickedFolderIsSavedButTakesEffectOnlyOnRefresh) {
  const QString other = fDir.filePath(QStringLiteral("other"));
  // The other database has no organisation, so a row count that stays at 1 shows the dialog did
  // not reconnect.
  MakeDpuDatabase(other, false);  // no organisation in the other database
  WriteIni(QStringLiteral("[DPU_EXPORT]\nDatabasePath=%1\nProgramPath=C:\\DPU\n").arg(fFolder));
  auto dlg = Show();
  ASSERT_EQ(dlg->OrganizationLookup->RowCount(), 1);
  // File name of the open database, to check that picking a folder does not change it.
  const QString opened = dlg->DpuConnection.Database();

  const struct {
    QToolButton* button;
    QLineEdit* edit;
    const char* title;
  } pickers[] = {
      {dlg->bExportPath, dlg->ExportPath, "Выберите директорию ДПУ"},
      {dlg->bProgramPath, dlg->ProgramPath, "Выберите директорию, где установлена программа ДПУ"},
  };
  for (const auto& p : pickers) {
    SCOPED_TRACE(p.title);
    const QString before = p.edit->text();
    QString title;
    AnswerFolderBrowser(&title, QString());  // Cancel
    p.button->click();
    EXPECT_EQ(title, QString::fromUtf8(p.title));
    EXPECT_EQ(p.edit->text(), before) << "Cancel changes nothing";

    AnswerFolderBrowser(&title, other);
    p.button->click();
    // Compared canonically because the edit holds the folder in native form, and unlike the
    // searched folders it carries no trailing separator.
    EXPECT_EQ(QFileInfo(NativePath(p.edit->text())).canonicalFilePath(), QFileInfo(other).canonicalFilePath());
    EXPECT_FALSE(p.edit->text().endsWith('/') || p.edit->text().endsWith('\\'));
    EXPECT_EQ(dlg->DpuConnection.Database(), opened) << "no reconnection";
    EXPECT_EQ(dlg->OrganizationLookup->RowCount(), 1);
  }
  // Both edits now hold the other folder, so one value checks both saved keys.
  const QString picked = dlg->ExportPath->text();
  dlg.reset();
  EXPECT_EQ(Saved("DatabasePath"), picked);
  EXPECT_EQ(Saved("ProgramPath"), picked);
  EXPECT_TRUE(app.HandledExceptions().isEmpty());

  // Refresh reconnects to the folder in the edit.
  WriteIni(QStringLiteral("[DPU_EXPORT]\nDatabasePath=%1\n").arg(fFolder));
  dlg = Show();
  // Organisation 1 is chosen before refreshing; the other database has none, so the list ends
  // empty.
  dlg->OrganizationLookup->SetValue(1);
  dlg->ExportPath->setText(other);
  dlg->RefreshButton->click();
  EXPECT_EQ(QFileInfo(dlg->DpuConnection.Database()).canonicalFilePath(),
            QFileInfo(other + "/data.db").canonicalFilePath());
  EXPECT_EQ(dlg->OrganizationLookup->RowCount(), 0);
  // A folder without data.db: Refresh shows the not-installed box with the error and leaves the
  // dialog disconnected.
  dlg->ExportPath->setText(fDir.filePath(QStringLiteral("nowhere")));
  app.ClearRecords();
  dlg->RefreshButton->click();
  ASSERT_EQ(app.Texts(TMsgKind::Error).size(), 1);
  EXPECT_TRUE(app.Texts(TMsgKind::Error)[0].startsWith(kNotInstalled + "\n"));
  EXPECT_FALSE(dlg->DpuConnection.Connected());
}

}  // namespace
