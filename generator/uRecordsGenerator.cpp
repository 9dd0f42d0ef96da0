/*
 * Implements the base record generator. The constructor ties the statement object and write batch
 * to the DPU connection and the source dataset to the remote server through "dspQuery"; rows the
 * batch loses are routed to OnItemLost. Generate runs Prepare and Load (OpenSource fetches the
 * host text, in id chunks when needed, then latinizes every row), then walks the source calling
 * WriteRecord, committing the batch when due and raising the first lost row's error. AssignParams
 * copies fields into statement parameters, caching each field's parameter position per parameter
 * list.
 */
#include "generator/uRecordsGenerator.h"

#include "generator/uIdChunks.h"
#include "platform/app/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

#include <utility>

using namespace platform;

// Letters map by index, in either case, to the Latin capital at the same position: "ва12" gives
// "BA12".
QString LatinizeText(const QString& Text) {
  static const QString kCyrillic = QStringLiteral("ЕТОРУАНКХСВМ");
  static const QString kLatin = QStringLiteral("ETOPYAHKXCBM");
  QString result = Text;
  for (qsizetype i = 0; i < kCyrillic.size(); ++i)
    result.replace(kCyrillic.at(i), kLatin.at(i), Qt::CaseInsensitive);
  return result;
}

// Returns the text unchanged, without copying, when it holds no apostrophe; "O'Neil" becomes
// "O''Neil".
QString QuoteFilterValue(const QString& Value) {
  if (!Value.contains(QLatin1Char('\''))) return Value;
  QString result = Value;
  result.replace(QLatin1Char('\''), QStringLiteral("''"));
  return result;
}

TRecordsGenerator::TRecordsGenerator(TDpuConnection* Connection, const TIntfPtr<IAppServer>& RemoteServer,
                                     const TIntfPtr<IProgressIntf>& Progress)
    : fRemoteServer(RemoteServer), fConnection(Connection), fIdChunkSize(kHostIdListLimit) {
  fQuery = std::make_unique<TDpuQuery>();
  fQuery->SetConnection(fConnection);
  fSource = std::make_unique<TClientDataSet>();
  fSource->SetProviderName(QStringLiteral("dspQuery"));
  fSource->SetRemoteServer(fRemoteServer);
  fProgress = Progress;
  fBatch = std::make_unique<TDpuWriteBatch>(fConnection);
  // The callback captures this; the destructor releases the batch first, before the source and
  // statement object.
  fBatch->SetOnItemLost([this](const TDpuWriteBatch::TLostItem& item) { OnItemLost(item); });
}

TRecordsGenerator::~TRecordsGenerator() {
  fBatch.reset();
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

QStringList TRecordsGenerator::BuildChunkedSQL(const QVariant& Keys, const std::function<QString()>& Build) {
  // The setter places each chunk into fIds in turn, so a Build that reads fIds through BuildSQL
  // sees one chunk per text.
  return ChunkedTexts(Keys, fIdChunkSize, [this](const QVariant& chunk) { fIds = chunk; }, Build);
}

void TRecordsGenerator::OpenSource() {
  // An open source is left as it is, so PrepareRecord runs once per opening.
  if (fSource->Active()) return;
  const QStringList texts = BuildChunkedSQL(fIds, [this] { return BuildSQL(GetSourceSQL()); });
  // The command text holds the first text only; OpenChunked receives all of them.
  fSource->SetCommandText(texts.first());
  TControlsOff off(fSource.get());
  try {
    OpenChunked(fSource.get(), fRemoteServer, fSource->ProviderName(), texts);
  } catch (const EAbort&) {
    // A user's stop passes through unshown, so it stays silent.
    throw;
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Ошибка получения исходных данных") + QStringLiteral("\n") + ExceptionMessage(e));
    // The flag lets AbortIfSourceFailed end the run without showing this error again.
    fSourceFailed = true;
    return;
  }
  fSource->First();
  while (!fSource->Eof()) {
    PrepareRecord();
    fSource->Next();
  }
  // Back to the first row after cleaning, ready for the walk.
  fSource->First();
}

void TRecordsGenerator::AbortIfSourceFailed() const {
  // Aborts only while the source is still closed; a source reopened since then lets the run
  // continue.
  if (fSourceFailed && !fSource->Active()) Abort();
}

TRecordsGenerator::TParamPositions& TRecordsGenerator::ParamPositions() {
  // A writer switches between a few texts: one list of positions each.
  static constexpr size_t kLists = 16;
  const QStringList params = fQuery->ParamNames();
  // Matches by the shared data pointer of the name list, so an equal but separately built list
  // counts as new.
  for (TParamPositions& p : fParamPositions)
    if (p.Params.constData() == params.constData() && p.Params.size() == params.size()) return p;
  TParamPositions fresh{params, {}, {}};
  // Up to 16 lists are kept; after that slots are overwritten in turn: the 17th list replaces slot
  // 0, the 18th slot 1.
  if (fParamPositions.size() < kLists) return fParamPositions.emplace_back(std::move(fresh));
  TParamPositions& reused = fParamPositions[fNextParamPositions];
  fNextParamPositions = (fNextParamPositions + 1) % kLists;
  return reused = std::move(fresh);
}

void TRecordsGenerator::AssignParams(TClientDataSet* DataSet) {
  fQuery->ClearParams();
  TParamPositions& positions = ParamPositions();
  const int count = DataSet->FieldCount();
  // The caches grow to the field count and never shrink.
  if (positions.Fields.size() < count) {
    positions.Fields.resize(count);
    positions.Positions.resize(count);
  }
  for (int i = 0; i < count; ++i) {
    TField* field = DataSet->Field(i);
    // A position found before holds while the field keeps its name (the
    // same text: names of fields do not change in place).
    const QString& name = field->FieldName();
    QString& known = positions.Fields[i];
    // The position is looked up again when the stored name is another string object or null; -1
    // means no parameter and the field is skipped.
    if (known.constData() != name.constData() || known.size() != name.size() || known.isNull()) {
      known = name;
      positions.Positions[i] = fQuery->ParamIndex(name);
    }
    const int param = positions.Positions[i];
    if (param < 0) continue;
    QVariant value = field->Value();
    // Only a text (or bytes) can read "NULL"; numbers and dates never do.
    const int type = value.metaType().id();
    const bool nullWord =
        (type == QMetaType::QString && *static_cast<const QString*>(value.constData()) == QLatin1String("NULL")) ||
        (type == QMetaType::QByteArray && field->AsString() == QStringLiteral("NULL"));
    fQuery->SetParamAt(param, nullWord ? VarNull() : std::move(value));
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
  // IncMax adds to the maximum rather than setting it, so several runs sharing one sink add up.
  if (fProgress) fProgress->IncMax(fSource->RecordCount());
  TControlsOff off(fSource.get());
  fSource->First();
  try {
    while (!fSource->Eof()) {
      WriteRecord(fSource.get());
      fBatch->CommitIfDue();
      // Any row lost by a commit ends the walk at once with its error.
      RaiseLostRows();
      fSource->Next();
      if (fProgress) fProgress->Step(1);
    }
    fBatch->Commit();
    RaiseLostRows();
  } catch (...) {
    // Whatever ends the walk, the whole persons (rows) written so far stay,
    // and the error reaches the user with the write lock let go. Persons
    // lost on the way are counted, not asked about.
    fWalkEnding = true;
    try {
      // An open item is failed, undoing only that person, and the rest committed; cleanup errors
      // are swallowed so the original error is the one rethrown.
      if (fBatch->ItemOpen()) fBatch->FailItem();
      fBatch->Commit();
    } catch (...) {
    }
    fWalkEnding = false;
    throw;
  }
  // Closed only after a walk that finished without error.
  fSource->Close();
}

void TRecordsGenerator::OnItemLost(const TDpuWriteBatch::TLostItem& Item) {
  // Only the first lost row's message is kept.
  if (!fLostRowError) fLostRowError = Item.Message;
}

void TRecordsGenerator::RaiseLostRows() {
  if (fLostRowError) throw EDatabaseError(*fLostRowError);
}

void TRecordsGenerator::NoteLeftOut(const std::optional<QString>& Person, int RecNo) {
  // Rows sharing a person count once through the set; a row without one counts alone by its RecNo.
  if (Person)
    fLeftOut.insert(*Person);
  else
    fLeftOutRows.insert(RecNo);
}
