// The ПУ-2 person writer: one person of the person list into the DPU rows of
// second_pu, second_pu_hire_dismiss, second_pu_r2, second_pu_r2_position and
// second_pu_r2_qualification.
//
// Cards (rows of the person list) are written in transactions that span many
// of them, each card an item of the run's write batch: an error while a card
// is written undoes that card's rows (in both packages) and nothing of the
// others, and what the others wrote is committed before the user is asked
// whether to go on, so each card is written whole or not at all and no box
// stands while the run holds the write lock. The two cards of one person may
// stand far apart in the person list and so be written in different
// transactions: a run ended by a crash or a kill can leave one card of a
// person, together with every card written before it; the next run of the
// same day with "Удалять из ПУ-2" rebuilds the package. The id counters are
// not rolled back; they keep counting as the rows are made, and every
// transaction starts by bringing them up to what the database holds.
//
// A person's second_pu rows are found in a map of the run's two packages,
// read once, not by a look-up per person.
//
// Values placed into filter texts go through QuoteFilterValue (apostrophes
// doubled), so a personal number or a code holding an apostrophe selects its
// own rows and cannot change the filter. Filter texts are put together in one
// pass (never a QString::arg over a text that already holds a value, which
// would read a "%1" in the value as a place for the next one).

#include "generator/uPU2RecordGenerator.h"
#include "generator/uPositionRules.h"
#include "generator/uRecordsGenerator.h"
#include "platform/app/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dpudb/DpuDatabase.h"

#include <QStringBuilder>

#include <algorithm>
#include <memory>

using platform::TClientDataSet;
using platform::TField;

namespace {

const QString kSelectSecondPuRows = QStringLiteral(
    "SELECT id, package_id, insurance_number FROM second_pu WHERE package_id IN (:package_id, :prev_package_id) "
    "ORDER BY id");
const QString kInsertSecondPu = QStringLiteral(
    "INSERT INTO second_pu(id, package_id, insurance_number, first_name, last_name, middle_name) "
    "VALUES(:id, :package_id, :insurance_number, :first_name, :last_name, :middle_name)");
const QString kInsertHireDismiss = QStringLiteral(
    "INSERT INTO second_pu_hire_dismiss(id, hire_emp_date, hire_order_date, hire_order_number, dismiss_date, "
    "dismiss_order_date, dismiss_order_number, dismiss_grounds_code, second_pu_id) "
    "VALUES(:id, :hire_emp_date, :hire_order_date, :hire_order_number, :dismiss_date, :dismiss_order_date, "
    ":dismiss_order_number, :dismiss_grounds_code, :second_pu_id)");
const QString kInsertR2Full = QStringLiteral(
    "INSERT INTO second_pu_r2(id, position_code, name_position, subdivision_name, employment_contract_code, "
    "second_pu_id) VALUES(:id, :position_code, :name_position, :subdivision_name, :employment_contract_code, "
    ":second_pu_id)");
const QString kInsertR2QualificationOnly = QStringLiteral(
    "INSERT INTO second_pu_r2(id, position_code, second_pu_id) VALUES(:id, :position_code, :second_pu_id)");
const QString kInsertR2Position = QStringLiteral(
    "INSERT INTO second_pu_r2_position(hire_emp_date, hire_order_date, hire_order_number, "
    "hire_part_time_job_code, dismiss_date, dismiss_order_date, dismiss_order_number, dismiss_grounds_code, "
    "second_pu_r2_id) VALUES(:hire_emp_date, :hire_order_date, :hire_order_number, :hire_part_time_job_code, "
    ":dismiss_date, :dismiss_order_date, :dismiss_order_number, :dismiss_grounds_code, :second_pu_r2_id)");
const QString kInsertR2Qualification = QStringLiteral(
    "INSERT INTO second_pu_r2_qualification(assignment_date, order_date, order_number, discharge, category, "
    "work_class, second_pu_r2_id)VALUES(:assignment_date, :order_date, :order_number, :discharge, :category, "
    ":work_class, :second_pu_r2_id)");

// 'value' for a filter text: apostrophes doubled.
QString Quoted(const QString& Value) {
  return QLatin1Char('\'') % QuoteFilterValue(Value) % QLatin1Char('\'');
}

QString FieldText(TClientDataSet* DataSet, const QString& Name) {
  return DataSet->FieldByName(Name)->AsString();
}

// Neither a hire date nor a dismissal date (text fields: empty and null are
// one value).
bool HasNoHireOrDismissDate(TClientDataSet* DataSet) {
  return FieldText(DataSet, QStringLiteral("hire_emp_date")).isEmpty() &&
         FieldText(DataSet, QStringLiteral("dismiss_date")).isEmpty();
}

// Drops an edit left open by an error, so the next person starts clean.
void CancelPendingEdit(TClientDataSet* DataSet) {
  if (DataSet && (DataSet->State() == platform::TDataSetState::Edit ||
                  DataSet->State() == platform::TDataSetState::Insert)) {
    DataSet->Cancel();
  }
}

}  // namespace

// ---------------------------------------------------------------------------

void TPU2CommonRecordGenerator::ReadSecondPuMap() {
  QHash<int32_t, QHash<QString, int32_t>> map;
  const qint64 version = fConnection->DataVersion();
  fQuery->SetSQL(kSelectSecondPuRows);
  fQuery->SetParam(QStringLiteral("package_id"), fPackageId);
  fQuery->SetParam(QStringLiteral("prev_package_id"), fPrevPackageId);
  fQuery->Open();
  // The first row of a person in a package is the one the look-up finds.
  for (; !fQuery->Eof(); fQuery->Next()) {
    const QVariant number = fQuery->Field(2);
    if (platform::VarIsClear(number)) continue;
    QHash<QString, int32_t>& rows = map[fQuery->Field(1).toInt()];
    const QString key = number.toString();
    if (!rows.contains(key)) rows.insert(key, fQuery->Field(0).toInt());
  }
  fQuery->Close();
  fSecondPuMap = std::move(map);
  fSecondPuMapVersion = version;
  fSecondPuMapLoaded = true;
}

bool TPU2CommonRecordGenerator::LoadSecondPuMap() {
  try {
    ReadSecondPuMap();
  } catch (const platform::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    fQuery->Close();
    platform::Application()->MessageBox(platform::TMsgKind::Error,
                                        QStringLiteral("Ошибка получения данных") + QLatin1Char('\n') +
                                            platform::ExceptionMessage(e));
    return false;
  }
  return true;
}

std::optional<QString> TPU2CommonRecordGenerator::SecondPuKey(int RecNo) const {
  const QVariant number =
      fSource->RecordValue(RecNo, fSource->FieldByName(QStringLiteral("insurance_number"))->Index());
  if (platform::VarIsClear(number)) return std::nullopt;
  return number.toString();
}

int TPU2CommonRecordGenerator::FindOrCreateSecondPu(int PackageId) {
  if (!fSecondPuMapLoaded) {
    // Let go inside the person's item (persons lost with a transaction just
    // before it): read again without a box of its own, an error is the
    // person's.
    if (fBatch->ItemOpen())
      ReadSecondPuMap();
    else if (!LoadSecondPuMap())
      return 0;
  }
  // A null personal number matches no row: the person gets a new one.
  const std::optional<QString> key = SecondPuKey(fSource->RecNo());
  if (key) {
    const auto rows = fSecondPuMap.constFind(PackageId);
    if (rows != fSecondPuMap.constEnd()) {
      const auto it = rows->constFind(*key);
      if (it != rows->constEnd()) return it.value();
    }
  }
  fQuery->SetSQL(kInsertSecondPu);
  fQuery->Prepare();
  AssignParams(fSource.get());
  ++fNextSecondPuId;
  fQuery->SetParam(QStringLiteral("package_id"), PackageId);
  fQuery->SetParam(QStringLiteral("id"), fNextSecondPuId);
  fQuery->ExecSQL();
  if (key) {
    fSecondPuMap[PackageId].insert(*key, fNextSecondPuId);
    fSecondPuAdded.push_back({PackageId, *key});
  }
  return fNextSecondPuId;
}

// ---------------------------------------------------------------------------

void TPU2Section2RecordGenerator::BeginWriteTransaction() {
  fNextSecondPuId = std::max(fNextSecondPuId, DatabaseMaxId(QStringLiteral("second_pu")));
  fNextR2Id = std::max(fNextR2Id, DatabaseMaxId(QStringLiteral("second_pu_r2")) + 1);
  fNextHireDismissId = std::max(fNextHireDismissId, DatabaseMaxId(QStringLiteral("second_pu_hire_dismiss")) + 1);
  // Another program changed the file since the map was read: read it anew
  // (a failure is this person's error).
  if (fSecondPuMapLoaded && fConnection->DataVersion() != fSecondPuMapVersion) ReadSecondPuMap();
}

void TPU2Section2RecordGenerator::WriteRecord(TClientDataSet* Source) {
  fCurrentId = Source->FieldByName(QStringLiteral("ID"))->AsString();
  fCurrentIdFilter = QStringLiteral("ID = ") % Quoted(fCurrentId);
  // The person as the count of persons left out and the write batch know it:
  // the cards that share a second_pu row.
  const std::optional<QString> person = SecondPuKey(Source->RecNo());
  fSecondPuAdded.clear();
  try {
    FilterById(fHireDismiss.get());
    FilterById(fPosition.get());
    FilterById(fQualification.get());
    // A person with nothing to write runs no statement at all.
    if (!(fHireDismiss->IsEmpty() && fPosition->IsEmpty())) {
      // The map of second_pu rows is read outside any transaction, so its
      // own error box never stands while the run holds the write lock.
      if (!fSecondPuMapLoaded) {
        fBatch->Commit();
        if (!LoadSecondPuMap()) {
          // Already reported: nothing of the person is written.
          NoteLeftOut(person, Source->RecNo());
          return;
        }
      }
      // Inside the guard: a database that cannot be written (locked by the
      // DPU program) is an error of this person, put to the user like any
      // other. The person's second_pu rows may be found by another card of
      // the person (a later row of Main): cards that share them stand or fall
      // together.
      fBatch->BeginItem(Source->RecNo(), person);
      fSecondPuId = FindOrCreateSecondPu(fPackageId);
      if (fSecondPuId != 0) {
        WriteHireDismiss(fHireDismiss.get());
        // A period the person has no position rows of writes nothing: its
        // walk is not run.
        bool periods[2] = {false, false};
        TField* period = fPosition->FieldByName(QStringLiteral("CURRENT_PERIOD"));
        for (fPosition->First(); !fPosition->Eof(); fPosition->Next()) {
          const qint64 p = period->IsNull() ? -1 : period->AsLargeInt();
          if (p == 0 || p == 1) periods[p] = true;
        }
        fPosition->First();
        if (periods[0]) WritePositions(fPosition.get(), 0);
        if (periods[1]) WritePositions(fPosition.get(), 1);
      }
      fBatch->EndItem();
    }
  } catch (const std::exception& e) {
    const bool silent = dynamic_cast<const platform::EAbort*>(&e) != nullptr;
    const QString message = platform::ExceptionMessage(e);
    fQuery->Close();
    for (TClientDataSet* ds : {fHireDismiss.get(), fPosition.get(), fQualification.get()}) CancelPendingEdit(ds);
    for (const auto& [package, key] : fSecondPuAdded) fSecondPuMap[package].remove(key);
    fSecondPuAdded.clear();
    // The person is undone whole, nothing of the others; what the others
    // wrote is committed before the question, so the DPU program can work
    // while it stands on the screen. Persons lost with a transaction on the
    // way are asked about first (OnItemLost).
    if (fBatch->ItemOpen()) fBatch->FailItem();
    fBatch->Commit();
    if (silent) throw;
    NoteLeftOut(person, Source->RecNo());
    AskToGoOn(Source->RecNo(), message);
  }
}

void TPU2Section2RecordGenerator::FilterById(TClientDataSet* DataSet) {
  DataSet->SetFilter(fCurrentIdFilter);
  DataSet->SetFiltered(true);
  DataSet->First();
}

void TPU2Section2RecordGenerator::WriteHireDismiss(TClientDataSet* DataSet) {
  // The person's first row decides: without either date nothing is written.
  if (DataSet->IsEmpty() || HasNoHireOrDismissDate(DataSet)) return;
  fQuery->SetSQL(kInsertHireDismiss);
  fQuery->Prepare();
  while (!DataSet->Eof()) {
    AssignParams(DataSet);
    fQuery->SetParam(QStringLiteral("id"), fNextHireDismissId);
    fQuery->SetParam(QStringLiteral("second_pu_id"), fSecondPuId);
    fQuery->ExecSQL();
    ++fNextHireDismissId;
    DataSet->Next();
  }
}

void TPU2Section2RecordGenerator::WritePositions(TClientDataSet* DataSet, int Period) {
  if (!fGroupCursor) fGroupCursor = std::make_unique<TClientDataSet>();
  TClientDataSet* groupCursor = fGroupCursor.get();
  DataSet->First();
  const QString personFilter = fCurrentIdFilter % QStringLiteral(" AND CURRENT_PERIOD = ") % QString::number(Period);
  DataSet->SetFilter(personFilter);
  DataSet->SetFiltered(true);
  groupCursor->CloneCursor(DataSet);

  const int ownSecondPuId = fSecondPuId;
  qint64 heldCard = -1;
  QString heldContract, heldPost, heldDivision;

  DataSet->First();
  while (!DataSet->Eof()) {
    // Group test: a row of the current group is written by the group cursor.
    const bool sameCard = DataSet->FieldByName(QStringLiteral("ID_PERSON"))->AsLargeInt() == heldCard;
    const bool sameContract = FieldText(DataSet, QStringLiteral("employment_contract_code")) == heldContract;
    if ((sameCard || sameContract) && FieldText(DataSet, QStringLiteral("ID_POST")) == heldPost &&
        FieldText(DataSet, QStringLiteral("ID_DIVISION")) == heldDivision) {
      DataSet->Next();
      continue;
    }

    // Routing: a group whose first row ended on the last day of the previous
    // quarter goes to the person's row in the previous quarter's package.
    TField* assignmentTo = DataSet->FieldByName(QStringLiteral("DATA_ASSIGNMENT_TO"));
    if (!assignmentTo->IsNull() && IsPrevQuarterEnd(assignmentTo->AsDateTime())) {
      fSecondPuId = FindOrCreateSecondPu(fPrevPackageId);
      if (fSecondPuId == 0) {
        fSecondPuId = ownSecondPuId;
        DataSet->Next();
        continue;
      }
    }

    if (HasNoHireOrDismissDate(DataSet)) {
      // Qualification-only group: the r2 row with its code, no position rows.
      fQuery->SetSQL(kInsertR2QualificationOnly);
      fQuery->Prepare();
      const QVariant discharge = fQualification->IsEmpty()
                                     ? platform::VarNull()
                                     : fQualification->FieldByName(QStringLiteral("discharge"))->Value();
      DataSet->Edit();
      try {
        DataSet->FieldByName(QStringLiteral("class"))->SetValue(discharge);
        DataSet->Post();
      } catch (...) {
        DataSet->Cancel();
        throw;
      }
      NormalizePositionCode(DataSet);
      // A post never equals a position code: the next row starts a new group.
      heldPost = FieldText(DataSet, QStringLiteral("position_code"));
      heldDivision = FieldText(DataSet, QStringLiteral("subdivision_name"));
      AssignParams(DataSet);
      fQuery->SetParam(QStringLiteral("id"), fNextR2Id);
      fQuery->SetParam(QStringLiteral("second_pu_id"), fSecondPuId);
      fQuery->ExecSQL();
    } else {
      // Full group: the r2 row, then every matching position row of the person
      // and period.
      fQuery->SetSQL(kInsertR2Full);
      fQuery->Prepare();
      NormalizePositionCode(DataSet);
      FormatSubdivisionName(DataSet);
      heldDivision = FieldText(DataSet, QStringLiteral("ID_DIVISION"));
      heldPost = FieldText(DataSet, QStringLiteral("ID_POST"));
      heldCard = DataSet->FieldByName(QStringLiteral("ID_PERSON"))->AsLargeInt();
      heldContract = FieldText(DataSet, QStringLiteral("employment_contract_code"));
      AssignParams(DataSet);
      fQuery->SetParam(QStringLiteral("id"), fNextR2Id);
      fQuery->SetParam(QStringLiteral("second_pu_id"), fSecondPuId);
      fQuery->ExecSQL();

      QString groupFilter = QStringLiteral("ID_POST = ") % Quoted(heldPost) % QStringLiteral(" and ID_DIVISION = ") %
                            Quoted(heldDivision);
      if (!heldContract.isEmpty()) {
        groupFilter += QStringLiteral(" AND employment_contract_code = ") % Quoted(heldContract);
      }
      groupCursor->SetFilter(QStringLiteral("(") % personFilter % QStringLiteral(") AND (") % groupFilter %
                             QStringLiteral(")"));
      groupCursor->SetFiltered(true);
      for (groupCursor->First(); !groupCursor->Eof(); groupCursor->Next()) {
        fQuery->SetSQL(kInsertR2Position);
        fQuery->Prepare();
        AssignParams(groupCursor);
        fQuery->SetParam(QStringLiteral("second_pu_r2_id"), fNextR2Id);
        fQuery->ExecSQL();
      }
    }

    WriteQualifications();
    ++fNextR2Id;
    fSecondPuId = ownSecondPuId;
    DataSet->Next();
  }
}

void TPU2Section2RecordGenerator::WriteQualifications() {
  TClientDataSet* position = fPosition.get();
  QString filter = QStringLiteral("insurance_number = ") % Quoted(fCurrentId);
  if (!HasNoHireOrDismissDate(position)) {
    filter += QStringLiteral(" AND ( (CATEGORY = ") % Quoted(FieldText(position, QStringLiteral("ok_qualification"))) %
              QStringLiteral(") or (discharge = ") % Quoted(FieldText(position, QStringLiteral("CLASS"))) %
              QStringLiteral("))");
  }
  fQualification->SetFilter(filter);
  fQualification->SetFiltered(true);
  fQualification->First();
  while (!fQualification->Eof()) {
    fQuery->SetSQL(kInsertR2Qualification);
    fQuery->Prepare();
    AssignParams(fQualification.get());
    fQuery->SetParam(QStringLiteral("second_pu_r2_id"), fNextR2Id);
    fQuery->ExecSQL();
    fQualification->Next();
  }
}

void TPU2Section2RecordGenerator::NormalizePositionCode(TClientDataSet* DataSet) {
  ::NormalizePositionCode(DataSet);
}

void TPU2Section2RecordGenerator::FormatSubdivisionName(TClientDataSet* DataSet) {
  ::FormatSubdivisionName(DataSet, fDivisionOutput);
}
