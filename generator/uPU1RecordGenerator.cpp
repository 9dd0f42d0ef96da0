#include "generator/uPU1RecordGenerator.h"

#include "generator/uPU1Queries.h"
#include "generator/uPackageGenerator.h"
#include "platform/core/Variant.h"

using namespace platform;

const QString kPhoneJunkChars = QStringLiteral("йцукенгшщзхъфывапролджэячсмитьбю") + QStringLiteral("!\"№;%:?*@#$%^&*=!");

QString CleanPhoneText(const QString& Text) {
  QString result = Text;
  for (const QChar c : kPhoneJunkChars) result.remove(c, Qt::CaseInsensitive);
  return result;
}

void TPU1RecordGenerator::CleanPhoneField(const QString& FieldName) {
  TField* field = fSource->FindField(FieldName);
  if (!field || field->IsNull()) return;
  const QString text = CleanPhoneText(field->AsString());
  fSource->Edit();
  field->SetAsString(text);
  fSource->Post();
}

void TPU1RecordGenerator::PrepareRecord() {
  TRecordsGenerator::PrepareRecord();
  CleanPhoneField(QStringLiteral("home_phone"));
  CleanPhoneField(QStringLiteral("mobile_phone"));
  TField* home = fSource->FindField(QStringLiteral("home_phone"));
  TField* mobile = fSource->FindField(QStringLiteral("mobile_phone"));
  if (home && mobile && home->AsString().isEmpty()) {
    fSource->Edit();
    home->SetValue(mobile->Value());
    fSource->Post();
  }
}

QString TPU1RecordGenerator::BuildSQL(const QString& SQL) {
  return SQL + QStringLiteral(" WHERE P.ID IN (%1)").arg(VarToIdList(fIds)) + QStringLiteral(" AND WORK_TO IS NULL ") +
         fExtraFilter;
}

void TPU1RecordGenerator::WriteRecord(TClientDataSet* Source) {
  // Rows go in with the run's write batch: many a transaction, committed at
  // its interval and at the end of the walk; a row that fails is undone alone
  // and the rows before it stay written (the walk commits them before the
  // error goes on).
  fBatch->BeginItem();
  try {
    InsertRow(Source);
    fBatch->EndItem();
  } catch (...) {
    const int lost = fBatch->FailItem();
    if (lost > 0) RewriteLostRows(Source, lost);
    throw;
  }
  CommitAfterLastRow(Source);
}

void TPU1RecordGenerator::InsertRow(TClientDataSet* Source) {
  fQuery->SetSQL(GetInsertSQL());
  fQuery->Prepare();
  AssignParams(Source);
  fQuery->SetParam(QStringLiteral("package_id"), fPackageId);
  fQuery->ExecSQL();
}

void TPU1RecordGenerator::RewriteLostRows(TClientDataSet* Source, int lost) {
  // SQLite gave the whole transaction up (a full disk does that): the rows
  // written in it since the last commit went with it. They are written again,
  // each committed on its own, as far as the database takes them; the row
  // that failed stays the run's error.
  const int failed = Source->RecNo();
  try {
    for (int recNo = failed - lost; recNo < failed; ++recNo) {
      Source->SetRecNo(recNo);
      fBatch->BeginItem();
      try {
        InsertRow(Source);
        fBatch->EndItem();
      } catch (...) {
        fBatch->FailItem();
        break;
      }
      fBatch->Commit();
    }
  } catch (...) {
    // The first error stands; what could not be written again is not.
  }
  Source->SetRecNo(failed);
}

QString TRegisterRecordGenerator::GetSourceSQL() { return pu1::RegisterSourceSQL(); }
QString TRegisterRecordGenerator::GetInsertSQL() { return pu1::RegisterInsertSQL(); }
QString TChangeRecordGenerator::GetSourceSQL() { return pu1::ChangeSourceSQL(); }
QString TChangeRecordGenerator::GetInsertSQL() { return pu1::ChangeInsertSQL(); }
QString TRestoreRecordGenerator::GetSourceSQL() { return pu1::RestoreSourceSQL(); }
QString TRestoreRecordGenerator::GetInsertSQL() { return pu1::RestoreInsertSQL(); }
