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
  // error goes on). When SQLite gives a whole transaction up, the batch
  // writes its rows again one by one.
  fBatch->BeginItem(Source->RecNo());
  try {
    InsertRow(Source);
    fBatch->EndItem();
  } catch (...) {
    fBatch->FailItem();
    throw;
  }
}

void TPU1RecordGenerator::InsertRow(TClientDataSet* Source) {
  fQuery->SetSQL(GetInsertSQL());
  fQuery->Prepare();
  AssignParams(Source);
  fQuery->SetParam(QStringLiteral("package_id"), fPackageId);
  fQuery->ExecSQL();
}

QString TRegisterRecordGenerator::GetSourceSQL() { return pu1::RegisterSourceSQL(); }
QString TRegisterRecordGenerator::GetInsertSQL() { return pu1::RegisterInsertSQL(); }
QString TChangeRecordGenerator::GetSourceSQL() { return pu1::ChangeSourceSQL(); }
QString TChangeRecordGenerator::GetInsertSQL() { return pu1::ChangeInsertSQL(); }
QString TRestoreRecordGenerator::GetSourceSQL() { return pu1::RestoreSourceSQL(); }
QString TRestoreRecordGenerator::GetInsertSQL() { return pu1::RestoreInsertSQL(); }
