/*
 * Runs the cursor side of the client dataset. Each cursor's Impl holds a view of row pointers into
 * a shared TDataStore, a position with Eof and Bof flags, and an edit buffer; most reads and moves
 * call Sync before using the view. Opening builds a new store from a packet and activates it, and
 * edits stay in the buffer until Post writes them into the shared row. Post and Delete adjust this
 * cursor's view themselves, then tell its observers and the store's listeners, so other cursors
 * over the same rows hear of the change.
 */
#include "platform/dataset/ClientDataSet.h"

#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSetImpl.h"
#include "platform/dataset/FieldValue.h"

#include <algorithm>

namespace platform {

// --- Impl helpers -------------------------------------------------------------

void TClientDataSet::Impl::CheckActive() const {
  if (!active) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Name "cds" turns "Field definitions are empty" into "cds: Field definitions are empty"; without
// a name the message stays as it is.
QString TClientDataSet::Impl::Prefixed(const QString& message) const {
  return name.isEmpty() ? message : name + QStringLiteral(": ") + message;
}

// A pending Edit or Insert is posted before the caller moves; if Post throws, the move does not
// happen.
void TClientDataSet::Impl::CheckBrowseMode() {
  CheckActive();
  if (state == TDataSetState::Edit || state == TDataSetState::Insert) self->Post();
}

TRow* TClientDataSet::Impl::Current() const {
  // Clamps pos into the view: pos 5 in a three-row view gives the row at index 2; an empty view
  // gives no row.
  return view.empty() ? nullptr : view[std::clamp(pos, 0, int(view.size()) - 1)];
}

// The result is a reference, so the null for a missing value is a static that outlives the call;
// during Edit or Insert the buffer answers, with null for a field index outside it.
const QVariant& TClientDataSet::Impl::CurrentValueRef(int field) {
  static const QVariant kNull = VarNull();
  CheckActive();
  if (state == TDataSetState::Edit || state == TDataSetState::Insert)
    return field >= 0 && field < buffer.size() ? buffer.at(field) : kNull;
  Sync();
  const TRow* row = Current();
  return row ? row->Values.at(field) : kNull;
}

void TClientDataSet::Impl::EnsureFieldObjects() {
  // Field objects are only added, never removed, so TField pointers stay valid across Close and
  // reopening.
  const int n = store ? store->FieldCount() : 0;
  while (int(fields.size()) < n) fields.emplace_back(new TField(self, int(fields.size())));
}

void TClientDataSet::Impl::SetStore(std::shared_ptr<TDataStore> newStore) {
  // The old store's listener entry is removed before the new store is taken, so only the held
  // store notifies this cursor.
  if (store) store->RemoveListener(this);
  store = std::move(newStore);
  if (store) store->AddListener(this);
}

void TClientDataSet::Impl::RowsChanged() {
  // Silent while closed or while disableCount is above zero; the observer list is copied so an
  // observer may add or remove observers during the call.
  if (!active || disableCount > 0) return;
  const auto copy = observers;
  for (TDataSetObserver* o : copy) o->DataSetChanged(self);
}

void TClientDataSet::Impl::Activate(std::shared_ptr<TDataStore> newStore) {
  // The store is set first because resolving the index fields and applying the filter read its
  // fields; if either throws, the cursor ends closed with no store and the error passes on.
  SetStore(std::move(newStore));
  inherited.clear();
  state = TDataSetState::Browse;
  editRow = insertReturn = nullptr;
  buffer.clear();
  try {
    indexFields = ResolveFieldList(indexNames);
    ApplyFilter();
  } catch (...) {
    SetStore(nullptr);
    active = false;
    state = TDataSetState::Inactive;
    view.clear();
    throw;
  }
  active = true;
  EnsureFieldObjects();
  Rebuild(false);
  NotifyChanged();
}

// --- TClientDataSet -----------------------------------------------------------

TClientDataSet::TClientDataSet() : d(std::make_unique<Impl>(this)) {}

TClientDataSet::~TClientDataSet() {
  // Unlinks itself from its master and detaches its details, which would otherwise keep a pointer
  // to this cursor.
  if (d->master) std::erase(d->master->d->details, this);
  for (TClientDataSet* detail : d->details) {
    detail->d->master = nullptr;
    detail->d->viewVersion = 0;  // shows all its rows again on next use
  }
}

QString TClientDataSet::Name() const { return d->name; }
void TClientDataSet::SetName(const QString& name) { d->name = name; }
QString TClientDataSet::ProviderName() const { return d->providerName; }
void TClientDataSet::SetProviderName(const QString& name) { d->providerName = name; }
TIntfPtr<IAppServer> TClientDataSet::RemoteServer() const { return d->server; }
void TClientDataSet::SetRemoteServer(const TIntfPtr<IAppServer>& server) { d->server = server; }
QString TClientDataSet::CommandText() const { return d->commandText; }
void TClientDataSet::SetCommandText(const QString& text) { d->commandText = text; }
QVector<TFieldDef>& TClientDataSet::FieldDefs() { return d->fieldDefs; }

void TClientDataSet::CreateDataSet() {
  if (d->fieldDefs.isEmpty()) throw EDatabaseError(d->Prefixed(QStringLiteral("Field definitions are empty")));
  // A packet with field definitions and no rows opens the dataset empty.
  TDataPacket packet;
  packet.Fields = d->fieldDefs;
  LoadFromPacket(packet);
}

void TClientDataSet::LoadFromPacket(const TDataPacket& packet) {
  // The new store is filled completely before the open dataset is closed, so a conversion error
  // leaves the current rows in place.
  auto store = std::make_shared<TDataStore>(packet.Fields);
  for (const auto& src : packet.Rows) {
    // Values missing from a short source row stay null; values beyond the field list are ignored.
    QVector<QVariant> values(packet.Fields.size(), VarNull());
    for (int f = 0; f < packet.Fields.size() && f < src.size(); ++f) {
      try {
        values[f] = dataset::ConvertToType(packet.Fields[f].DataType, src[f]);
      } catch (const Exception& e) {
        // A bad value in field Qty of dataset cds gives "cds: Field 'Qty': " followed by the
        // conversion message.
        throw EDatabaseError(d->Prefixed(QStringLiteral("Field '%1': %2").arg(packet.Fields[f].Name, e.Message())));
      }
    }
    store->AddRow(std::move(values));
  }
  if (d->active) Close();
  d->fieldDefs = packet.Fields;
  d->Activate(std::move(store));
}

void TClientDataSet::Open() {
  if (d->active) return;
  if (!d->server)
    throw EDatabaseError(d->Prefixed(QStringLiteral("Missing data provider or data packet")));
  TDataPacket packet;
  d->server->GetRecords(d->providerName, d->commandText, packet);
  LoadFromPacket(packet);
}

void TClientDataSet::Close() {
  if (!d->active) return;
  d->active = false;
  d->state = TDataSetState::Inactive;
  d->editRow = d->insertReturn = nullptr;
  d->buffer.clear();
  d->view.clear();
  d->pos = 0;
  d->eof = d->bof = true;
  d->filter.reset();
  d->inherited.clear();
  d->SetStore(nullptr);
  d->NotifyChanged();
}

bool TClientDataSet::Active() const { return d->active; }
TDataSetState TClientDataSet::State() const { return d->state; }

// --- fields -------------------------------------------------------------------

int TClientDataSet::FieldCount() const { return d->active ? d->store->FieldCount() : 0; }

TField* TClientDataSet::Field(int index) {
  d->CheckActive();
  // Checked against the store's field count, which can be smaller than the number of field objects
  // kept.
  if (index < 0 || index >= d->store->FieldCount())
    throw EDatabaseError(d->Prefixed(QStringLiteral("Field index out of range")));
  return d->fields[index].get();
}

TField* TClientDataSet::FindField(const QString& name) {
  if (!d->active) return nullptr;
  const int i = d->store->FindField(name);
  return i < 0 ? nullptr : d->fields[i].get();
}

TField* TClientDataSet::FieldByName(const QString& name) {
  d->CheckActive();
  TField* f = FindField(name);
  if (!f) throw EDatabaseError(d->Prefixed(QStringLiteral("Field '%1' not found").arg(name)));
  return f;
}

// --- navigation ---------------------------------------------------------------

void TClientDataSet::First() {
  d->CheckBrowseMode();
  d->Sync();
  const int old = d->pos;
  d->pos = 0;
  d->bof = true;
  d->eof = d->view.empty();
  // CurrentChanged goes out only when the position changed: First on the first row notifies
  // nobody.
  if (old != d->pos) d->NotifyMoved();
}

void TClientDataSet::Next() {
  d->CheckBrowseMode();
  d->Sync();
  // On the last row Next sets Eof without moving or notifying; Bof stays set only for an empty
  // view.
  if (d->pos + 1 < int(d->view.size())) {
    ++d->pos;
    d->bof = d->eof = false;
    d->NotifyMoved();
  } else {
    d->eof = true;
    d->bof = d->bof && d->view.empty();
  }
}

void TClientDataSet::Prior() {
  d->CheckBrowseMode();
  d->Sync();
  if (d->pos > 0 && !d->view.empty()) {
    --d->pos;
    d->bof = d->eof = false;
    d->NotifyMoved();
  } else {
    d->bof = true;
  }
}

void TClientDataSet::Last() {
  d->CheckBrowseMode();
  d->Sync();
  const int old = d->pos;
  d->pos = std::max(0, int(d->view.size()) - 1);
  d->eof = true;
  d->bof = d->view.empty();
  if (old != d->pos) d->NotifyMoved();
}

bool TClientDataSet::Eof() const {
  d->CheckActive();
  d->Sync();
  // An empty view is always at Eof, whatever the flag says; Bof behaves the same.
  return d->eof || d->view.empty();
}

bool TClientDataSet::Bof() const {
  d->CheckActive();
  d->Sync();
  return d->bof || d->view.empty();
}

bool TClientDataSet::IsEmpty() const {
  d->CheckActive();
  d->Sync();
  // A row being inserted counts, so a dataset with no rows in Insert state is not empty.
  return d->view.empty() && d->state != TDataSetState::Insert;
}

int TClientDataSet::RecordCount() const {
  d->CheckActive();
  d->Sync();
  return int(d->view.size());
}

int TClientDataSet::RecNo() const {
  d->CheckActive();
  d->Sync();
  return d->view.empty() ? 0 : d->pos + 1;
}

// --- editing ------------------------------------------------------------------

void TClientDataSet::Edit() {
  d->CheckActive();
  // Edit while editing or inserting does nothing; the buffer is a copy, and the shared row stays
  // as it was until Post.
  if (d->state != TDataSetState::Browse) return;
  d->Sync();
  TRow* row = d->Current();
  if (!row) throw EDatabaseError(d->Prefixed(QStringLiteral("Cannot perform this operation on an empty dataset")));
  d->editRow = row;
  d->buffer = row->Values;
  d->state = TDataSetState::Edit;
}

void TClientDataSet::Append() {
  d->CheckBrowseMode();
  d->Sync();
  // The row to return to when the insert is cancelled; null for an empty view.
  d->insertReturn = d->Current();
  // One null per field; the store receives the row only on Post.
  d->buffer = QVector<QVariant>(d->store->FieldCount(), VarNull());
  // A detail row takes the link's key from its master.
  std::vector<std::pair<int, QVariant>> key;
  if (d->master && d->MasterKey(key))
    for (const auto& [field, value] : key) d->buffer[field] = value;
  d->state = TDataSetState::Insert;
  d->eof = d->bof = false;
}

void TClientDataSet::Insert() { Append(); }

void TClientDataSet::Post() {
  d->CheckActive();
  if (d->state == TDataSetState::Browse) return;
  d->Sync();
  if (d->state == TDataSetState::Edit) {
    TRow* row = d->editRow;
    // A row deleted since Edit began: the edit is cancelled before the error, so the cursor ends
    // in Browse state.
    if (row->Deleted) {
      Cancel();
      throw EDatabaseError(d->Prefixed(QStringLiteral("Record not found: it was deleted through another cursor")));
    }
    // The edited row is nearly always the current one.
    int oldIndex = d->pos;
    if (oldIndex < 0 || oldIndex >= int(d->view.size()) || d->view[oldIndex] != row) {
      auto it = std::find(d->view.begin(), d->view.end(), row);
      oldIndex = it == d->view.end() ? -1 : int(it - d->view.begin());
    }
    // The buffer is handed over, not copied: it is cleared right after.
    d->store->UpdateRow(row, std::move(d->buffer));
    d->state = TDataSetState::Browse;
    d->editRow = nullptr;
    d->buffer.clear();
    // A row that keeps its place stays current at its old index; otherwise it leaves the view and
    // PlaceRow puts it back, given its old index, or pos when it was not in the view.
    if (oldIndex >= 0 && d->StaysInPlace(row, oldIndex)) {
      d->pos = oldIndex;
      d->eof = d->bof = false;
    } else {
      if (oldIndex >= 0) d->view.erase(d->view.begin() + oldIndex);
      d->PlaceRow(row, oldIndex >= 0 ? oldIndex : d->pos);
    }
  } else {
    TRow* row = d->store->AddRow(std::move(d->buffer));
    d->state = TDataSetState::Browse;
    d->buffer.clear();
    d->insertReturn = nullptr;
    d->PlaceRow(row, -1);
  }
  d->viewVersion = d->store->Version();
  const std::shared_ptr<TDataStore> rows = d->store;  // an observer may close this cursor
  d->NotifyChanged();
  // Close would drop d->store, so the store's listeners are reached through the local reference
  // rows.
  rows->NotifyListeners(d.get());
}

void TClientDataSet::Cancel() {
  if (!d->active || d->state == TDataSetState::Browse) return;
  // Cancelling an edit only drops the buffer and sends nothing, since the stored row never
  // changed.
  const bool inserting = d->state == TDataSetState::Insert;
  d->state = TDataSetState::Browse;
  d->editRow = nullptr;
  d->buffer.clear();
  if (inserting) {
    TRow* back = d->insertReturn;
    d->insertReturn = nullptr;
    d->Sync();
    // Returns to the row that was current before Append; if that row has left the view, pos stays
    // where it was.
    auto it = std::find(d->view.begin(), d->view.end(), back);
    if (it != d->view.end()) d->pos = int(it - d->view.begin());
    d->eof = d->view.empty();
    d->bof = d->view.empty();
    d->NotifyChanged();
  }
}

void TClientDataSet::Delete() {
  d->CheckActive();
  // During Insert only the new row is thrown away; during Edit the pending changes are dropped and
  // the stored row is deleted.
  if (d->state == TDataSetState::Insert) {
    Cancel();
    return;
  }
  if (d->state == TDataSetState::Edit) Cancel();
  d->Sync();
  TRow* row = d->Current();
  if (!row) throw EDatabaseError(d->Prefixed(QStringLiteral("Cannot perform this operation on an empty dataset")));
  const int index = std::clamp(d->pos, 0, int(d->view.size()) - 1);
  d->store->DeleteRow(row);
  d->view.erase(d->view.begin() + index);
  d->viewVersion = d->store->Version();
  // Deleting index 2 of three rows leaves pos 1 with Eof set; deleting index 0 leaves pos 0 on the
  // row that followed.
  if (index >= int(d->view.size())) {
    d->pos = std::max(0, int(d->view.size()) - 1);
    d->eof = true;
  } else {
    d->pos = index;
    d->eof = false;
  }
  d->bof = d->view.empty();
  const std::shared_ptr<TDataStore> rows = d->store;  // an observer may close this cursor
  d->NotifyChanged();
  rows->NotifyListeners(d.get());
}

}  // namespace platform
