#pragma once
// The ПУ-2 review form: the person list with its four flags, and below it the
// focused person's hire and dismissal rows, position rows and qualification
// rows, which can be corrected or deleted; "Печать" prints through the report
// template that the host supplies.
//
// uDpuEditor::ShowDpuEditor is the entry: it lends the four datasets of a
// ПУ-2 run to a new form, shows it modally and tells whether the user
// confirmed with "ОК". Corrections go straight into the caller's datasets.

#include "platform/dataset/ClientDataSet.h"
#include "platform/grid/BandedGrid.h"
#include "platform/report/Report.h"

#include <QDialog>
#include <QVariant>
#include <memory>

class QPushButton;
class QTabWidget;

class TDpuEditorForm : public QDialog {
  Q_OBJECT
 public:
  // Creates the controls and the empty person list (FormCreate).
  explicit TDpuEditorForm(QWidget* parent = nullptr);
  ~TDpuEditorForm() override;

  // The person list grid and its view (read-only, incremental search).
  platform::TBandedGrid* Master = nullptr;
  QTableView* MasterTableView = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* HireDismiss = nullptr;  // page 0
  QWidget* PositionTab = nullptr;  // page 1
  QWidget* PartTimeTab = nullptr;  // page 2
  platform::TBandedGrid* HireDismissGrid = nullptr;
  platform::TBandedGrid* PositionGrid = nullptr;
  platform::TBandedGrid* QualificationGrid = nullptr;
  QPushButton* Print = nullptr;
  QPushButton* OK = nullptr;
  QPushButton* Cancel = nullptr;

  // The form's own person list and the sources of the four grids.
  std::unique_ptr<platform::TClientDataSet> MasterDataSet;
  platform::TDataSetModel* MasterDataSource = nullptr;
  platform::TDataSetModel* HireDismissDataSource = nullptr;
  platform::TDataSetModel* PositionDataSource = nullptr;
  platform::TDataSetModel* QualificationDataSource = nullptr;
  // The report; its datasets are bound by BindReportDataSets.
  platform::TReport Report;

  // Adds the persons of DataSet to the person list and sets FlagField for
  // each person who has a row whose DateField is filled (both may be empty:
  // no flag). Gives DataSet the index and the master field "ID".
  void FillMaster(platform::TClientDataSet* DataSet, const QString& FlagField, const QString& DateField);
  // Links the datasets behind the three page sources to the person list.
  void AttachDetails();
  void DetachDetails();
  // Binds the report's datasets by user name to the current sources:
  // "Прием/Увольнение", "Переводы", "Совмещения" (the person list) and
  // "Повышение квалификации" (the qualification rows).
  void BindReportDataSets();

  // Chooses the page for the focused person.
  void MasterTableViewFocusedRecordChanged(int row);
  // Prepares the report anew and shows its preview.
  void PrintClick();

 private:
  void FormCreate();
  void CreateControls();
};

namespace uDpuEditor {

// Shows the review form over the caller's datasets (lent, not owned).
// ReportTemplate: Null (printing disabled) or a byte array holding the report
// definition; any other value raises an error before the form is shown.
// True when the form was closed with "ОК"; false for "Прервать", Esc or the
// window's close box. Afterwards the four datasets keep the index and the
// master field "ID"; the details have no master source and no filter.
bool ShowDpuEditor(platform::TClientDataSet* Main, platform::TClientDataSet* HireDismiss,
                   platform::TClientDataSet* Position, platform::TClientDataSet* Qualification,
                   const QVariant& ReportTemplate);

}  // namespace uDpuEditor
