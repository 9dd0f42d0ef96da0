// The export dialog's controls: creation, captions, items, initial states and
// layout.

#include "plugin/frmExportDataToDPU.h"

#include "platform/controls/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace platform;

namespace {

// Sets the object name and hands back the same pointer with its own type, so creating, naming and
// storing a control fit in one expression.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// A flat tool button that is raised only under the mouse and takes focus by Tab but not by click;
// most callers pass empty text and give it a standard icon afterwards, while btnDivision keeps the
// text "...".
QToolButton* FlatButton(QWidget* parent, const char* name, const QString& text) {
  auto* b = Named(new QToolButton(parent), name);
  b->setAutoRaise(true);
  b->setText(text);
  b->setFocusPolicy(Qt::TabFocus);
  return b;
}

// Installs a grid as the box's layout with narrow margins and spacing; the mode, period and
// divisions boxes share it, so they keep the same spacing.
QGridLayout* GroupGrid(QGroupBox* box) {
  auto* g = new QGridLayout(box);
  g->setContentsMargins(6, 2, 6, 4);
  g->setHorizontalSpacing(6);
  g->setVerticalSpacing(2);
  return g;
}

}  // namespace

// Builds the dialog top to bottom in one vertical layout, so the order in which parts are added is
// their order on screen. The initial states set here are what the user sees before FormShow
// restores saved choices and before the version gate in Timer1Timer enables btnRun.
void TExportDataToDPUFrm::CreateControls() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(8, 4, 8, 6);
  root->setSpacing(2);

  // --- folders and organisation ---------------------------------------------
  auto* top = new QGridLayout;
  top->setHorizontalSpacing(2);
  top->setVerticalSpacing(0);
  int row = 0;
  // Each call takes three rows of the shared counter: the caption across both columns, then the
  // editor with its button, then a 2-pixel spacer. The first call uses rows 0–2 and the second
  // rows 3–5, which leaves the organisation row at 6. The label is passed by reference so the
  // member itself is set.
  auto addPathRow = [&](QLabel*& label, const char* labelName, const QString& caption, QWidget* editor,
                        QToolButton* button) {
    label = Named(new QLabel(caption, this), labelName);
    label->setBuddy(editor);
    top->addWidget(label, row++, 0, 1, 2);
    top->addWidget(editor, row, 0);
    top->addWidget(button, row++, 1);
    top->setRowMinimumHeight(row++, 2);
  };
  ProgramPath = Named(new QLineEdit(this), "ProgramPath");
  bProgramPath = FlatButton(this, "bProgramPath", QString());
  bProgramPath->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  bProgramPath->setToolTip(QStringLiteral("Выберите каталог, где установлена программа"));
  addPathRow(lProgramPath, "lProgramPath", QStringLiteral("Выберите каталог, где установлена программа"), ProgramPath,
             bProgramPath);

  ExportPath = Named(new QLineEdit(this), "ExportPath");
  bExportPath = FlatButton(this, "bExportPath", QString());
  bExportPath->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  bExportPath->setToolTip(QStringLiteral("Выберите каталог, где находится база данных"));
  addPathRow(lExportPath, "lExportPath", QStringLiteral("Выберите каталог, где находится база данных "), ExportPath,
             bExportPath);

  // Keyed on "id", the same field btnRunClick reads from Value() and passes to
  // Organization.Locate. ConnectDpuDatabase sets this value when the organisation query returns
  // exactly one row. The three columns match that query's fields.
  OrganizationLookup = Named(new TLookupComboBox(this), "OrganizationLookup");
  OrganizationLookup->SetKeyFieldName(QStringLiteral("id"));
  OrganizationLookup->AddListColumn(QStringLiteral("name"), QStringLiteral("Наименование"), 200);
  OrganizationLookup->AddListColumn(QStringLiteral("unp_tax"), QStringLiteral("УНП"), 70);
  OrganizationLookup->AddListColumn(QStringLiteral("unp_fond"), QStringLiteral("УНПФ"), 70);
  // Expanding, it takes the row's free width between the caption and the refresh button.
  OrganizationLookup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  RefreshButton = FlatButton(this, "RefreshButton", QString());
  RefreshButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  RefreshButton->setToolTip(QStringLiteral("Обновить"));
  lOrganization = Named(new QLabel(QStringLiteral("Организация"), this), "lOrganization");
  lOrganization->setBuddy(OrganizationLookup);
  auto* organization = new QHBoxLayout;
  organization->setSpacing(2);
  organization->addWidget(lOrganization);
  organization->addSpacing(4);
  organization->addWidget(OrganizationLookup, 1);
  organization->addWidget(RefreshButton);
  top->addLayout(organization, row++, 0, 1, 2);
  root->addLayout(top);

  // --- mode -------------------------------------------------------------------
  gbMode = Named(new QGroupBox(QStringLiteral("Выберите режим"), this), "gbMode");
  {
    auto* g = GroupGrid(gbMode);
    rbCreate = Named(new QRadioButton(QStringLiteral("Анкеты (ПУ-1)"), gbMode), "rbCreate");
    lKind = Named(new QLabel(QStringLiteral("Вид"), gbMode), "lKind");
    eKind = Named(new QComboBox(gbMode), "eKind");
    // The item index is the PU-1 kind that btnRunClick passes to CreatePU1Generator. With no item
    // chosen (index -1), a PU-1 run stops at the check that the index lies within 0–2.
    eKind->addItems({QStringLiteral("Регистрация"), QStringLiteral("Изменение"), QStringLiteral("Востановление")});
    eKind->setCurrentIndex(-1);
    lKind->setBuddy(eKind);
    lKind->setEnabled(false);
    rbChange = Named(new QRadioButton(QStringLiteral("Сведения о приеме\\увольнении\\перемещении (ПУ-2)"), gbMode),
                     "rbChange");
    // The mode buttons share gbMode as their parent, so checking one unchecks the other. PU-2 is
    // checked here, and RestoreChoices also defaults CHANGE to true.
    rbChange->setChecked(true);
    g->addWidget(rbCreate, 0, 0, Qt::AlignLeft);
    g->addWidget(lKind, 0, 1, Qt::AlignRight);
    g->addWidget(eKind, 0, 2);
    g->addWidget(rbChange, 1, 0, 1, 3);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(2, 1);
  }
  root->addWidget(gbMode);

  // --- period and inclusions, side by side ---------------------------------------
  auto* middle = new QHBoxLayout;
  middle->setSpacing(6);
  gbPeriod = Named(new QGroupBox(QStringLiteral("Отчетный период"), this), "gbPeriod");
  {
    auto* g = GroupGrid(gbPeriod);
    lYear = Named(new QLabel(QStringLiteral("Год"), gbPeriod), "lYear");
    eYear = Named(new TMaskEdit(gbPeriod), "eYear");
    // btnRunClick reads the year with StrToInt.
    eYear->SetEditMask(QStringLiteral("\\d\\d\\d\\d"));
    eYear->setMaxLength(4);
    lQuarter = Named(new QLabel(QStringLiteral("Кварталы"), gbPeriod), "lQuarter");
    cbQuarter = Named(new QComboBox(gbPeriod), "cbQuarter");
    cbQuarter->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    // btnRunClick adds 1 to the index. Items "1" to "4" therefore give quarters 1 to 4, and no
    // choice gives 0.
    cbQuarter->setCurrentIndex(-1);
    lFrom = Named(new QLabel(QStringLiteral("с"), gbPeriod), "lFrom");
    // btnRunClick reads both dates through PeriodDate, which throws EConvertError when a date is
    // not valid.
    eFrom = Named(new TDateEdit(gbPeriod), "eFrom");
    lTo = Named(new QLabel(QStringLiteral("по"), gbPeriod), "lTo");
    eTo = Named(new TDateEdit(gbPeriod), "eTo");
    lYear->setBuddy(eYear);
    lQuarter->setBuddy(cbQuarter);
    lFrom->setBuddy(eFrom);
    lTo->setBuddy(eTo);
    // Year over quarter on the left, the dates they give on the right.
    g->setHorizontalSpacing(4);
    g->addWidget(lYear, 0, 0);
    g->addWidget(eYear, 0, 1);
    g->addWidget(lFrom, 0, 2);
    g->addWidget(eFrom, 0, 3);
    g->addWidget(lQuarter, 1, 0);
    g->addWidget(cbQuarter, 1, 1);
    g->addWidget(lTo, 1, 2);
    g->addWidget(eTo, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
  }
  gbInclude = Named(new QGroupBox(QStringLiteral("Включать в экспорт"), this), "gbInclude");
  {
    auto* v = new QVBoxLayout(gbInclude);
    v->setContentsMargins(6, 2, 6, 2);
    v->setSpacing(0);
    // The three inclusion boxes start unchecked. RestoreChoices and SaveChoices leave them alone,
    // so every showing starts with none checked. btnRunClick stops until at least one is checked.
    eIncludeHire = Named(new QCheckBox(QStringLiteral("Прием"), gbInclude), "eIncludeHire");
    eIncludeDismiss = Named(new QCheckBox(QStringLiteral("Увольнения"), gbInclude), "eIncludeDismiss");
    eIncludeMovement = Named(new QCheckBox(QStringLiteral("Переводы"), gbInclude), "eIncludeMovement");
    v->addWidget(eIncludeHire);
    v->addWidget(eIncludeDismiss);
    v->addWidget(eIncludeMovement);
  }
  middle->addWidget(gbPeriod, 1);
  middle->addWidget(gbInclude, 0);
  root->addLayout(middle);

  // --- divisions ----------------------------------------------------------------
  gbDivisions = Named(new QGroupBox(QStringLiteral("Экспорт подразделений"), this), "gbDivisions");
  {
    auto* g = GroupGrid(gbDivisions);
    rbAll = Named(new QRadioButton(QStringLiteral("Все"), gbDivisions), "rbAll");
    // rbAll starts checked and can't be changed by the user. btnRunClick passes
    // !rbAll->isChecked() to Generate, so the choice goes to Generate as false while rbAll stays
    // checked. rbFromCardIndex is a sibling in gbDivisions, so checking it unchecks rbAll and
    // Generate gets true.
    rbAll->setChecked(true);
    rbAll->setEnabled(false);
    rbCustom = Named(new QRadioButton(QStringLiteral("Выборочно"), gbDivisions), "rbCustom");
    // rbCustom starts disabled. When it is checked with no keys in fSelectedDivisions, btnRunClick
    // warns and aborts.
    rbCustom->setEnabled(false);
    rbFromCardIndex = Named(new QRadioButton(QStringLiteral("Данные из картотеки"), gbDivisions), "rbFromCardIndex");
    eDivisions = Named(new QLineEdit(gbDivisions), "eDivisions");
    eDivisions->setEnabled(false);
    btnDivision = FlatButton(gbDivisions, "btnDivision", QStringLiteral("..."));
    // Bold so the short "..." caption stands out on a flat button.
    QFont bold = btnDivision->font();
    bold.setBold(true);
    btnDivision->setFont(bold);
    btnDivision->setEnabled(false);
    auto* radios = new QHBoxLayout;
    radios->setSpacing(12);
    radios->addWidget(rbAll);
    radios->addWidget(rbCustom);
    radios->addWidget(rbFromCardIndex);
    radios->addStretch(1);
    g->addLayout(radios, 0, 0, 1, 2);
    g->addWidget(eDivisions, 1, 0);
    g->addWidget(btnDivision, 1, 1);
    g->setColumnStretch(0, 1);
  }
  root->addWidget(gbDivisions);

  // --- lists and output options -----------------------------------------------------
  auto* lists = new QGridLayout;
  lists->setHorizontalSpacing(6);
  lists->setVerticalSpacing(1);
  lists->setColumnStretch(1, 1);
  // The counter is reused for the second grid. The four lists below fill rows 0–3, the division
  // output row is 4 and the excluded operations row is 5.
  row = 0;
  auto addCheckList = [&](QLabel*& label, const char* labelName, const QString& caption, TCheckComboBox*& list,
                          const char* listName) {
    // With nothing checked, the list shows the empty-selection text. GetCheckedIds then returns
    // the caller's default: "-1" in a run, or an empty string when SaveChoices stores it.
    list = Named(new TCheckComboBox(this), listName);
    list->SetEmptySelectionText(QStringLiteral("Ничего не выбрано"));
    list->SetPopupSizeable(true);
    label = Named(new QLabel(caption, this), labelName);
    label->setBuddy(list);
    lists->addWidget(label, row, 0);
    lists->addWidget(list, row++, 1);
  };
  addCheckList(lGeneralPlace, "lGeneralPlace", QStringLiteral("Основное место работы"), GeneralPlace, "GeneralPlace");
  addCheckList(lExternalWorkers, "lExternalWorkers", QStringLiteral("Внешние совместители"), ExternalWorkers,
               "ExternalWorkers");
  addCheckList(lInternalWorkers, "lInternalWorkers", QStringLiteral("Внутренние совместители"), InternalWorkers,
               "InternalWorkers");
  addCheckList(lWorkers, "lWorkers", QStringLiteral("Рабочие"), eWorkers, "eWorkers");

  // The item values 1–6 are the integers that btnRunClick passes to SetDivisionOutput through
  // ItemValueToInt. RestoreChoices selects the saved DIV_OUTPUT, defaulting to 1. When no item is
  // chosen, ItemValueToInt throws and SaveChoices keeps the old value.
  eDivisionOutputType = Named(new TImageComboBox(this), "eDivisionOutputType");
  eDivisionOutputType->AddItem(1, QStringLiteral("Наименование родителя"));
  eDivisionOutputType->AddItem(2, QStringLiteral("Наименование подразделения"));
  eDivisionOutputType->AddItem(3, QStringLiteral("Полное наименование"));
  eDivisionOutputType->AddItem(4, QStringLiteral("Полное наименование в обратном порядке"));
  eDivisionOutputType->AddItem(5, QStringLiteral("Альтернативное наименование"));
  eDivisionOutputType->AddItem(6, QStringLiteral("Наименование организации"));
  // Wide enough for its longest choice; the lists filled from the host share
  // its column, so their items are as wide as it allows.
  eDivisionOutputType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  lDivisionOutputType = Named(new QLabel(QStringLiteral("Наименования подразделений"), this), "lDivisionOutputType");
  lDivisionOutputType->setBuddy(eDivisionOutputType);
  lists->addWidget(lDivisionOutputType, row, 0);
  lists->addWidget(eDivisionOutputType, row++, 1);

  // Built outside addCheckList because its caption has two lines. When nothing is checked,
  // btnRunClick passes "-9876543" to SetExcludedOperations.
  eExcludeOperations = Named(new TCheckComboBox(this), "eExcludeOperations");
  eExcludeOperations->SetEmptySelectionText(QStringLiteral("Ничего не выбрано"));
  eExcludeOperations->SetPopupSizeable(true);
  lExcludeOperations = Named(
      new QLabel(QStringLiteral("Исключить операции о ") + QChar(u'\n') + QStringLiteral("временном переводе, перемещении"),
                 this),
      "lExcludeOperations");
  lExcludeOperations->setBuddy(eExcludeOperations);
  lists->addWidget(lExcludeOperations, row, 0);
  // Centred vertically against the two-line caption beside it.
  lists->addWidget(eExcludeOperations, row++, 1, Qt::AlignVCenter);
  root->addLayout(lists);

  auto* options = new QGridLayout;
  options->setHorizontalSpacing(6);
  options->setVerticalSpacing(0);
  ePostName = Named(new QCheckBox(QStringLiteral("Наименования должностей как в \"ОКРБ Занятия\""), this), "ePostName");
  eDeleteFromPU2 = Named(new QCheckBox(QStringLiteral("Удалять из ПУ-2"), this), "eDeleteFromPU2");
  eShowDpuEditor = Named(new QCheckBox(QStringLiteral("Открыть редактор перед экспортом"), this), "eShowDpuEditor");
  // Disabled, yet RestoreChoices still sets it from SHOW EDITOR (default true), and btnRunClick
  // passes its state to SetShowEditor.
  eShowDpuEditor->setEnabled(false);
  // After a successful export, btnRunClick starts dpu.exe, or failing that run.bat, from
  // ProgramPath when this box is checked. eCloseAfterExport then closes the dialog through
  // reject().
  eRunVvod = Named(new QCheckBox(QStringLiteral("Запустить программу \"Ввод данных ПУ\""), this), "eRunVvod");
  eCloseAfterExport = Named(new QCheckBox(QStringLiteral("Закрывать после экспорта"), this), "eCloseAfterExport");
  options->addWidget(ePostName, 0, 0, 1, 2);
  options->addWidget(eDeleteFromPU2, 1, 0);
  options->addWidget(eShowDpuEditor, 1, 1);
  options->addWidget(eRunVvod, 2, 0, 1, 2);
  options->addWidget(eCloseAfterExport, 3, 0, 1, 2);
  options->setColumnStretch(1, 1);
  root->addLayout(options);

  // Takes any extra height, so the line, progress bar and buttons stay at the bottom.
  root->addStretch(1);

  // --- line, progress and buttons ---------------------------------------------------
  Bevel1 = Named(new QFrame(this), "Bevel1");
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  root->addWidget(Bevel1);

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(6);
  ProgressBar = Named(new QProgressBar(this), "ProgressBar");
  // A range of 0 to 1 with value 0 shows an empty bar. btnRunClick hides the bar again once the
  // generator returns.
  ProgressBar->setRange(0, 1);
  ProgressBar->setValue(0);
  ProgressBar->setVisible(false);
  // Keeps its place in the row while hidden, so the buttons do not move.
  QSizePolicy keep = ProgressBar->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  ProgressBar->setSizePolicy(keep);
  btnRun = Named(new QPushButton(QStringLiteral("Выполнить"), this), "btnRun");
  btnRun->setEnabled(false);
  // Neither button becomes the default when it has focus, so Enter does not start a run or close
  // the dialog.
  btnRun->setAutoDefault(false);
  btnClose = Named(new QPushButton(QStringLiteral("Закрыть"), this), "btnClose");
  btnClose->setAutoDefault(false);
  bottom->addWidget(ProgressBar, 1);
  bottom->addWidget(btnRun);
  bottom->addWidget(btnClose);
  root->addLayout(bottom);

  // FormShow starts the timer as its last step, and Timer1Timer stops it first. The version check
  // therefore runs once, half a second after showing, with the lists already filled.
  Timer1 = Named(new QTimer(this), "Timer1");
  Timer1->setInterval(500);
}
