/*
 * Implements the review form and its entry. ShowDpuEditor builds the form, whose FormCreate makes
 * an empty in-memory person list indexed by ID. It then loads the template or disables printing
 * and clears the detail filters. FillMaster runs once for each source dataset and flag, merging
 * persons by ID into the list and marking flags. Then the grids are pointed at the lent datasets
 * and the report is bound. For the modal run the details follow the person list through the ID
 * link, and the link is undone afterwards, also when exec throws.
 */
#include "generator/uDpuEditor.h"

#include "generator/uStreamFunc.h"
#include "platform/app/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

#include <QPushButton>
#include <QTabWidget>

using platform::TClientDataSet;
using platform::TFieldDef;
using platform::TFieldType;

namespace {

// ID is the key of every dataset and the master link field. "+" is the flag value that FillMaster
// writes and MasterTableViewFocusedRecordChanged looks for.
const QString kId = QStringLiteral("ID");
const QString kPlus = QStringLiteral("+");

// Stops a dataset from updating its controls until the end of the scope.
class TControlsOff {
 public:
  // A null dataset is tolerated, so it can guard a dataset that may be missing.
  explicit TControlsOff(TClientDataSet* ds) : fDataSet(ds) {
    if (fDataSet) fDataSet->DisableControls();
  }
  ~TControlsOff() {
    if (fDataSet) fDataSet->EnableControls();
  }
  TControlsOff(const TControlsOff&) = delete;
  TControlsOff& operator=(const TControlsOff&) = delete;

 private:
  TClientDataSet* fDataSet;
};

// A missing source yields null, which every caller skips.
TClientDataSet* DataSetOf(const platform::TDataSetModel* source) { return source ? source->DataSet() : nullptr; }

}  // namespace

// --- the form -------------------------------------------------------------------

TDpuEditorForm::TDpuEditorForm(QWidget* parent) : QDialog(parent) {
  CreateControls();
  FormCreate();
}

TDpuEditorForm::~TDpuEditorForm() {
  // The details are unlinked first so the lent datasets stop referring to MasterDataSet, which the
  // unique_ptr member deletes only after this body.
  DetachDetails();
  // The grids stop following the datasets before the person list goes.
  for (platform::TDataSetModel* source :
       {MasterDataSource, HireDismissDataSource, PositionDataSource, QualificationDataSource})
    if (source) source->SetDataSet(nullptr);
}

void TDpuEditorForm::FormCreate() {
  MasterDataSet = std::make_unique<TClientDataSet>();
  MasterDataSet->SetName(QStringLiteral("MasterDataSet"));
  // H, D, POSITION and RAISE_QUAL are one-character flags, either "+" or empty.
  MasterDataSet->FieldDefs() = {
      TFieldDef{QStringLiteral("LAST_NAME"), TFieldType::String, 100},
      TFieldDef{QStringLiteral("FIRST_NAME"), TFieldType::String, 100},
      TFieldDef{QStringLiteral("MIDDLE_NAME"), TFieldType::String, 100},
      TFieldDef{QStringLiteral("INSURANCE_NUMBER"), TFieldType::String, 20},
      TFieldDef{QStringLiteral("H"), TFieldType::String, 1},
      TFieldDef{QStringLiteral("D"), TFieldType::String, 1},
      TFieldDef{QStringLiteral("POSITION"), TFieldType::String, 1},
      TFieldDef{QStringLiteral("RAISE_QUAL"), TFieldType::String, 1},
      TFieldDef{kId, TFieldType::String, 20},
  };
  MasterDataSet->CreateDataSet();
  MasterDataSet->FieldByName(QStringLiteral("LAST_NAME"))->SetDisplayLabel(QStringLiteral("Фамилия"));
  MasterDataSet->FieldByName(QStringLiteral("FIRST_NAME"))->SetDisplayLabel(QStringLiteral("Имя"));
  MasterDataSet->FieldByName(QStringLiteral("MIDDLE_NAME"))->SetDisplayLabel(QStringLiteral("Отчество"));
  MasterDataSet->FieldByName(QStringLiteral("INSURANCE_NUMBER"))->SetDisplayLabel(QStringLiteral("Страховой номер"));
  MasterDataSet->SetIndexFieldNames(kId);
  // MasterDataSource is dereferenced unchecked, so CreateControls, which the constructor runs
  // first, must have created it.
  MasterDataSource->SetDataSet(MasterDataSet.get());
}

void TDpuEditorForm::FillMaster(TClientDataSet* DataSet, const QString& FlagField, const QString& DateField) {
  DataSet->SetIndexFieldNames(kId);
  DataSet->SetMasterFields(kId);
  MasterDataSet->SetIndexFieldNames(kId);

  // Both guards re-enable controls at scope end, after MasterDataSet->First() below.
  TControlsOff dataSetOff(DataSet);
  TControlsOff masterOff(MasterDataSet.get());

  DataSet->First();
  platform::TField* idField = DataSet->FieldByName(kId);
  platform::TField* flag = nullptr;
  platform::TField* date = nullptr;
  // With an empty DateField, or when either field is not found, flag or date stays null and no
  // flag is set.
  if (!DateField.isEmpty()) {
    flag = MasterDataSet->FindField(FlagField);
    date = DataSet->FindField(DateField);
  }

  for (; !DataSet->Eof(); DataSet->Next()) {
    const QString id = idField->AsString();
    // An existing person is only opened for editing, so duplicate IDs in DataSet never add a
    // second list row. A new person gets the name and insurance number of the first row with that
    // ID.
    if (MasterDataSet->FindKey({id})) {
      MasterDataSet->Edit();
    } else {
      MasterDataSet->Append();
      try {
        for (const char* name : {"LAST_NAME", "FIRST_NAME", "MIDDLE_NAME"}) {
          const QString n = QString::fromLatin1(name);
          MasterDataSet->FieldByName(n)->SetValue(DataSet->FieldByName(n)->Value());
        }
        MasterDataSet->FieldByName(QStringLiteral("INSURANCE_NUMBER"))
            ->SetAsString(DataSet->FieldByName(QStringLiteral("INSURANCE_NUMBER"))->AsString());
        MasterDataSet->FieldByName(kId)->SetAsString(id);
      } catch (const platform::Exception& e) {
        // A failed copy drops the new row and reports the ID, the dataset name and the error. The
        // for increment still runs, so the walk goes on with the next row.
        MasterDataSet->Cancel();
        platform::ShowMessage(id + QLatin1Char('\n') + DataSet->Name() + QLatin1Char('\n') + e.Message());
        continue;
      }
    }
    // An edited person without a filled date is cancelled, not posted, so a flag set by an earlier
    // row stays. For an ID with a filled hire_emp_date in one row and an empty one in the next, H
    // stays "+".
    if (flag && date && !date->IsNull()) {
      flag->SetAsString(kPlus);
      MasterDataSet->Post();
    } else if (MasterDataSet->State() == platform::TDataSetState::Insert) {
      MasterDataSet->Post();  // a new person stays listed without a flag
    } else {
      MasterDataSet->Cancel();
    }
  }
  MasterDataSet->First();
}

void TDpuEditorForm::AttachDetails() {
  // Each detail then shows only the rows whose ID matches the focused person.
  for (TClientDataSet* ds : {DataSetOf(HireDismissDataSource), DataSetOf(PositionDataSource),
                             DataSetOf(QualificationDataSource)})
    if (ds) ds->SetMasterSource(MasterDataSet.get(), kId);
}

void TDpuEditorForm::DetachDetails() {
  // Only links that still point at this form's list are undone, so a second call, as from the
  // destructor after ShowDpuEditor, changes nothing.
  for (TClientDataSet* ds : {DataSetOf(HireDismissDataSource), DataSetOf(PositionDataSource),
                             DataSetOf(QualificationDataSource)})
    if (ds && ds->MasterSource() == MasterDataSet.get()) ds->SetMasterSource(nullptr, kId);
}

void TDpuEditorForm::BindReportDataSets() {
  // A template names its datasets by these user names. Two of them share
  // "Совмещения"; the person list is bound first, so a reference to that
  // name walks the persons, and the pages' rows follow each one through the
  // master link. The qualification rows are reached by their page's caption,
  // "Повышение квалификации".
  Report.AddDataSet(QStringLiteral("Прием/Увольнение"), DataSetOf(HireDismissDataSource));
  Report.AddDataSet(QStringLiteral("Переводы"), DataSetOf(PositionDataSource));
  Report.AddDataSet(QStringLiteral("Совмещения"), MasterDataSet.get());
  Report.AddDataSet(QStringLiteral("Совмещения"), DataSetOf(QualificationDataSource));
  Report.AddDataSet(QStringLiteral("Повышение квалификации"), DataSetOf(QualificationDataSource));
}

void TDpuEditorForm::MasterTableViewFocusedRecordChanged(int row) {
  // A negative row means no focused person, and the page is left as it is.
  if (row < 0) return;
  auto flagSet = [&](const char* field) {
    // The flag is read from the grid cell text of the named column. D or H wins over POSITION or
    // RAISE_QUAL, so a person with both H and POSITION set opens page 0.
    const int column = MasterDataSource->ColumnOf(QString::fromLatin1(field));
    return MasterDataSource->Text(row, column) == kPlus;
  };
  if (flagSet("D") || flagSet("H"))
    PageControl->setCurrentIndex(0);
  else if (flagSet("POSITION") || flagSet("RAISE_QUAL"))
    PageControl->setCurrentIndex(1);
  else
    PageControl->setCurrentIndex(2);
}

void TDpuEditorForm::PrintClick() {
  // The report walks the datasets; the grids are told once it is done, and
  // the person who was focused is focused again.
  TClientDataSet* datasets[] = {MasterDataSet.get(), DataSetOf(HireDismissDataSource), DataSetOf(PositionDataSource),
                                DataSetOf(QualificationDataSource)};
  // An empty list gives an empty ID, and then no person is focused again.
  const QString focused = MasterDataSet->IsEmpty() ? QString() : MasterDataSet->FieldByName(kId)->AsString();
  for (TClientDataSet* ds : datasets)
    if (ds) ds->DisableControls();
  // TRestore also runs when ShowReport throws. A failing FindKey is swallowed so the controls are
  // still re-enabled. TRestore is declared after datasets, so it is destroyed before the array it
  // points to.
  struct TRestore {
    TDpuEditorForm* Form;
    TClientDataSet** DataSets;
    QString Focused;
    ~TRestore() {
      try {
        if (!Focused.isEmpty()) Form->MasterDataSet->FindKey({Focused});
      } catch (...) {
      }
      // 4 is the length of datasets.
      for (int i = 0; i < 4; ++i)
        if (DataSets[i]) DataSets[i]->EnableControls();
    }
  } restore{this, datasets, focused};
  Report.Clear();
  Report.ShowReport(this);
}

// --- the entry ---------------------------------------------------------------------

namespace uDpuEditor {

bool ShowDpuEditor(TClientDataSet* Main, TClientDataSet* HireDismiss, TClientDataSet* Position,
                   TClientDataSet* Qualification, const QVariant& ReportTemplate) {
  // The form is deleted on return, so its destructor runs on every path out of this function.
  auto form = std::make_unique<TDpuEditorForm>();
  if (platform::VarIsNull(ReportTemplate)) {
    form->Print->setEnabled(false);
  } else {
    const std::unique_ptr<QBuffer> stream = VariantToStream(ReportTemplate);
    form->Report.LoadFromStream(*stream);
  }

  // All four datasets are dereferenced without checks, so none may be null. The filters are
  // cleared so FillMaster walks every row.
  for (TClientDataSet* ds : {HireDismiss, Position, Qualification}) ds->SetFiltered(false);

  // Main only adds persons. HireDismiss is walked once for H and once for D, and Position twice
  // for POSITION, so POSITION is set when either date of any row is filled.
  form->FillMaster(Main, QString(), QString());
  form->FillMaster(HireDismiss, QStringLiteral("H"), QStringLiteral("hire_emp_date"));
  form->FillMaster(HireDismiss, QStringLiteral("D"), QStringLiteral("dismiss_date"));
  form->FillMaster(Position, QStringLiteral("POSITION"), QStringLiteral("hire_emp_date"));
  form->FillMaster(Position, QStringLiteral("POSITION"), QStringLiteral("dismiss_date"));
  form->FillMaster(Qualification, QStringLiteral("RAISE_QUAL"), QStringLiteral("assignment_date"));

  // The grids get their datasets only after the fill, so they do not follow the walks above.
  form->HireDismissDataSource->SetDataSet(HireDismiss);
  form->PositionDataSource->SetDataSet(Position);
  form->QualificationDataSource->SetDataSet(Qualification);
  form->BindReportDataSets();

  form->AttachDetails();
  int result = QDialog::Rejected;
  try {
    result = form->exec();
  } catch (...) {
    // The details are unlinked before the exception leaves, so the caller's datasets do not keep a
    // master that is about to be deleted.
    form->DetachDetails();
    throw;
  }
  form->DetachDetails();
  // Only QDialog::Accepted counts as confirmation; the Rejected default covers every other way of
  // closing.
  return result == QDialog::Accepted;
}

}  // namespace uDpuEditor
