// The export dialog on real widgets: its form, the defaults of its creation,
// the period dates, the mode switch, the division choice and the divisions
// view of the host, the close button and the progress sink.

#include "DialogTestApp.h"

#include "hostintf/uDirectoryIntf.h"
#include "platform/app/ScriptedApplication.h"
#include "platform/controls/Controls.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "host/HostDirectories.h"
#include "plugin/frmExportDataToDPU.h"
#include "tests/support/DpuDbFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

// --- the host side of the divisions view ------------------------------------------

enum class TFailAt { Nowhere, Open, SetMultiSelect, Execute, GetSelectedKeys };

// Script shared by the test and the fake host objects: FailAt picks the one call that throws,
// Confirm is what Execute returns, Keys is what GetSelectedKeys hands back; the fields below it
// record what the dialog did.
struct TViewScript {
  TFailAt FailAt = TFailAt::Nowhere;
  bool Confirm = true;
  QVariant Keys;
  // What the dialog did:
  QList<int> OpenedNumbers;
  bool MultiSelect = false;
  int Executed = 0;
  // Starts true, so only an Execute call with a non-null parameter makes it false.
  bool ExecuteParamWasNull = true;
  // Raised by each view's constructor and lowered by its destructor; zero after a dialog call
  // means every view it opened was released.
  int ViewsAlive = 0;
};

// Fake divisions view: most members are inert, and only GetSelectedKeys, Execute and
// SetMultiSelect consult the script.
class TTestDivisionsView : public TInterfacedObject<IDirectoryView> {
 public:
  // Keeps a reference, so the script must outlive every view made from it.
  explicit TTestDivisionsView(TViewScript& s) : s(s) { ++s.ViewsAlive; }
  ~TTestDivisionsView() override { --s.ViewsAlive; }

  int GetNumber() override { return DIRECTORY_DIVISIONS; }
  QString GetCaption() override { return QStringLiteral("Подразделения"); }
  void SetCaption(const QString&) override {}
  void Refresh() override {}
  int GetRecordCount() override { return 0; }
  QVariant GetCurrentKey() override { return {}; }
  bool Locate(const QVariant&) override { return false; }
  QString GetKeyFieldName() override { return QStringLiteral("ID"); }
  void GetSelectedKeys(QVariant& Keys) override {
    if (s.FailAt == TFailAt::GetSelectedKeys) throw Exception(QStringLiteral("keys failed"));
    Keys = s.Keys;
  }
  void SetSelectedKeys(const QVariant&) override {}
  // The call is counted and its parameter recorded before the scripted throw, so a failing Execute
  // still shows in the record.
  bool Execute(void* Param) override {
    ++s.Executed;
    s.ExecuteParamWasNull = Param == nullptr;
    if (s.FailAt == TFailAt::Execute) throw Exception(QStringLiteral("execute failed"));
    return s.Confirm;
  }
  void Show() override {}
  void Close() override {}
  bool IsVisible() override { return false; }
  QVariant GetFieldValue(const QString&) override { return {}; }
  QString GetFilter() override { return {}; }
  void SetFilter(const QString&) override {}
  int GetSelectedCount() override { return 0; }
  void ClearSelection() override {}
  void SelectAll() override {}
  bool GetMultiSelect() override { return s.MultiSelect; }
  bool GetReadOnly() override { return true; }
  // Throws before storing, so a failing call leaves MultiSelect as it was.
  void SetMultiSelect(bool Value) override {
    if (s.FailAt == TFailAt::SetMultiSelect) throw Exception(QStringLiteral("no multi-select"));
    s.MultiSelect = Value;
  }

 private:
  TViewScript& s;
};

// The host's personal directory with a scripted divisions view and no server.
class TTestPersonalDirectory : public host::TPersonalDirectory {
 public:
  explicit TTestPersonalDirectory(TViewScript& s) : TPersonalDirectory(nullptr), s(s) {}

  // The number is recorded before the scripted throw, so a refused open is still visible in
  // OpenedNumbers.
  TIntfPtr<IDirectoryView> OpenDirectoryView(int Number) override {
    s.OpenedNumbers << Number;
    if (s.FailAt == TFailAt::Open) throw Exception(QStringLiteral("access denied"));
    // Each call builds a new view held by TIntfPtr; ViewsAlive shows when the dialog lets it go.
    return TIntfPtr<IDirectoryView>(new TTestDivisionsView(s));
  }

 private:
  TViewScript& s;
};

// --- fixture ------------------------------------------------------------------------

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApplication(); }
  // Every test starts with today fixed at 15.02.2025, which makes the default period 01.10.2024 -
  // 31.12.2024.
  void SetUp() override { SetToday(QDate(2025, 2, 15)); }
  // Clock is static, so the real date is put back to keep other tests unaffected by this fixture.
  void TearDown() override { TExportDataToDPUFrm::Clock = [] { return QDate::currentDate(); }; }

  static void SetToday(const QDate& d) {
    // The lambda captures the date by value, so the clock keeps returning it after the caller's
    // date is gone.
    TExportDataToDPUFrm::Clock = [d] { return d; };
  }
  std::unique_ptr<TExportDataToDPUFrm> MakeDialog() { return std::make_unique<TExportDataToDPUFrm>(); }

  // Records the messages, handled exceptions and ProcessMessages calls of the code under test.
  TScriptedApplicationObject app;
  // Declared after app, so it is built after it and destroyed before it, and the scripted
  // application stays installed for the whole test.
  TScopedApplication scope{&app};
};

// Button text, label text or group box title, whichever the widget is; an empty string for any
// other widget.
QString Caption(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  return {};
}

QStringList Items(QComboBox* c) {
  QStringList r;
  for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
  return r;
}

// --- form -------------------------------------------------------------------------------

TEST_F(DialogTest, FormHasItsWindowControlsCaptionsAndItems) {
  auto dlg = MakeDialog();
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Экспорт данных в ДПУ"));
  // The designed fixed height; only the width may grow.
  EXPECT_EQ(dlg->height(), 603);
  EXPECT_GE(dlg->width(), 412) << "the designed width, or wider where the choices need it";
  EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize()) << "fixed border";
  EXPECT_EQ(dlg->font().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(dlg->font().pointSize(), 8);

  const struct {
    const char* name;
    QString caption;
  } captions[] = {
      {"lProgramPath", QStringLiteral("Выберите каталог, где установлена программа")},
      {"lExportPath", QStringLiteral("Выберите каталог, где находится база данных ")},
      {"lOrganization", QStringLiteral("Организация")},
      {"gbMode", QStringLiteral("Выберите режим")},
      {"rbCreate", QStringLiteral("Анкеты (ПУ-1)")},
      {"lKind", QStringLiteral("Вид")},
      {"rbChange", QStringLiteral("Сведения о приеме\\увольнении\\перемещении (ПУ-2)")},
      {"gbPeriod", QStringLiteral("Отчетный период")},
      {"lYear", QStringLiteral("Год")},
      {"lQuarter", QStringLiteral("Кварталы")},
      {"lFrom", QStringLiteral("с")},
      {"lTo", QStringLiteral("по")},
      {"gbInclude", QStringLiteral("Включать в экспорт")},
      {"eIncludeHire", QStringLiteral("Прием")},
      {"eIncludeDismiss", QStringLiteral("Увольнения")},
      {"eIncludeMovement", QStringLiteral("Переводы")},
      {"gbDivisions", QStringLiteral("Экспорт подразделений")},
      {"rbAll", QStringLiteral("Все")},
      {"rbCustom", QStringLiteral("Выборочно")},
      {"rbFromCardIndex", QStringLiteral("Данные из картотеки")},
      {"btnDivision", QStringLiteral("...")},
      {"lGeneralPlace", QStringLiteral("Основное место работы")},
      {"lExternalWorkers", QStringLiteral("Внешние совместители")},
      {"lInternalWorkers", QStringLiteral("Внутренние совместители")},
      {"lWorkers", QStringLiteral("Рабочие")},
      {"lDivisionOutputType", QStringLiteral("Наименования подразделений")},
      {"lExcludeOperations", QStringLiteral("Исключить операции о \nвременном переводе, перемещении")},
      {"ePostName", QStringLiteral("Наименования должностей как в \"ОКРБ Занятия\"")},
      {"eDeleteFromPU2", QStringLiteral("Удалять из ПУ-2")},
      {"eShowDpuEditor", QStringLiteral("Открыть редактор перед экспортом")},
      {"eRunVvod", QStringLiteral("Запустить программу \"Ввод данных ПУ\"")},
      {"eCloseAfterExport", QStringLiteral("Закрывать после экспорта")},
      {"btnRun", QStringLiteral("Выполнить")},
      {"btnClose", QStringLiteral("Закрыть")},
  };
  // Each named widget must exist and carry this exact caption, the trailing space and the line
  // break included.
  for (const auto& c : captions) {
    auto* w = dlg->findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_EQ(Caption(w), c.caption) << c.name;
  }
  // Controls without a caption are only checked to exist under their object names.
  for (const char* name : {"ProgramPath", "bProgramPath", "ExportPath", "bExportPath", "OrganizationLookup",
                           "RefreshButton", "eKind", "eYear", "cbQuarter", "eFrom", "eTo", "eDivisions",
                           "GeneralPlace", "ExternalWorkers", "InternalWorkers", "eWorkers", "eDivisionOutputType",
                           "eExcludeOperations", "Bevel1", "ProgressBar"})
    EXPECT_NE(dlg->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  EXPECT_EQ(dlg->btnDivision->font().bold(), true);
  EXPECT_EQ(dlg->Bevel1->frameShape(), QFrame::HLine);

  EXPECT_EQ(Items(dlg->eKind),
            (QStringList{QStringLiteral("Регистрация"), QStringLiteral("Изменение"), QStringLiteral("Востановление")}));
  EXPECT_EQ(Items(dlg->cbQuarter), (QStringList{"1", "2", "3", "4"}));
  const QStringList outputs = {QStringLiteral("Наименование родителя"),
                               QStringLiteral("Наименование подразделения"),
                               QStringLiteral("Полное наименование"),
                               QStringLiteral("Полное наименование в обратном порядке"),
                               QStringLiteral("Альтернативное наименование"),
                               QStringLiteral("Наименование организации")};
  // Six division name choices whose item values run from 1 to 6 in list order.
  ASSERT_EQ(dlg->eDivisionOutputType->count(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(dlg->eDivisionOutputType->itemText(i), outputs[i]);
    EXPECT_EQ(dlg->eDivisionOutputType->ItemValue(i).toInt(), i + 1);
  }
  // No division name choice is made at creation.
  EXPECT_TRUE(VarIsNull(dlg->eDivisionOutputType->Value()));
  // Every check list starts empty, shows the empty-selection text and has a resizable drop-down.
  for (auto* list : {dlg->GeneralPlace, dlg->ExternalWorkers, dlg->InternalWorkers, dlg->eWorkers,
                     dlg->eExcludeOperations}) {
    EXPECT_EQ(list->Count(), 0) << list->objectName().toStdString();
    EXPECT_EQ(list->DisplayText(), QStringLiteral("Ничего не выбрано"));
    EXPECT_TRUE(list->PopupSizeable());
  }
  EXPECT_EQ(dlg->eYear->EditMask(), QStringLiteral("\\d\\d\\d\\d"));
  EXPECT_EQ(dlg->OrganizationLookup->KeyFieldName(), QStringLiteral("id"));
  ASSERT_EQ(dlg->OrganizationLookup->ListColumnCount(), 3);
  EXPECT_EQ(dlg->OrganizationLookup->ListColumnField(1), QStringLiteral("unp_tax"));
  EXPECT_EQ(dlg->OrganizationLookup->ListColumnCaption(2), QStringLiteral("УНПФ"));

  EXPECT_EQ(dlg->cdsQuery.ProviderName(), QStringLiteral("dspQuery"));
  EXPECT_FALSE(dlg->Timer1->isActive());
  EXPECT_EQ(dlg->Timer1->interval(), 500);
}

// --- defaults of creation ----------------------------------------------------------------

TEST_F(DialogTest, CreationChoosesTheLastCompleteQuarter) {
  // Each case gives today's date and the year, quarter and period the new dialog must offer: the
  // last quarter fully past, e.g. 15.02.2025 gives the fourth quarter of 2024 and 01.04.2025 the
  // first of 2025.
  const struct {
    QDate today;
    QString year;
    QString quarter;
    QDate from, to;
  } cases[] = {
      {QDate(2025, 2, 15), "2024", "4", QDate(2024, 10, 1), QDate(2024, 12, 31)},
      {QDate(2025, 4, 1), "2025", "1", QDate(2025, 1, 1), QDate(2025, 3, 31)},
      {QDate(2025, 9, 30), "2025", "2", QDate(2025, 4, 1), QDate(2025, 6, 30)},
      {QDate(2025, 12, 31), "2025", "3", QDate(2025, 7, 1), QDate(2025, 9, 30)},
  };
  for (const auto& c : cases) {
    // Set before MakeDialog because the defaults are worked out when the dialog is created.
    SetToday(c.today);
    auto dlg = MakeDialog();
    const std::string at = c.today.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(dlg->eYear->text(), c.year) << at;
    EXPECT_EQ(dlg->cbQuarter->currentText(), c.quarter) << at;
    EXPECT_EQ(dlg->eFrom->Date(), c.from) << at;
    EXPECT_EQ(dlg->eTo->Date(), c.to) << at;
  }
}

TEST_F(DialogTest, CreationLeavesPU2ModeWithAllDivisionsAndNothingPicked) {
  auto dlg = MakeDialog();
  EXPECT_EQ(dlg->eKind->currentIndex(), 0);
  EXPECT_TRUE(VarIsNull(dlg->SelectedDivisions()));
  EXPECT_TRUE(dlg->rbChange->isChecked());
  EXPECT_FALSE(dlg->rbCreate->isChecked());
  EXPECT_TRUE(dlg->rbAll->isChecked());
  // Run starts disabled while Close is enabled.
  EXPECT_FALSE(dlg->btnRun->isEnabled());
  EXPECT_TRUE(dlg->btnClose->isEnabled());
  EXPECT_TRUE(dlg->ProgressBar->isHidden());
  EXPECT_EQ(dlg->ProgressBar->maximum(), 1);
  EXPECT_TRUE(dlg->eShowDpuEditor->isEnabled());
  EXPECT_FALSE(dlg->lKind->isEnabled());
  EXPECT_FALSE(dlg->eKind->isEnabled());
  EXPECT_FALSE(dlg->eDivisions->isEnabled());
  EXPECT_FALSE(dlg->btnDivision->isEnabled());
  for (auto* box : {dlg->eIncludeHire, dlg->eIncludeDismiss, dlg->eIncludeMovement, dlg->ePostName,
                    dlg->eDeleteFromPU2, dlg->eShowDpuEditor, dlg->eRunVvod, dlg->eCloseAfterExport})
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
  // Creation shows no message box.
  EXPECT_TRUE(app.Messages().isEmpty());
}

// --- period dates --------------------------------------------------------------------------

TEST_F(DialogTest, QuarterAndYearChangesMoveThePeriodDates) {
  auto dlg = MakeDialog();
  // Steps run in order on one dialog; a quarter index plus one is the quarter, so "2024" with
  // index 1 gives 01.04.2024 - 30.06.2024.
  const struct {
    QString year;  // typed into eYear
    int quarterIndex;
    QDate from, to;
  } steps[] = {
      {"2024", 1, QDate(2024, 4, 1), QDate(2024, 6, 30)},
      {"2024", 0, QDate(2024, 1, 1), QDate(2024, 3, 31)},
      {"2023", 0, QDate(2023, 1, 1), QDate(2023, 3, 31)},  // the year moves both dates
      {"2020", 0, QDate(2020, 1, 1), QDate(2020, 3, 31)},
      {"2020", 3, QDate(2020, 10, 1), QDate(2020, 12, 31)},
  };
  for (const auto& s : steps) {
    // Typing replaces the whole year; the partial texts met on the way ("2", "20", "202") are
    // incomplete and, as the next test shows, leave the dates alone.
    dlg->eYear->selectAll();
    QTest::keyClicks(dlg->eYear, s.year);
    dlg->cbQuarter->setCurrentIndex(s.quarterIndex);
    EXPECT_EQ(dlg->eFrom->Date(), s.from) << s.year.toStdString() << " q" << s.quarterIndex + 1;
    EXPECT_EQ(dlg->eTo->Date(), s.to) << s.year.toStdString() << " q" << s.quarterIndex + 1;
  }
  EXPECT_TRUE(app.HandledExceptions().isEmpty());
}

TEST_F(DialogTest, AYearThatIsNotCompleteLeavesTheDatesAlone) {
  // The default period of the fixed today.
  auto dlg = MakeDialog();  // 01.10.2024 - 31.12.2024
  dlg->eFrom->SetDate(QDate(2024, 11, 5));  // the user's own start
  for (const QString& text : {QString(), QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("202"),
                              QStringLiteral("0000")}) {
    // Empty or partial years, and "0000" although it fills all four digits, must leave the dates
    // as they are.
    dlg->eYear->setText(text);
    // Quarter switches do not move the dates either while the year is unusable; eFrom keeping
    // 05.11.2024 proves neither switch applied.
    dlg->cbQuarter->setCurrentIndex(1);
    dlg->cbQuarter->setCurrentIndex(3);
    EXPECT_EQ(dlg->eFrom->Date(), QDate(2024, 11, 5)) << text.toStdString();
    EXPECT_EQ(dlg->eTo->Date(), QDate(2024, 12, 31)) << text.toStdString();
  }
  EXPECT_TRUE(app.HandledExceptions().isEmpty());
  EXPECT_TRUE(app.Messages().isEmpty());
  // A usable year moves both dates at once, to the quarter already chosen (index 3): 01.10.2021 -
  // 31.12.2021.
  dlg->eYear->setText(QStringLiteral("2021"));
  EXPECT_EQ(dlg->eFrom->Date(), QDate(2021, 10, 1));
  EXPECT_EQ(dlg->eTo->Date(), QDate(2021, 12, 31));
}

// --- modes and divisions -----------------------------------------------------------------------

struct TModeState {
  // Expected enabled states of the mode's controls, then the checked states of the "Все" and
  // "Данные из картотеки" buttons.
  bool showEditor, kind, year, quarter, all, custom, fromCardIndex, allChecked, fromCardIndexChecked;
};

void ExpectMode(TExportDataToDPUFrm& d, const TModeState& m, const char* where) {
  EXPECT_EQ(d.eShowDpuEditor->isEnabled(), m.showEditor) << where;
  EXPECT_EQ(d.lKind->isEnabled(), m.kind) << where;
  EXPECT_EQ(d.eKind->isEnabled(), m.kind) << where;
  EXPECT_EQ(d.eYear->isEnabled(), m.year) << where;
  EXPECT_EQ(d.cbQuarter->isEnabled(), m.quarter) << where;
  EXPECT_EQ(d.rbAll->isEnabled(), m.all) << where;
  EXPECT_EQ(d.rbCustom->isEnabled(), m.custom) << where;
  EXPECT_EQ(d.rbFromCardIndex->isEnabled(), m.fromCardIndex) << where;
  EXPECT_EQ(d.rbAll->isChecked(), m.allChecked) << where;
  EXPECT_EQ(d.rbFromCardIndex->isChecked(), m.fromCardIndexChecked) << where;
  // Checking the division button of the mode always ends "Выборочно".
  EXPECT_FALSE(d.eDivisions->isEnabled()) << where;
  EXPECT_FALSE(d.btnDivision->isEnabled()) << where;
}

// ПУ-1: editor option off, kind on, year and quarter off, and only the card-index button enabled
// and checked.
constexpr TModeState kPU1{false, true, false, false, false, false, true, false, true};
// ПУ-2: the reverse, with "Все" and "Выборочно" enabled and "Все" checked.
constexpr TModeState kPU2{true, false, true, true, true, true, false, true, false};

TEST_F(DialogTest, ModeSwitchBothWaysByClicks) {
  auto dlg = MakeDialog();
  // Shown so the mouse clicks reach the radio buttons.
  dlg->show();
  ExpectMode(*dlg, kPU2, "created");
  QTest::mouseClick(dlg->rbCreate, Qt::LeftButton);
  ASSERT_TRUE(dlg->rbCreate->isChecked());
  ExpectMode(*dlg, kPU1, "to PU-1");
  QTest::mouseClick(dlg->rbChange, Qt::LeftButton);
  ASSERT_TRUE(dlg->rbChange->isChecked());
  ExpectMode(*dlg, kPU2, "back to PU-2");
  // The period and the inclusions are not touched by the mode.
  EXPECT_EQ(dlg->eFrom->Date(), QDate(2024, 10, 1));
  EXPECT_TRUE(dlg->eFrom->isEnabled());
  EXPECT_TRUE(dlg->eIncludeHire->isEnabled());
}

TEST_F(DialogTest, CustomDivisionsEnableThePickerAndTheModeSwitchEndsThemButKeepsThePick) {
  TViewScript script;
  script.Keys = QVariantList{5, 9};
  // The script outlives this directory and every view it opens, as the fakes keep references to
  // it.
  TIntfPtr<IPersonalDirectory> dir(new TTestPersonalDirectory(script));
  auto dlg = MakeDialog();
  dlg->SetPersonalDirectory(dir);
  dlg->show();

  dlg->rbCustom->click();
  EXPECT_TRUE(dlg->eDivisions->isEnabled());
  EXPECT_TRUE(dlg->btnDivision->isEnabled());
  dlg->rbAll->click();
  EXPECT_FALSE(dlg->eDivisions->isEnabled());
  EXPECT_FALSE(dlg->btnDivision->isEnabled());

  dlg->rbCustom->click();
  // Opens the fake view, which confirms and hands back the keys 5 and 9.
  dlg->btnDivision->click();
  ASSERT_EQ(dlg->SelectedDivisions(), QVariant(QVariantList{5, 9}));

  dlg->rbCreate->click();  // ПУ-1: "Данные из картотеки"
  ExpectMode(*dlg, kPU1, "PU-1 after Выборочно");
  dlg->rbChange->click();  // back: "Все", not "Выборочно"
  ExpectMode(*dlg, kPU2, "PU-2 again");
  EXPECT_FALSE(dlg->rbCustom->isChecked());
  // The mode switch ended "Выборочно" but kept the keys picked before.
  EXPECT_EQ(dlg->SelectedDivisions(), QVariant(QVariantList{5, 9}));
}

TEST_F(DialogTest, RadioButtonsCanBeLeftAllUncheckedAndCheckingRunsTheModeSwitch) {
  auto dlg = MakeDialog();
  // SetRadioChecked is static; here both buttons end up unchecked and the PU-2 state stays
  // untouched.
  TExportDataToDPUFrm::SetRadioChecked(dlg->rbCreate, false);
  TExportDataToDPUFrm::SetRadioChecked(dlg->rbChange, false);
  EXPECT_FALSE(dlg->rbCreate->isChecked());
  EXPECT_FALSE(dlg->rbChange->isChecked());
  ExpectMode(*dlg, kPU2, "unchecking runs nothing");
  TExportDataToDPUFrm::SetRadioChecked(dlg->rbCreate, true);
  ExpectMode(*dlg, kPU1, "checked by the program");
  // Checking the other button unchecks rbCreate and runs the switch back to ПУ-2.
  TExportDataToDPUFrm::SetRadioChecked(dlg->rbChange, true);
  EXPECT_FALSE(dlg->rbCreate->isChecked());
  ExpectMode(*dlg, kPU2, "the other one checked by the program");
}

TEST_F(DialogTest, DivisionsViewConfirmedCancelledOrEmpty) {
  TViewScript script;
  TIntfPtr<IPersonalDirectory> dir(new TTestPersonalDirectory(script));
  auto dlg = MakeDialog();
  dlg->SetPersonalDirectory(dir);

  script.Keys = QVariantList{3, 4};
  // Called directly, with the dialog never shown.
  dlg->btnDivisionClick();
  // Exactly one view was asked for, with the number 13; the dialog then turned multi-select on,
  // executed the view with a null parameter and released it.
  EXPECT_EQ(script.OpenedNumbers, QList<int>{13});
  EXPECT_TRUE(script.MultiSelect);
  EXPECT_EQ(script.Executed, 1);
  EXPECT_TRUE(script.ExecuteParamWasNull);
  EXPECT_EQ(script.ViewsAlive, 0) << "the view is released";
  EXPECT_EQ(dlg->SelectedDivisions(), QVariant(QVariantList{3, 4}));

  // Execute returns false, so the keys 8 must not be taken.
  script.Confirm = false;
  script.Keys = QVariantList{8};
  dlg->btnDivisionClick();
  EXPECT_EQ(dlg->SelectedDivisions(), QVariant(QVariantList{3, 4})) << "cancelled: the earlier pick stays";

  script.Confirm = true;
  // A single key is kept as it is, not wrapped in a list.
  script.Keys = 17;  // one key
  dlg->btnDivisionClick();
  EXPECT_EQ(dlg->SelectedDivisions(), QVariant(17));

  // Unassigned keys give an empty value, which is distinct from the null of a dialog that never
  // picked.
  script.Keys = VarUnassigned();  // confirmed with nothing chosen
  dlg->btnDivisionClick();
  EXPECT_TRUE(VarIsEmpty(dlg->SelectedDivisions()));
  EXPECT_EQ(script.ViewsAlive, 0);
  EXPECT_TRUE(app.Messages().isEmpty());
}

TEST_F(DialogTest, DivisionsViewFailingAnywhereShowsTheNoRightsBoxAndKeepsThePick) {
  // Each failing point gets its own script, directory and dialog, so nothing carries over between
  // them.
  for (TFailAt failAt : {TFailAt::Open, TFailAt::SetMultiSelect, TFailAt::Execute, TFailAt::GetSelectedKeys}) {
    TViewScript script;
    script.Keys = QVariantList{1};
    TIntfPtr<IPersonalDirectory> dir(new TTestPersonalDirectory(script));
    auto dlg = MakeDialog();
    dlg->SetPersonalDirectory(dir);
    // A first, successful pick of {1} that the failing call must keep.
    dlg->btnDivisionClick();
    ASSERT_EQ(dlg->SelectedDivisions(), QVariant(QVariantList{1}));

    // Clears the records so only what the failing call produces is counted.
    app.ClearRecords();
    script.FailAt = failAt;
    script.Keys = QVariantList{2};
    dlg->btnDivisionClick();
    const auto where = "fail at " + std::to_string(int(failAt));
    // Exactly one error box with the no-rights text, and no handled exception: the dialog catches
    // the failure itself.
    ASSERT_EQ(app.Messages().size(), 1) << where;
    EXPECT_EQ(app.Messages()[0].Kind, TMsgKind::Error) << where;
    EXPECT_EQ(app.Messages()[0].Text, QStringLiteral("У вас нет прав на просмотр подразделений")) << where;
    EXPECT_EQ(dlg->SelectedDivisions(), QVariant(QVariantList{1})) << where;
    // Any view opened before the failure is released too.
    EXPECT_EQ(script.ViewsAlive, 0) << where;
    EXPECT_TRUE(app.HandledExceptions().isEmpty()) << where;
  }
}

TEST_F(DialogTest, DivisionsWithoutAHostDirectoryShowTheNoRightsBox) {
  auto dlg = MakeDialog();
  // No personal directory was set, which gives the same no-rights box and leaves the selection
  // null.
  dlg->btnDivisionClick();
  EXPECT_EQ(app.Texts(TMsgKind::Error), QStringList{QStringLiteral("У вас нет прав на просмотр подразделений")});
  EXPECT_TRUE(VarIsNull(dlg->SelectedDivisions()));
}

// --- organisations ---------------------------------------------------------------------------------

TEST_F(DialogTest, OrganizationLookupOffersTheRowsOfTheOrganizationTable) {
  testsupport::TDpuDbFixture dpu;
  // Two rows are expected after this single insert, so the fixture's database already holds one
  // organisation row.
  dpu.Exec(QStringLiteral("INSERT INTO organization (id, name, unp_tax, unp_fond) "
                          "VALUES (7, 'ЗАО Бета', '190000007', NULL)"));
  auto dlg = MakeDialog();
  // Before any table data is loaded, the lookup offers no rows.
  EXPECT_EQ(dlg->OrganizationLookup->RowCount(), 0);
  dlg->DpuConnection.SetDatabase(dpu.Path());
  dlg->DpuConnection.Open();
  TDpuQuery query(&dlg->DpuConnection);
  query.SetSQL(QStringLiteral("SELECT id, name, unp_tax, unp_fond FROM organization ORDER BY id"));
  query.Open();
  // The Organization table is filled from the query's packet, and the lookup takes its rows from
  // that table.
  dlg->Organization.LoadFromPacket(query.Packet());
  query.Close();

  ASSERT_EQ(dlg->OrganizationLookup->RowCount(), 2);
  EXPECT_EQ(dlg->OrganizationLookup->RowValue(1, QStringLiteral("unp_tax")).toString(), QStringLiteral("190000007"));
  // Moves the table to its second record so the next lines can show that SetValue leaves the
  // table's position alone.
  dlg->Organization.Last();
  dlg->OrganizationLookup->SetValue(7);
  EXPECT_EQ(dlg->OrganizationLookup->currentText(), QStringLiteral("ЗАО Бета"));
  EXPECT_EQ(dlg->Organization.RecNo(), 2) << "the lookup leaves the table's current row alone";

  // An edited row shows at once.
  dlg->Organization.Edit();
  // A posted edit changes the shown name without any reload of the lookup.
  dlg->Organization.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("ЗАО Бета-2"));
  dlg->Organization.Post();
  EXPECT_EQ(dlg->OrganizationLookup->currentText(), QStringLiteral("ЗАО Бета-2"));

  // Closed (another database being opened): no rows, the chosen id is kept.
  dlg->Organization.Close();
  EXPECT_EQ(dlg->OrganizationLookup->RowCount(), 0);
  EXPECT_EQ(dlg->OrganizationLookup->Value().toInt(), 7);
}

// --- close and progress --------------------------------------------------------------------------

TEST_F(DialogTest, CloseButtonEndsTheModalShowingWithCancel) {
  auto dlg = MakeDialog();
  int result = -1;
  // Fires once exec's modal loop is running and clicks Close from inside it; exec then returns
  // Rejected.
  QTimer::singleShot(0, dlg.get(), [&] { QTest::mouseClick(dlg->btnClose, Qt::LeftButton); });
  result = dlg->exec();
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_FALSE(dlg->isVisible());
}

TEST_F(DialogTest, ProgressSinkResetsGrowsAndStepsWithMessageProcessing) {
  auto dlg = MakeDialog();
  // The dialog itself is the progress sink.
  IProgressIntf* sink = dlg.get();
  // AddRef and Release return the same value, so the sink does no reference counting and the
  // unique_ptr alone owns the dialog.
  EXPECT_EQ(sink->AddRef(), sink->Release()) << "no counting";
  void* obj = nullptr;
  // Asking for the base interface gives the dialog's own IProgressIntf pointer.
  EXPECT_EQ(sink->QueryInterface(IInterface::IID(), &obj), S_OK);
  EXPECT_EQ(obj, static_cast<void*>(static_cast<IProgressIntf*>(dlg.get())));

  // Reset shows the bar and sets maximum 1 and value 0.
  sink->Reset();
  EXPECT_FALSE(dlg->ProgressBar->isHidden());
  EXPECT_EQ(dlg->ProgressBar->maximum(), 1);
  EXPECT_EQ(dlg->ProgressBar->value(), 0);
  // IncMax adds to the maximum: 1 + 3 = 4.
  sink->IncMax(3);
  EXPECT_EQ(dlg->ProgressBar->maximum(), 4);
  // Each Step advances the bar and processes pending messages once, so three steps give value 3
  // and three ProcessMessages calls.
  for (int i = 0; i < 3; ++i) sink->Step(1);
  EXPECT_EQ(dlg->ProgressBar->value(), 3);
  EXPECT_EQ(app.ProcessMessagesCount(), 3);
  // SetMax replaces the maximum instead of adding to it.
  sink->SetMax(10);
  EXPECT_EQ(dlg->ProgressBar->maximum(), 10);
  sink->Reset();
  EXPECT_EQ(dlg->ProgressBar->maximum(), 1);
  EXPECT_EQ(dlg->ProgressBar->value(), 0);
}

// --- appearance -----------------------------------------------------------------------------------

TEST_F(DialogTest, EveryCaptionFitsAndTheFormIsSaved) {
  auto dlg = MakeDialog();
  dlg->show();
  // Waits until mapped so geometry, screen and grab reflect the real window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  EXPECT_EQ(dlg->height(), 603);
  const QRect screen = dlg->screen()->availableGeometry();
  // Centred horizontally on the screen's available area within one pixel, and wholly inside it.
  EXPECT_NEAR(dlg->frameGeometry().center().x(), screen.center().x(), 1) << "centred";
  EXPECT_GE(dlg->frameGeometry().top(), screen.top());
  EXPECT_TRUE(screen.contains(dlg->frameGeometry()));
  // The layout's minimum size must fit within the fixed size of the dialog.
  const QSize need = dlg->layout()->minimumSize();
  EXPECT_LE(need.width(), dlg->width());
  EXPECT_LE(need.height(), 603);
  // Each division name mode, the longest fixed choices, shows whole.
  for (int i = 0; i < dlg->eDivisionOutputType->count(); ++i) {
    dlg->eDivisionOutputType->setCurrentIndex(i);
    EXPECT_FALSE(dlg->eDivisionOutputType->TextCut()) << dlg->eDivisionOutputType->ShownText().toStdString();
  }
  // Back to no choice, the state of a new dialog, before the checks and the screenshot.
  dlg->eDivisionOutputType->setCurrentIndex(-1);

  const QRect client = dlg->rect();
  // Every visible child must lie inside the dialog; named labels, buttons and date edits must also
  // be at least as wide as their size hint and as high as their minimum size hint.
  for (QWidget* w : dlg->findChildren<QWidget*>()) {
    // Hidden widgets and separate windows such as popups are skipped.
    if (!w->isVisible() || w->isWindow()) continue;
    const std::string name = w->objectName().toStdString();
    const QRect r(w->mapTo(dlg.get(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(client.contains(r)) << name << " lies outside the dialog";
    if (!name.empty() && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                          qobject_cast<TDateEdit*>(w))) {
      EXPECT_GE(w->width(), w->sizeHint().width()) << name << " is clipped";
      EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name << " is clipped";
    }
  }
  // DPU_BINARY_DIR is a macro from the build; the screenshots go to a folder under it.
  const QString dir = QStringLiteral(DPU_BINARY_DIR) + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  const QImage shot = dlg->grab().toImage();
  EXPECT_TRUE(shot.save(dir + QStringLiteral("/export_dialog.png")));

  // In ПУ-1 mode with a progress bar shown, for the eye as well.
  dlg->rbCreate->click();
  // The progress calls made on the dialog directly leave the bar shown at 2 of 4 for the second
  // screenshot.
  dlg->Reset();
  dlg->IncMax(3);
  dlg->Step(2);
  EXPECT_TRUE(dlg->grab().toImage().save(dir + QStringLiteral("/export_dialog_pu1.png")));
}

}  // namespace
