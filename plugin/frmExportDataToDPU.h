#pragma once
// The export dialog: every choice of one export (DPU folders and organisation,
// the mode, the reporting period, who and what to include, the divisions and
// the output options), its progress bar and its run and close buttons.
//
// Controls and components are public fields named as on the form, so that
// the handlers of the dialog and the tests reach them by name (every control
// also carries its name as its object name). Event handlers are public
// methods named control plus event; a handler that raises reports the error
// through the application object (platform::Application()->HandleException)
// and the dialog goes on.

#include "generator/uProgressIntf.h"
#include "hostintf/uDirectoryIntf.h"
#include "platform/core/Interface.h"
#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dpudb/DpuDatabase.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace platform {
class TCheckComboBox;
class TDateEdit;
class TImageComboBox;
class TLookupComboBox;
class TMaskEdit;
}  // namespace platform

class TExportDataToDPUFrm : public QDialog, public IProgressIntf {
  Q_OBJECT
 public:
  explicit TExportDataToDPUFrm(QWidget* parent = nullptr);
  ~TExportDataToDPUFrm() override;

  // The clock that the creation step takes today's date from.
  static std::function<QDate()> Clock;
  // Starts a program file detached, in WorkingDir: the DPU program after an
  // export. Default: platform::OpenProgramFile (the outcome is not checked).
  static std::function<void(const QString& File, const QString& WorkingDir)> StartProgram;

  // --- references and settings path, handed over by the plug-in command ----
  platform::TIntfPtr<IDirectoryAccess> DirectoryAccess() const { return fDirectoryAccess; }
  void SetDirectoryAccess(const platform::TIntfPtr<IDirectoryAccess>& value) { fDirectoryAccess = value; }
  platform::TIntfPtr<IPersonalDirectory> PersonalDirectory() const { return fPersonalDirectory; }
  void SetPersonalDirectory(const platform::TIntfPtr<IPersonalDirectory>& value) { fPersonalDirectory = value; }
  QString IniFileName() const { return fIniFileName; }
  void SetIniFileName(const QString& value) { fIniFileName = value; }
  // The divisions picked with btnDivision (Selected keys); Null until a pick.
  QVariant SelectedDivisions() const { return fSelectedDivisions; }
  QString PU1Filter() const { return fPU1Filter; }
  QString PU2Filter() const { return fPU2Filter; }

  // --- IProgressIntf (not reference-counted: the dialog owns its lifetime) --
  int32_t QueryInterface(const platform::TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  void SetMax(int32_t Value) override;
  void IncMax(int32_t Delta) override;
  void Step(int32_t Delta) override;
  void Reset() override;

  // --- event handlers -------------------------------------------------------
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void btnRunClick();
  void btnCloseClick();
  void rbCreateClick();
  void rbCustomClick();
  void btnDivisionClick();
  void bExportPathClick();
  void bProgramPathClick();
  void RefreshButtonClick();
  void Timer1Timer();
  void eYearPropertiesEditValueChanged();
  void cbQuarterPropertiesEditValueChanged();

  // --- settings, database and check lists (defined with the show/destroy
  // handlers) ------------------------------------------------------------------
  void ConnectDpuDatabase();
  void FillCheckList(platform::TCheckComboBox* List, platform::TClientDataSet* Query);
  QString GetCheckedIds(platform::TCheckComboBox* List, const QString& Default);
  void SetCheckedIds(platform::TCheckComboBox* List, const QString& Text);
  QString GetWorkerIds();
  void SetWorkerIds(const QString& Text);

  // Checks or unchecks a radio button. Unchecking leaves every button of its
  // group unchecked; checking a button that was not checked runs its click
  // handler, unchecking runs nothing.
  static void SetRadioChecked(QRadioButton* button, bool checked);

  // --- controls (top to bottom) ---------------------------------------------
  QLabel* lProgramPath = nullptr;
  QLineEdit* ProgramPath = nullptr;
  QToolButton* bProgramPath = nullptr;
  QLabel* lExportPath = nullptr;
  QLineEdit* ExportPath = nullptr;
  QToolButton* bExportPath = nullptr;
  QLabel* lOrganization = nullptr;
  platform::TLookupComboBox* OrganizationLookup = nullptr;
  QToolButton* RefreshButton = nullptr;

  QGroupBox* gbMode = nullptr;
  QRadioButton* rbCreate = nullptr;
  QLabel* lKind = nullptr;
  QComboBox* eKind = nullptr;
  QRadioButton* rbChange = nullptr;

  QGroupBox* gbPeriod = nullptr;
  QLabel* lYear = nullptr;
  platform::TMaskEdit* eYear = nullptr;
  QLabel* lQuarter = nullptr;
  QComboBox* cbQuarter = nullptr;
  QLabel* lFrom = nullptr;
  platform::TDateEdit* eFrom = nullptr;
  QLabel* lTo = nullptr;
  platform::TDateEdit* eTo = nullptr;

  QGroupBox* gbInclude = nullptr;
  QCheckBox* eIncludeHire = nullptr;
  QCheckBox* eIncludeDismiss = nullptr;
  QCheckBox* eIncludeMovement = nullptr;

  QGroupBox* gbDivisions = nullptr;
  QRadioButton* rbAll = nullptr;
  QRadioButton* rbCustom = nullptr;
  QRadioButton* rbFromCardIndex = nullptr;
  QLineEdit* eDivisions = nullptr;
  QToolButton* btnDivision = nullptr;

  QLabel* lGeneralPlace = nullptr;
  platform::TCheckComboBox* GeneralPlace = nullptr;
  QLabel* lExternalWorkers = nullptr;
  platform::TCheckComboBox* ExternalWorkers = nullptr;
  QLabel* lInternalWorkers = nullptr;
  platform::TCheckComboBox* InternalWorkers = nullptr;
  QLabel* lWorkers = nullptr;
  platform::TCheckComboBox* eWorkers = nullptr;
  QLabel* lDivisionOutputType = nullptr;
  platform::TImageComboBox* eDivisionOutputType = nullptr;
  QLabel* lExcludeOperations = nullptr;
  platform::TCheckComboBox* eExcludeOperations = nullptr;

  QCheckBox* ePostName = nullptr;
  QCheckBox* eDeleteFromPU2 = nullptr;
  QCheckBox* eShowDpuEditor = nullptr;
  QCheckBox* eRunVvod = nullptr;
  QCheckBox* eCloseAfterExport = nullptr;

  QFrame* Bevel1 = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* btnRun = nullptr;
  QPushButton* btnClose = nullptr;

  // --- non-visual components ---------------------------------------------------
  // The DPU database (data.db). Opened by the dialog when it is shown.
  platform::TDpuConnection DpuConnection;
  // The rows of the DPU table "organization": id, name, unp_tax, unp_fond.
  // Whatever this dataset holds is offered by OrganizationLookup.
  platform::TClientDataSet Organization;
  // Host queries through the provider "dspQuery".
  platform::TClientDataSet cdsQuery;
  // The version gate's timer: 500 ms, off until the dialog has been shown.
  QTimer* Timer1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  class TLookupListLink;  // dsOrganization: Organization -> OrganizationLookup

  void CreateControls();  // frmExportDataToDPU_ui.cpp
  void ConnectEvents();
  void UpdatePeriodDates();
  // Runs one event handler; an error that escapes it is reported.
  void Handle(void (TExportDataToDPUFrm::*handler)());

  platform::TIntfPtr<IDirectoryAccess> fDirectoryAccess;
  platform::TIntfPtr<IPersonalDirectory> fPersonalDirectory;
  QVariant fSelectedDivisions;
  QString fIniFileName;
  QString fPU1Filter;
  QString fPU2Filter;

  std::unique_ptr<TLookupListLink> dsOrganization;
  bool fShown = false;

  // How far showing got, so that destruction saves only what the dialog
  // really holds: the two folders once they were settled (saved, discovered
  // or picked), the other choices once they were restored.
  bool fFoldersSettled = false;
  bool fChoicesRestored = false;
  void DiscoverDpuInstallation();  // frmExportDataToDPU_settings.cpp
  void RestoreChoices();
  void SaveChoices();
};
