/*
 * Implements the ПУ-2 record generators: the period bounds from year, quarter and optional dates,
 * the id counters from the DPU database's SQLITE_SEQUENCE, the completion of host SELECT texts,
 * and the detail datasets with the review form. Init creates the datasets, and Prepare reads the
 * counters and builds each detail's command texts into fDetailTexts. Load then opens Main and the
 * details and normalises them in memory. The review form sits in a replaceable function that
 * SetDpuEditorFunc swaps.
 */
#include "generator/uPU2RecordGenerator.h"

#include "generator/uDateWordFunc.h"
#include "generator/uDpuEditor.h"
#include "generator/uIdChunks.h"
#include "generator/uPU2Queries.h"
#include "generator/uPackageGenerator.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/core/Variant.h"

#include <utility>

using platform::TClientDataSet;
using platform::TDateTime;

namespace {

const char* const kProviderName = "dspQuery";
const char* const kWindow2019 = "01.07.2019";

QString Quoted(const QString& Text) { return QLatin1Char('\'') + Text + QLatin1Char('\''); }

// Every host dataset fetches through the remote server's provider kProviderName.
std::unique_ptr<TClientDataSet> MakeHostDataSet(const platform::TIntfPtr<platform::IAppServer>& RemoteServer,
                                                const QString& Name) {
  auto ds = std::make_unique<TClientDataSet>();
  ds->SetName(Name);
  ds->SetProviderName(QString::fromLatin1(kProviderName));
  ds->SetRemoteServer(RemoteServer);
  return ds;
}

// The review form of uDpuEditor unless another one is installed.
TDpuEditorFunc& EditorFunc() {
  // A function-local static, set on the first call and then replaced only through
  // SetDpuEditorFunc.
  static TDpuEditorFunc func = &uDpuEditor::ShowDpuEditor;
  return func;
}

}  // namespace

// --- TPU2CommonRecordGenerator ------------------------------------------------

TPU2CommonRecordGenerator::~TPU2CommonRecordGenerator() = default;

void TPU2CommonRecordGenerator::Init() {
  TRecordsGenerator::Init();
  // -1 marks a date as unset, so PeriodStart and GetToDate fall back to the quarter's own bounds.
  fDateFrom = -1;
  fDateTo = -1;
}

void TPU2CommonRecordGenerator::WriteRecord(TClientDataSet*) {}

void TPU2CommonRecordGenerator::SetExcludedOperations(const QString& Value) { fExcludedOperations = Value; }

QDate TPU2CommonRecordGenerator::QuarterStart() const {
  // The quarter's first month is 3*Q-2, so quarter 3 starts in month 7 on day 1.
  return platform::DateTimeToDate(platform::EncodeDate(fYear, 3 * fQuarter - 2, 1));
}

QDate TPU2CommonRecordGenerator::PeriodStart() const {
  return fDateFrom == -1 ? QuarterStart() : platform::DateTimeToDate(fDateFrom);
}

QString TPU2CommonRecordGenerator::GetFromDate() const { return platform::FormatShortDate(PeriodStart()); }

// Quarter 2 gives the first of month 6, then the first of month 7, then one day back: the 30th of
// month 6.
QString TPU2CommonRecordGenerator::GetToDate() const {
  if (fDateTo != -1) return platform::FormatShortDate(fDateTo);
  // The first day of the quarter's last month, one month on, one day back.
  return platform::FormatShortDate(AddMonths(platform::EncodeDate(fYear, 3 * fQuarter, 1), 1) - 1);
}

QString TPU2CommonRecordGenerator::GetAssignmentFrom() const {
  // With the 2019 window, both assignment bounds are the same kWindow2019 text.
  return fInclude2019 ? QString::fromLatin1(kWindow2019) : GetFromDate();
}

QString TPU2CommonRecordGenerator::GetAssignmentTo() const {
  // A period starting on the 1st of month 4 gives the 31st of month 3.
  return fInclude2019 ? QString::fromLatin1(kWindow2019) : platform::FormatShortDate(PeriodStart().addDays(-1));
}

bool TPU2CommonRecordGenerator::IsPrevQuarterEnd(TDateTime Date) const {
  // The cached end is worked out again only when year or quarter changed; the initial pair {-1,
  // -1} forces the first computation.
  if (fPrevQuarterEndOf[0] != fYear || fPrevQuarterEndOf[1] != fQuarter) {
    const TDateTime lastMonth =
        fQuarter == 1 ? platform::EncodeDate(fYear - 1, 12, 1) : platform::EncodeDate(fYear, 3 * (fQuarter - 1), 1);
    fPrevQuarterEnd = AddMonths(lastMonth, 1) - 1;
    fPrevQuarterEndOf[0] = fYear;
    fPrevQuarterEndOf[1] = fQuarter;
  }
  // Exact equality, so a value with a time of day never matches.
  return Date == fPrevQuarterEnd;
}

int32_t TPU2CommonRecordGenerator::NextId(const QString& TableName) {
  // The table name is one of the program's own; quoted all the same.
  fQuery->SetSQL(QStringLiteral("SELECT CAST(seq AS INTEGER) FROM SQLITE_SEQUENCE WHERE name = %1")
                     .arg(Quoted(QString(TableName).replace(QLatin1Char('\''), QLatin1String("''")))));
  fQuery->Open();
  int32_t value = 0;
  // No sequence row or a NULL value leaves 0, so the next id is 1.
  if (!fQuery->Eof()) {
    const QVariant v = fQuery->Field(0);
    if (!platform::VarIsClear(v)) value = int32_t(v.toLongLong());
  }
  fQuery->Close();
  return value + 1;
}

int32_t TPU2CommonRecordGenerator::DatabaseMaxId(const QString& TableName) {
  const QString table = QString(TableName).replace(QLatin1Char('"'), QLatin1String("\"\""));
  // Taking the higher of the sequence and max(id) covers ids held by rows with no sequence entry;
  // the name is also a double-quoted identifier with inner quotes doubled.
  fQuery->SetSQL(QStringLiteral("SELECT max(COALESCE((SELECT CAST(seq AS INTEGER) FROM SQLITE_SEQUENCE WHERE name = "
                                "%1), 0), COALESCE((SELECT max(id) FROM \"%2\"), 0))")
                     .arg(Quoted(QString(TableName).replace(QLatin1Char('\''), QLatin1String("''"))), table));
  fQuery->Open();
  const int32_t value = fQuery->Eof() ? 0 : int32_t(fQuery->Field(0).toLongLong());
  fQuery->Close();
  return value;
}

QString TPU2CommonRecordGenerator::BuildSQL(const QString& SQL) {
  // The single-argument form, used for the Main text, assumes the alias ASSIGNMENT.
  return BuildSQL(SQL, QStringLiteral("ASSIGNMENT"));
}

QString TPU2CommonRecordGenerator::BuildSQL(const QString& SQL, const QString& AssignmentAlias) const {
  // Date bounds are quoted; the other values go in raw, e.g. "1" or "0" for the include flags.
  const std::pair<const char*, QString> values[] = {
      {":FROM", Quoted(GetFromDate())},
      {":TO", Quoted(GetToDate())},
      {":ASSIGNMENT_FROM", Quoted(GetAssignmentFrom())},
      {":ASSIGNMENT_TO", Quoted(GetAssignmentTo())},
      {":GENERAL_PLACE", fGeneralPlace},
      {":EXTERNAL_WORKER", fExternalWorkers},
      {":INTRERNAL_WORKER", fInternalWorkers},
      {":WORKERS_IDS", fWorkerCategories},
      {":OPERATIONS", fExcludedOperations},
      {":POSITION_OUTPUT", QString::number(fPositionOutput)},
      {":DIVISION_OUTPUT", QString::number(fDivisionOutput)},
      {":INCLUDE_HIRE", fIncludeHire},
      {":INCLUDE_DISMISS", fIncludeDismiss},
      {":INCLUDE_MOVEMENT", fIncludeMovement},
  };
  QString result = SQL;
  for (const auto& [name, value] : values)
    result = platform::ReplaceTextIgnoreCase(result, QString::fromLatin1(name), value);
  if (fFilterByDivisions)
    result += QStringLiteral(" AND (%1.ID_DIVISION IN (%2))").arg(AssignmentAlias, VarToIdList(fIds));
  // The extra filter follows the last WHERE condition directly, so it must carry its own leading
  // connective.
  result += fExtraFilter;
  return result;
}

void TPU2CommonRecordGenerator::Prepare() {
  TRecordsGenerator::Prepare();
  // Read after the base Prepare; Generate prepares again, so the counter is read anew.
  fNextSecondPuId = NextId(QStringLiteral("second_pu"));
}

// --- TPU2Section2RecordGenerator ------------------------------------------------

TPU2Section2RecordGenerator::~TPU2Section2RecordGenerator() {
  // The cursor cloned from a person's position rows is freed before the datasets it came from.
  fGroupCursor.reset();
  fHireDismiss.reset();
  fPosition.reset();
  fQualification.reset();
  fPositionIds.reset();
}

QString TPU2Section2RecordGenerator::GetSourceSQL() { return pu2queries::MainSQL(); }

void TPU2Section2RecordGenerator::Init() {
  TPU2CommonRecordGenerator::Init();
  fSource->SetName(QStringLiteral("Main"));
  fHireDismiss = MakeHostDataSet(fRemoteServer, QStringLiteral("HireDismiss"));
  fPosition = MakeHostDataSet(fRemoteServer, QStringLiteral("Position"));
  // NormalizePositions switches this index while it works and restores it at the end.
  fPosition->SetIndexFieldNames(QStringLiteral("insurance_number; ID_POST"));
  fQualification = MakeHostDataSet(fRemoteServer, QString());
  fPositionIds = MakeHostDataSet(fRemoteServer, QString());
  // Every write transaction of the batch first brings the counters and the second_pu map up to
  // date.
  fBatch->SetOnTransactionStart([this] { BeginWriteTransaction(); });
}

void TPU2Section2RecordGenerator::Prepare() {
  TPU2CommonRecordGenerator::Prepare();
  fNextR2Id = NextId(QStringLiteral("second_pu_r2"));
  fNextHireDismissId = NextId(QStringLiteral("second_pu_hire_dismiss"));
  // HireDismiss and Qualification read the assignment table under the alias A.
  const std::pair<TClientDataSet*, QStringList> details[] = {
      {fHireDismiss.get(), DetailTexts(pu2queries::HireDismissSQL(), QStringLiteral("A"))},
      {fPositionIds.get(), DetailTexts(pu2queries::PositionIdsSQL(), QStringLiteral("ASSIGNMENT"))},
      {fPosition.get(), DetailTexts(pu2queries::PositionSQL(), QStringLiteral("ASSIGNMENT"))},
      {fQualification.get(), DetailTexts(pu2queries::QualificationSQL(), QStringLiteral("A"))},
  };
  for (const auto& [dataset, texts] : details) {
    // The first text becomes the command text; the full list is kept so that Load opens every
    // chunk.
    dataset->SetCommandText(texts.first());
    fDetailTexts.insert(dataset, texts);
  }
}

QStringList TPU2Section2RecordGenerator::DetailTexts(const QString& SQL, const QString& AssignmentAlias) {
  // The id list is handed on only when the run is limited to divisions.
  return BuildChunkedSQL(fFilterByDivisions ? fIds : QVariant(),
                         [&] { return BuildSQL(SQL, AssignmentAlias); });
}

void TPU2Section2RecordGenerator::Load() {
  TPU2CommonRecordGenerator::Load();
  // Without the person list the run cannot go on; its error has been shown,
  // and the other sources would most likely repeat it.
  AbortIfSourceFailed();
  // Each detail is looked up in fDetailTexts by its pointer and opened with all of its texts.
  for (TClientDataSet* dataset : {fHireDismiss.get(), fPosition.get(), fQualification.get(), fPositionIds.get()})
    OpenChunked(dataset, fRemoteServer, dataset->ProviderName(), fDetailTexts.value(dataset));
  // Normalisation runs first: it deletes persons from Main, and MergeQualifications then walks
  // only those kept.
  NormalizePositions();
  MergeQualifications();
}

// --- the review form -----------------------------------------------------------

TDpuEditorFunc SetDpuEditorFunc(TDpuEditorFunc Func) { return std::exchange(EditorFunc(), std::move(Func)); }

bool ShowDpuEditor(TClientDataSet* Main, TClientDataSet* HireDismiss, TClientDataSet* Position,
                   TClientDataSet* Qualification, const QVariant& ReportTemplate) {
  const TDpuEditorFunc& func = EditorFunc();
  // An empty function raises here instead of letting the run write without review.
  if (!func) throw platform::Exception(QStringLiteral("Форма просмотра данных недоступна"));
  return func(Main, HireDismiss, Position, Qualification, ReportTemplate);
}
