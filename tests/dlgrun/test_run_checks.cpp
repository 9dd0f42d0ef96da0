// The run's refusals: the input checks, a host that cannot give what the run
// needs, an organisation that is not in the database, and values that cannot
// be converted. Each leaves data.db untouched.

#include "DlgRunSupport.h"

#include "platform/controls/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

#include <functional>

namespace {

using namespace dlgrun;
using F = TExportDataToDPUFrm;

// Each test here ends with ExpectNothingWritten, so a refused run must leave every effect of a
// successful run undone: no package or form rows, no program started, no dialog closed.
class RunChecksTest : public TRunFixture {
 protected:
  // Counts come from the fixture's own DPU database; Started and Rejected are filled by the
  // fixture's StartProgram hook and the dialog's rejected signal.
  void ExpectNothingWritten() {
    EXPECT_EQ(Count("package"), 0);
    EXPECT_EQ(Count("first_pu"), 0);
    EXPECT_EQ(Count("second_pu"), 0);
    EXPECT_TRUE(Started.isEmpty());
    EXPECT_EQ(Rejected, 0);
  }
};

// Each case breaks one input and expects the refusal before the run calls any server method or
// asks for the card list.
TEST_F(RunChecksTest, InputChecksStopBeforeTheHostIsAsked) {
  struct Case {
    const char* name;
    std::function<void(F&)> arrange;
    QStringList warnings;  // warning boxes
    QStringList errors;    // errors reported with their text
  };
  const QString includeWarning =
      QStringLiteral("Выберите кого включать в экспорт: принятых, уволенных, перемещения!");
  auto noneIncluded = [](F& d) {
    d.eIncludeHire->setChecked(false);
    d.eIncludeDismiss->setChecked(false);
    d.eIncludeMovement->setChecked(false);
  };
  // A case's message is either a warning box or an error reported with its text, never both, so
  // one of its two lists is always empty.
  const Case cases[] = {
      {"no organisation", [](F& d) { d.OrganizationLookup->SetValue(platform::VarNull()); }, {},
       {QStringLiteral("Выберите организацию!")}},
      {"custom divisions, none picked", [](F& d) { d.rbCustom->setChecked(true); },
       {QStringLiteral("Выберите подразделения!")}, {}},
      {"custom divisions, the view confirmed none", [this](F& d) {
         // The picker runs with a view that confirms no keys, so the custom mode is refused just
         // as when nothing was ever picked.
         PickDivisions({});
         d.rbCustom->setChecked(true);
       },
       {QStringLiteral("Выберите подразделения!")}, {}},
      {"export folder without data.db", [](F& d) { d.ExportPath->setText(d.ExportPath->text() + "/nothing"); }, {},
       {QStringLiteral("Скорее всего неверно указан каталог для экспорта!")}},
      {"data.db is a folder", [this](F& d) {
         // A folder named data.db exists here, yet the run still refuses the export folder.
         QDir().mkpath(fDir.filePath("fake/data.db"));
         d.ExportPath->setText(fDir.filePath("fake"));
       },
       {}, {QStringLiteral("Скорее всего неверно указан каталог для экспорта!")}},
      {"nobody included, ПУ-2", noneIncluded, {includeWarning}, {}},
      {"nobody included, ПУ-1", [&](F& d) {
         d.rbCreate->setChecked(true);
         noneIncluded(d);
       },
       {includeWarning}, {}},
      {"neither mode", [](F& d) {
         // Both mode buttons are unticked through F::SetRadioChecked, so no export mode is chosen.
         F::SetRadioChecked(d.rbChange, false);
         F::SetRadioChecked(d.rbCreate, false);
       },
       {QStringLiteral("Выберите режим экспорта: анкеты (ПУ-1) или сведения о приеме, увольнении, перемещении (ПУ-2)!")},
       {}},
      {"ПУ-1 without a kind", [](F& d) {
         d.rbCreate->setChecked(true);
         // Index -1 leaves the kind box with no item selected.
         d.eKind->setCurrentIndex(-1);
       },
       {}, {QStringLiteral("Выберите вид анкет ПУ-1!")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The dialog and its settings are rebuilt for each case, so one case's arrangement cannot
    // carry into the next.
    NewDialog();
    F& d = Dialog();
    c.arrange(d);
    // The records are cleared again because the arrangement itself, such as the division picker,
    // may have produced messages.
    fApp.ClearRecords();
    Press();
    EXPECT_EQ(fApp.Texts(platform::TMsgKind::Warning), c.warnings);
    EXPECT_EQ(fApp.HandledExceptions(), c.errors);
    // Handled errors are not among Messages, so here Messages holds only the expected warnings and
    // no outcome box.
    EXPECT_EQ(fApp.Messages().size(), c.warnings.size());
    EXPECT_TRUE(fServer->Invoked.isEmpty()) << fServer->Invoked.join(',').toStdString();
    EXPECT_EQ(fAccess->CardListCalls, 0);
    EXPECT_TRUE(d.btnRun->isEnabled());
    EXPECT_TRUE(d.btnClose->isEnabled());
    EXPECT_TRUE(d.ProgressBar->isHidden());
    ExpectNothingWritten();
  }
}

// The check reads the folder in ExportPath, but the run writes into the fixture's database: one
// card gives one first_pu row there and nothing in the other.
TEST_F(RunChecksTest, AFolderThatHoldsDataDbPassesEvenWhenAnotherDatabaseIsOpen) {
  // The check reads the folder now in ExportPath; the run writes into the
  // database the dialog has open.
  F& d = Dialog();
  // A second DPU fixture gives a separate folder with its own data.db.
  testsupport::TDpuDbFixture other;
  d.ExportPath->setText(other.Folder());
  d.rbCreate->setChecked(true);
  fAccess->CardIds = {QVariant(1)};
  Press();
  EXPECT_EQ(fApp.HandledExceptions(), QStringList());
  EXPECT_EQ(Count("first_pu"), 1);
  EXPECT_EQ(other.Count(QStringLiteral("package")), 0);
}

// Failures from the server or from missing host objects are reported as errors with their text; no
// message box appears and the dialog stays usable.
TEST_F(RunChecksTest, HostFailuresBeforeTheRunLeaveTheButtonsAlone) {
  struct Case {
    const char* name;
    bool pu1;
    std::function<void()> arrange;
    QString error;
  };
  const Case cases[] = {
      {"report file fails, ПУ-2", false, [this] { fServer->FailMethod = QStringLiteral("GetReportFile"); },
       QStringLiteral("Метод GetReportFile недоступен")},
      {"report file fails, ПУ-1", true, [this] { fServer->FailMethod = QStringLiteral("GetReportFile"); },
       QStringLiteral("Метод GetReportFile недоступен")},
      {"no remote server", false, [this] { fDirectory->NoServer = true; },
       QStringLiteral("Нет соединения с сервером приложений.\nЭкспорт данных в ДПУ невозможен.")},
      {"no personal directory", false, [this] { fDialog->SetPersonalDirectory(nullptr); },
       QStringLiteral("Программа не предоставила справочник сотрудников.\nЭкспорт данных в ДПУ невозможен.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewDialog();
    // The counting server and the personal directory outlive NewDialog, so a failure set by the
    // previous case must be undone here.
    fServer->FailMethod.clear();
    fDirectory->NoServer = false;
    F& d = Dialog();
    if (c.pu1) d.rbCreate->setChecked(true);
    // The arrangement runs after Dialog(), so the case without a personal directory can reach
    // fDialog.
    c.arrange();
    Press();
    EXPECT_EQ(fApp.HandledExceptions(), QStringList{c.error});
    EXPECT_EQ(fApp.Messages().size(), 0);
    EXPECT_TRUE(d.btnRun->isEnabled());
    EXPECT_TRUE(d.btnClose->isEnabled());
    EXPECT_TRUE(d.ProgressBar->isHidden());
    ExpectNothingWritten();
  }
}

// Both iterations end with empty keys: one has access but no active card list, the other has no
// directory access at all.
TEST_F(RunChecksTest, WithoutACardListTheRunGetsNoKeys) {
  // The keys stay empty; the ПУ-1 query then has nothing to select by and
  // the run ends on the host's answer, writing nothing.
  for (bool noAccess : {false, true}) {
    SCOPED_TRACE(noAccess ? "no directory access" : "no active card list");
    NewDialog();
    F& d = Dialog();
    // The flag is set after Dialog(), because the access object is shared and Dialog() does not
    // reset it.
    fAccess->HasCardList = false;
    if (noAccess) d.SetDirectoryAccess(nullptr);
    d.rbCreate->setChecked(true);
    Press();
    EXPECT_EQ(Count("first_pu"), 0);
    EXPECT_FALSE(fApp.Texts().contains(QStringLiteral("Экспорт данных успешно завершен!")));
    // The empty keys pass the input checks, so the run still reaches the host and asks for the
    // report file.
    EXPECT_TRUE(fServer->Invoked.contains(QStringLiteral("GetReportFile")));
    EXPECT_TRUE(d.btnRun->isEnabled());
    EXPECT_TRUE(d.btnClose->isEnabled());
  }
}

TEST_F(RunChecksTest, OrganisationMissingFromTheDatabaseIsRefused) {
  // The lookup keeps a value that no row of "organization" has (as after a
  // reconnection to another database): no package is built for whichever row
  // the table stands on.
  fDpu.Exec(QStringLiteral("INSERT INTO organization (id, name, unp_tax, unp_fond) VALUES (2, 'Другая', '2', '2')"));
  F& d = Dialog();
  // The table is moved to its last row, the inserted organisation 2, so a run that used the
  // current row would have a real organisation to build for.
  d.Organization.Last();
  // 77 matches neither row 1 nor row 2.
  d.OrganizationLookup->SetValue(77);
  for (bool pu1 : {false, true}) {
    SCOPED_TRACE(pu1 ? "ПУ-1" : "ПУ-2");
    fApp.ClearRecords();
    // The same dialog is reused, so once ticked, ПУ-1 stays chosen.
    if (pu1) d.rbCreate->setChecked(true);
    Press();
    EXPECT_EQ(fApp.HandledExceptions(),
              QStringList{QStringLiteral("Организация не найдена в базе данных ДПУ.\nВыберите организацию!")});
    EXPECT_TRUE(d.btnRun->isEnabled());
    EXPECT_TRUE(d.btnClose->isEnabled());
    EXPECT_TRUE(d.ProgressBar->isHidden());
    ExpectNothingWritten();
  }
}

TEST_F(RunChecksTest, ValuesThatCannotBeConvertedEndTheRunWithTheirError) {
  struct Case {
    const char* name;
    std::function<void(F&)> arrange;
    QString error;
    bool barShown;  // the division mode is converted after the sink was handed over
  };
  // Each error is the conversion's own text; only the null division mode fails after the progress
  // bar was shown.
  const Case cases[] = {
      {"empty year", [](F& d) { d.eYear->setText(QString()); }, QStringLiteral("'' is not a valid integer value"),
       false},
      {"empty period end", [](F& d) { d.eTo->Clear(); }, QStringLiteral("'' is not a valid date"), false},
      {"empty period start", [](F& d) { d.eFrom->Clear(); }, QStringLiteral("'' is not a valid date"), false},
      {"no division mode", [](F& d) { d.eDivisionOutputType->SetValue(platform::VarNull()); },
       QStringLiteral("Could not convert variant of type (Null) into type (Integer)"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewDialog();
    F& d = Dialog();
    c.arrange(d);
    Press();
    EXPECT_EQ(fApp.HandledExceptions(), QStringList{c.error});
    EXPECT_EQ(fApp.Messages().size(), 0) << "no outcome message";
    EXPECT_TRUE(d.btnRun->isEnabled());
    EXPECT_TRUE(d.btnClose->isEnabled());
    // The dialog's window is never shown, so isVisible stays false and the check rests on
    // isHidden.
    EXPECT_EQ(d.ProgressBar->isVisible() || !d.ProgressBar->isHidden(), c.barShown);
    ExpectNothingWritten();
  }
}

}  // namespace
