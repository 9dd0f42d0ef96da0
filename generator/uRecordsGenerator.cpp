#include "generator/uRecordsGenerator.h"

#include "platform/app/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

using namespace platform;

QString LatinizeText(const QString& Text) {
  static const QString kCyrillic = QStringLiteral("ЕТОРУАНКХСВМ");
  static const QString kLatin = QStringLiteral("ETOPYAHKXCBM");
  QString result = Text;
  for (qsizetype i = 0; i < kCyrillic.size(); ++i)
    result.replace(kCyrillic.at(i), kLatin.at(i), Qt::CaseInsensitive);
  return result;
}

QString QuoteFilterValue(const QString& Value) {
  QString result = Value;
  result.replace(QLatin1Char('\''), QStringLiteral("''"));
  return result;
}

TRecordsGenerator::TRecordsGenerator(TDpuConnection* Connection, const TIntfPtr<IAppServer>& RemoteServer,
                                     const TIntfPtr<IProgressIntf>& Progress)
    : fRemoteServer(RemoteServer), fConnection(Connection) {
  fQuery = std::make_unique<TDpuQuery>();
  fQuery->SetConnection(fConnection);
  fSource = std::make_unique<TClientDataSet>();
  fSource->SetProviderName(QStringLiteral("dspQuery"));
  fSource->SetRemoteServer(fRemoteServer);
  fProgress = Progress;
}

TRecordsGenerator::~TRecordsGenerator() {
  fSource.reset();
  fQuery.reset();
}

void TRecordsGenerator::Prepare() {}

void TRecordsGenerator::Init() {}

void TRecordsGenerator::Load() { OpenSource(); }

QString TRecordsGenerator::GetInsertSQL() { throw Exception(QStringLiteral("Abstract Error")); }

void TRecordsGenerator::WriteRecord(TClientDataSet* /*Source*/) {}

void TRecordsGenerator::PrepareRecord() {
  LatinizeField(QStringLiteral("insurance_number"));
  LatinizeField(QStringLiteral("document_id_number"));
}

void TRecordsGenerator::LatinizeField(const QString& FieldName) {
  TField* field = fSource->FindField(FieldName);
  if (!field || field->IsNull()) return;
  fSource->Edit();
  field->SetAsString(LatinizeText(field->AsString()));
  if (TField* number = fSource->FindField(QStringLiteral("document_number"))) number->Clear();
  if (TField* serial = fSource->FindField(QStringLiteral("document_serial"))) serial->Clear();
  fSource->Post();
}

namespace {
// Switches a dataset's control notifications off for a scope.
struct TControlsOff {
  explicit TControlsOff(TClientDataSet* ds) : fDs(ds) { fDs->DisableControls(); }
  ~TControlsOff() { fDs->EnableControls(); }
  TClientDataSet* fDs;
};
}  // namespace

void TRecordsGenerator::OpenSource() {
  if (fSource->Active()) return;
  fSource->SetCommandText(BuildSQL(GetSourceSQL()));
  TControlsOff off(fSource.get());
  try {
    fSource->Open();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Ошибка получения исходных данных") + QStringLiteral("\n") + ExceptionMessage(e));
    fSourceFailed = true;
    return;
  }
  fSource->First();
  while (!fSource->Eof()) {
    PrepareRecord();
    fSource->Next();
  }
  fSource->First();
}

void TRecordsGenerator::AbortIfSourceFailed() const {
  if (fSourceFailed && !fSource->Active()) Abort();
}

void TRecordsGenerator::AssignParams(TClientDataSet* DataSet) {
  fQuery->ClearParams();
  const int count = DataSet->FieldCount();
  for (int i = 0; i < count; ++i) {
    TField* field = DataSet->Field(i);
    if (!fQuery->HasParam(field->FieldName())) continue;
    if (field->AsString() == QStringLiteral("NULL"))
      fQuery->SetParam(field->FieldName(), VarNull());
    else
      fQuery->SetParam(field->FieldName(), field->Value());
  }
}

void TRecordsGenerator::Generate() {
  Prepare();
  Load();
  // A source left closed by an open error ends the run here: silently when
  // that error was shown.
  AbortIfSourceFailed();
  if (!fSource->Active())
    throw EDatabaseError(fSource->Name().isEmpty()
                             ? QStringLiteral("Cannot perform this operation on a closed dataset")
                             : fSource->Name() + QStringLiteral(": Cannot perform this operation on a closed dataset"));
  if (fProgress) fProgress->IncMax(fSource->RecordCount());
  TControlsOff off(fSource.get());
  fSource->First();
  while (!fSource->Eof()) {
    WriteRecord(fSource.get());
    fSource->Next();
    if (fProgress) fProgress->Step(1);
  }
  fSource->Close();
}
