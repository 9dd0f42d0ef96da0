/*
 * Builds the export dialog and its fixed wiring. The constructor creates the controls, sizes the
 * dialog, defines the Organization fields, links that dataset to OrganizationLookup and connects
 * every signal through Handle, which reports a std::exception through the application object
 * instead of letting it leave a slot. FormCreate then picks the change mode and the previous
 * quarter; the year and quarter controls feed UpdatePeriodDates, and the mode and division radio
 * buttons switch on or off the controls that depend on them. The first showing centres a
 * parentless dialog and runs FormShow. The dialog is also the exporter's progress sink, driving
 * ProgressBar.
 */
#include "plugin/frmExportDataToDPU.h"

#include "platform/app/Application.h"
#include "platform/controls/Controls.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

using namespace platform;

// Static and replaceable; FormCreate reads it once per dialog to choose the starting year and
// quarter.
std::function<QDate()> TExportDataToDPUFrm::Clock = [] { return QDate::currentDate(); };

// dsOrganization: offers the rows of Organization in OrganizationLookup and
// follows every change of the dataset's rows.
class TExportDataToDPUFrm::TLookupListLink : public TDataSetObserver {
 public:
  // Fills the lookup at once, so the list is right before any change arrives; the link must be
  // destroyed while Organization still exists, which the dialog's destructor ensures by resetting
  // dsOrganization.
  TLookupListLink(TClientDataSet* dataSet, TLookupComboBox* lookup) : fDataSet(dataSet), fLookup(lookup) {
    fDataSet->AddObserver(this);
    Refresh();
  }
  ~TLookupListLink() override { fDataSet->RemoveObserver(this); }
  void DataSetChanged(TClientDataSet*) override { Refresh(); }
  // A move of the current row changes none of the offered rows, so no refresh is needed.
  void CurrentChanged(TClientDataSet*) override {}
  void RecordChanged(TClientDataSet*) override { Refresh(); }

  void Refresh() {
    QStringList names;
    QVector<QVector<QVariant>> rows;
    // An inactive dataset empties the lookup: both names and rows go out empty.
    if (fDataSet->Active()) {
      for (int i = 0; i < fDataSet->FieldCount(); ++i) names << fDataSet->Field(i)->FieldName();
      // A cursor of its own, so that the dataset's current row stays put.
      TClientDataSet cursor;
      cursor.CloneCursor(fDataSet);
      for (cursor.First(); !cursor.Eof(); cursor.Next()) {
        QVector<QVariant> row;
        row.reserve(names.size());
        // Values are taken in field order, so each row lines up with names.
        for (int i = 0; i < cursor.FieldCount(); ++i) row << cursor.Field(i)->Value();
        rows << row;
      }
    }
    fLookup->SetRows(names, rows);
  }

 private:
  TClientDataSet* fDataSet;
  TLookupComboBox* fLookup;
};

TExportDataToDPUFrm::TExportDataToDPUFrm(QWidget* parent) : QDialog(parent), fSelectedDivisions(VarNull()) {
  setObjectName(QStringLiteral("ExportDataToDPUFrm"));
  setWindowTitle(QStringLiteral("Экспорт данных в ДПУ"));
  // A fixed dialog border: no resizing, no minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPointSize(8);
  f.setStyleHint(QFont::SansSerif);
  setFont(f);

  CreateControls();
  // The designed size, made wider where the fonts of this machine need more
  // room for the longest fixed choice (see CreateControls).
  setFixedSize(QSize(412, 603).expandedTo(layout()->minimumSize()));

  Organization.SetName(QStringLiteral("Organization"));
  {
    auto& defs = Organization.FieldDefs();
    defs.clear();
    defs.push_back({QStringLiteral("id"), TFieldType::Integer, 0});
    defs.push_back({QStringLiteral("name"), TFieldType::String, 255});
    defs.push_back({QStringLiteral("unp_tax"), TFieldType::String, 20});
    defs.push_back({QStringLiteral("unp_fond"), TFieldType::String, 20});
  }
  cdsQuery.SetName(QStringLiteral("cdsQuery"));
  cdsQuery.SetProviderName(QStringLiteral("dspQuery"));
  // Needs OrganizationLookup, which CreateControls has already made.
  dsOrganization = std::make_unique<TLookupListLink>(&Organization, OrganizationLookup);

  // Signals are connected before FormCreate, so the changes it makes run their handlers: checking
  // rbChange runs rbCreateClick, and setting the quarter runs UpdatePeriodDates.
  ConnectEvents();
  FormCreate();
}

TExportDataToDPUFrm::~TExportDataToDPUFrm() {
  // Runs while the controls and Timer1 still exist; a std::exception from it is reported instead
  // of leaving the destructor.
  Handle(&TExportDataToDPUFrm::FormDestroy);
  Timer1->stop();
  dsOrganization.reset();
}

// Only std::exception is caught; anything else passes on to the code that raised the signal.
void TExportDataToDPUFrm::Handle(void (TExportDataToDPUFrm::*handler)()) {
  try {
    (this->*handler)();
  } catch (const std::exception& e) {
    Application()->HandleException(e);
  }
}

void TExportDataToDPUFrm::ConnectEvents() {
  using F = TExportDataToDPUFrm;
  // This dialog is each connection's context, so the connections end when it is destroyed.
  auto on = [this](auto* sender, auto signal, void (F::*handler)()) {
    connect(sender, signal, this, [this, handler] { Handle(handler); });
  };
  on(btnRun, &QPushButton::clicked, &F::btnRunClick);
  on(btnClose, &QPushButton::clicked, &F::btnCloseClick);
  on(btnDivision, &QToolButton::clicked, &F::btnDivisionClick);
  on(bExportPath, &QToolButton::clicked, &F::bExportPathClick);
  on(bProgramPath, &QToolButton::clicked, &F::bProgramPathClick);
  on(RefreshButton, &QToolButton::clicked, &F::RefreshButtonClick);
  on(Timer1, &QTimer::timeout, &F::Timer1Timer);
  on(eYear, &TMaskEdit::EditValueChanged, &F::eYearPropertiesEditValueChanged);
  on(cbQuarter, &QComboBox::currentIndexChanged, &F::cbQuarterPropertiesEditValueChanged);
  // A radio button's click comes when it becomes checked, by the user or by
  // the program; becoming unchecked raises nothing.
  auto onChecked = [this](QRadioButton* button, void (F::*handler)()) {
    connect(button, &QRadioButton::toggled, this, [this, handler](bool checked) {
      if (checked) Handle(handler);
    });
  };
  onChecked(rbCreate, &F::rbCreateClick);
  // Both mode buttons share rbCreateClick and the three division buttons share rbCustomClick,
  // since each handler reads the state of its whole group.
  onChecked(rbChange, &F::rbCreateClick);
  onChecked(rbAll, &F::rbCustomClick);
  onChecked(rbCustom, &F::rbCustomClick);
  onChecked(rbFromCardIndex, &F::rbCustomClick);
}

void TExportDataToDPUFrm::SetRadioChecked(QRadioButton* button, bool checked) {
  // With no change, nothing is emitted and no handler runs.
  if (button->isChecked() == checked) return;
  if (checked) {
    button->setChecked(true);
    return;
  }
  // An exclusive button cannot be unchecked by itself.
  const bool exclusive = button->autoExclusive();
  button->setAutoExclusive(false);
  button->setChecked(false);
  // Restored at once, so the group is exclusive again for the user's clicks.
  button->setAutoExclusive(exclusive);
}

void TExportDataToDPUFrm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Later showings, after a hide, only pass the event on: no re-centring and no second FormShow.
  if (fShown) return;
  fShown = true;
  if (!parentWidget()) {
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
      const QRect avail = s->availableGeometry();
      QRect frame = frameGeometry();
      // For example, with an available area of height 600 at top 0 and a frame of height 700,
      // centring puts the top at -50 and the move below clamps it to 0.
      frame.moveCenter(avail.center());
      // On a screen smaller than the dialog its title bar stays reachable.
      move(qMax(frame.left(), avail.left()), qMax(frame.top(), avail.top()));
    }
  }
  Handle(&TExportDataToDPUFrm::FormShow);
}

// --- creation, period, mode and divisions ------------------------------------

void TExportDataToDPUFrm::FormCreate() {
  // The DPU connection has no provider options to set: it always talks to
  // SQLite directly.
  eKind->setCurrentIndex(0);
  fSelectedDivisions = VarNull();
  rbChange->setChecked(true);
  // Also called directly, since toggled fires only when rbChange was not already checked.
  rbCreateClick();

  const QDate today = Clock();
  int year = today.year();
  // (month - 1) / 3 numbers the quarter before the current one: May gives 1, the first quarter;
  // January to March give 0, which becomes the fourth quarter of the previous year.
  int quarter = (today.month() - 1) / 3;
  if (quarter == 0) {
    quarter = 4;
    --year;
  }
  eYear->setText(QString::number(year));
  // The item is found by its text; a missing one leaves index -1, and UpdatePeriodDates then does
  // nothing.
  cbQuarter->setCurrentIndex(cbQuarter->findText(QString::number(quarter)));
}

void TExportDataToDPUFrm::UpdatePeriodDates() {
  const QVariant yearValue = eYear->Value();
  if (VarIsNull(yearValue) || cbQuarter->currentIndex() < 0) return;
  // A year still being typed (or one that names no calendar year) leaves the
  // dates as they are.
  if (!eYear->IsComplete()) return;
  const int year = StrToInt(yearValue.toString());
  if (year < 1) return;
  // Indexes 0 to 3 are taken as quarters 1 to 4. For index 2 the start is July 1, and the end is
  // September 1 plus a month minus a day, September 30; for index 3 it is January 1 of the next
  // year minus a day, December 31.
  const int q = cbQuarter->currentIndex();
  eFrom->SetDate(QDate(year, 3 * q + 1, 1));
  eTo->SetDate(QDate(year, 3 * q + 3, 1).addMonths(1).addDays(-1));
}

void TExportDataToDPUFrm::eYearPropertiesEditValueChanged() { UpdatePeriodDates(); }

void TExportDataToDPUFrm::cbQuarterPropertiesEditValueChanged() { UpdatePeriodDates(); }

// Create mode switches on the kind chooser, switches off the period and the all/custom choice, and
// forces rbFromCardIndex; change mode forces rbAll. Those checks run rbCustomClick through
// toggled, so eDivisions and btnDivision follow.
void TExportDataToDPUFrm::rbCreateClick() {
  const bool pu1 = rbCreate->isChecked();
  eShowDpuEditor->setEnabled(rbChange->isChecked());
  lKind->setEnabled(pu1);
  eKind->setEnabled(pu1);
  eYear->setEnabled(!pu1);
  cbQuarter->setEnabled(!pu1);
  rbAll->setEnabled(!pu1);
  rbCustom->setEnabled(!pu1);
  rbFromCardIndex->setEnabled(pu1);
  if (pu1)
    rbFromCardIndex->setChecked(true);
  else
    rbAll->setChecked(true);
}

void TExportDataToDPUFrm::rbCustomClick() {
  const bool custom = rbCustom->isChecked();
  eDivisions->setEnabled(custom);
  btnDivision->setEnabled(custom);
}

// Every failure, whether a missing directory, a missing view or anything the view throws, shows
// the same rights message instead of reaching Handle; a cancelled pick keeps the previous
// selection.
void TExportDataToDPUFrm::btnDivisionClick() {
  TIntfPtr<IDirectoryView> view;
  try {
    if (!fPersonalDirectory) throw Exception(QStringLiteral("No personal directory"));
    view = fPersonalDirectory->OpenDirectoryView(DIRECTORY_DIVISIONS);
    if (!view) throw Exception(QStringLiteral("No divisions view"));
    view->SetMultiSelect(true);
    if (view->Execute(nullptr)) {
      QVariant keys;
      view->GetSelectedKeys(keys);
      fSelectedDivisions = keys;
    }
  } catch (...) {
    ShowError(QStringLiteral("У вас нет прав на просмотр подразделений"));
  }
  view.reset();
}

void TExportDataToDPUFrm::btnCloseClick() { reject(); }

// --- progress sink -----------------------------------------------------------

int32_t TExportDataToDPUFrm::QueryInterface(const TGUID& iid, void** obj) {
  // Answers only IInterface's ID, handing out the IProgressIntf part; any other ID gets a null
  // pointer and E_NOINTERFACE.
  if (iid == IInterface::IID()) {
    *obj = static_cast<IProgressIntf*>(this);
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

void TExportDataToDPUFrm::SetMax(int32_t Value) { ProgressBar->setMaximum(Value); }

// Adds to the current maximum, so several parts of a run can each announce their own amount of
// work.
void TExportDataToDPUFrm::IncMax(int32_t Delta) { ProgressBar->setMaximum(ProgressBar->maximum() + Delta); }

void TExportDataToDPUFrm::Step(int32_t Delta) {
  Application()->ProcessMessages();
  ProgressBar->setValue(ProgressBar->value() + Delta);
}

void TExportDataToDPUFrm::Reset() {
  // A maximum of 1 keeps the bar showing empty: with a minimum and maximum of 0, QProgressBar
  // shows a busy indicator instead.
  ProgressBar->setMaximum(1);
  ProgressBar->setValue(0);
  ProgressBar->setVisible(true);
}

// --- handlers filled in with the settings, the version gate and the run --------
