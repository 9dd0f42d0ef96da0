/*
 * Keeps the dataset's rows in arrival order, with an optional hash index per field keyed by
 * dataset::HashKey of the stored value. An index is built on first lookup and then kept current by
 * AddRow, UpdateRow and DeleteRow, each of which bumps the version. Deleted rows leave the indexes
 * at once but leave the row vector only in batches, moving to a graveyard so that row pointers
 * stay valid.
 */
#include "platform/dataset/DataStore.h"

#include "platform/dataset/FieldValue.h"

#include <algorithm>

namespace platform {

namespace {
QString FoldName(const QString& name) { return name.trimmed().toCaseFolded(); }
}  // namespace

TDataStore::TDataStore(const QVector<TFieldDef>& fields) : fFields(fields) {
  // Null entries: no field is indexed until HashIndex is first asked for it.
  fHash.resize(fFields.size());
  fLastLookup.resize(fFields.size());
  for (int i = 0; i < fFields.size(); ++i) {
    fLabels << fFields[i].Name;
    const QString key = FoldName(fFields[i].Name);
    // When two fields fold to one name, the first keeps it.
    if (!fNames.contains(key)) fNames.insert(key, i);
  }
}

TDataStore::~TDataStore() = default;

int TDataStore::FindField(const QString& name) const {
  // Names asked for are few and asked for again and again: remembered as
  // written, so the folding is done once per spelling.
  const auto known = fSpellings.constFind(name);
  if (known != fSpellings.constEnd()) return known.value();
  const int index = fNames.value(FoldName(name), -1);
  // Misses are remembered too, as -1; past 4096 spellings new ones are still answered but no
  // longer kept.
  if (fSpellings.size() < 4096) fSpellings.insert(name, index);
  return index;
}

QString TDataStore::DisplayLabel(int field) const { return fLabels.value(field); }

void TDataStore::SetDisplayLabel(int field, const QString& label) {
  // An empty label brings back the field name; an index out of range is ignored.
  if (field >= 0 && field < fLabels.size()) fLabels[field] = label.isEmpty() ? fFields[field].Name : label;
}

TRow* TDataStore::AddRow(QVector<QVariant> values) {
  auto row = std::make_unique<TRow>();
  row->Values = std::move(values);
  // Missing trailing values become null QVariants and extra ones are dropped, so every row has one
  // value per field.
  if (row->Values.size() != fFields.size()) row->Values.resize(fFields.size());
  row->Seq = fNextSeq++;
  TRow* r = row.get();
  fRows.push_back(std::move(row));
  ++fLiveCount;
  for (int f = 0; f < fFields.size(); ++f)
    if (fHash[f]) IndexAdd(f, r);
  ++fVersion;
  return r;
}

void TDataStore::UpdateRow(TRow* row, QVector<QVariant> values) {
  if (values.size() != fFields.size()) values.resize(fFields.size());
  for (int f = 0; f < fFields.size(); ++f) {
    if (!fHash[f]) continue;
    // An unchanged value keeps its key (most fields of an edited row).
    const QVariant& before = row->Values[f];
    if (before.metaType() == values[f].metaType() && before.isNull() == values[f].isNull() && before == values[f])
      continue;
    const TFieldType t = fFields[f].DataType;
    // Only a changed key moves the row. The old value is passed to IndexRemove, and row->Values[f]
    // is set before IndexAdd because IndexAdd reads the key from the row.
    if (dataset::HashKey(t, row->Values[f]) != dataset::HashKey(t, values[f])) {
      IndexRemove(f, row, row->Values[f]);
      row->Values[f] = values[f];
      IndexAdd(f, row);
    }
  }
  row->Values = std::move(values);
  ++fVersion;
}

void TDataStore::DeleteRow(TRow* row) {
  // Deleting twice is harmless: counts and indexes are touched once.
  if (row->Deleted) return;
  for (int f = 0; f < fFields.size(); ++f)
    if (fHash[f]) IndexRemove(f, row, row->Values[f]);
  row->Deleted = true;
  --fLiveCount;
  ++fDeletedInRows;
  ++fVersion;
  CompactIfNeeded();
}

void TDataStore::CompactIfNeeded() {
  // Needs at least 64 deleted rows making up a quarter of fRows: with 300 rows, 64 deleted gives
  // 256 < 300 and waits, while 75 gives 300 and compacts.
  if (fDeletedInRows < 64 || fDeletedInRows * 4 < int(fRows.size())) return;
  std::vector<std::unique_ptr<TRow>> live;
  live.reserve(fLiveCount);
  // Live rows keep their arrival order; deleted ones move to fGraveyard instead of being freed.
  for (auto& r : fRows) (r->Deleted ? fGraveyard : live).push_back(std::move(r));
  fRows = std::move(live);
  fDeletedInRows = 0;
}

TDataStore::TBucketMap* TDataStore::HashIndex(int field) {
  if (field < 0 || field >= fFields.size() || fFields[field].DataType == TFieldType::Blob) return nullptr;
  if (!fHash[field]) {
    fHash[field] = std::make_unique<TBucketMap>();
    for (const auto& r : fRows)
      if (!r->Deleted) IndexAdd(field, r.get());
  }
  return fHash[field].get();
}

void TDataStore::IndexAdd(int field, TRow* row) {
  // Inserting may rehash the map, or give rows to a key cached as the shared empty bucket, so the
  // cached pointer is dropped.
  fLastLookup[field].Bucket = nullptr;
  (*fHash[field])[dataset::HashKey(fFields[field].DataType, row->Values[field])].push_back(row);
}

void TDataStore::IndexRemove(int field, TRow* row, const QVariant& oldValue) {
  fLastLookup[field].Bucket = nullptr;
  auto& map = *fHash[field];
  auto it = map.find(dataset::HashKey(fFields[field].DataType, oldValue));
  if (it == map.end()) return;
  auto& bucket = it.value();
  auto pos = std::find(bucket.begin(), bucket.end(), row);
  if (pos != bucket.end()) bucket.erase(pos);
  if (bucket.empty()) map.erase(it);
}

const std::vector<TRow*>* TDataStore::Lookup(int field, const QVariant& value) {
  if (field < 0 || field >= fFields.size()) return nullptr;
  return LookupKey(field, dataset::HashKey(fFields[field].DataType, value));
}

const std::vector<TRow*>* TDataStore::LookupKey(int field, const QString& key) {
  // A missing key answers with this shared empty vector, so callers can tell "no rows" apart from
  // null, which means the field cannot be hashed.
  static const std::vector<TRow*> kEmpty;
  TBucketMap* map = HashIndex(field);
  if (!map) return nullptr;
  TLastLookup& last = fLastLookup[field];
  // The returned pointer stays valid only until this field's index next changes.
  if (last.Bucket && last.Key == key) return last.Bucket;
  auto it = map->find(key);
  last.Key = key;
  last.Bucket = it == map->end() ? &kEmpty : &it.value();
  return last.Bucket;
}

qsizetype TDataStore::LookupSize(int field, const QVariant& value) {
  const auto* rows = Lookup(field, value);
  return rows ? qsizetype(rows->size()) : -1;
}

void TDataStore::AddListener(TStoreListener* listener) { fListeners.push_back(listener); }

void TDataStore::RemoveListener(TStoreListener* listener) { std::erase(fListeners, listener); }

void TDataStore::NotifyListeners(TStoreListener* origin) {
  // A copy is walked so that RowsChanged may add or remove listeners; one removed by an earlier
  // call is skipped by the membership check.
  const auto copy = fListeners;
  for (TStoreListener* l : copy)
    if (l != origin && std::find(fListeners.begin(), fListeners.end(), l) != fListeners.end()) l->RowsChanged();
}

std::shared_ptr<const dataset::TFilterShape> TDataStore::FilterShape(const QString& shape) const {
  const auto it = fFilterShapes.find(shape);
  return it == fFilterShapes.end() ? nullptr : it->second;
}

void TDataStore::RememberFilterShape(const QString& shape,
                                     std::shared_ptr<const dataset::TFilterShape> compiled) const {
  // A program sets few shapes of filter over and over; one that makes new
  // shapes without end starts the list afresh now and then.
  constexpr size_t kMaxShapes = 256;
  // At 256 entries the whole map is cleared first, even if this shape is already in it.
  if (fFilterShapes.size() >= kMaxShapes) fFilterShapes.clear();
  fFilterShapes.insert_or_assign(shape, std::move(compiled));
}

}  // namespace platform
