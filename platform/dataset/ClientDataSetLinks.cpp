// Cursors over shared rows (clones), the master-detail link and the
// notifications of observers.
#include "platform/dataset/ClientDataSetImpl.h"
#include "platform/dataset/FieldValue.h"

#include <algorithm>

namespace platform {

// --- clone ----------------------------------------------------------------------

void TClientDataSet::CloneCursor(TClientDataSet* source) {
  if (!source || source == this) return;
  Impl& s = *source->d;
  s.CheckActive();
  s.Sync();
  Cancel();
  d->SetStore(s.store);
  d->fieldDefs = s.fieldDefs;
  d->filterText = s.filterText;
  d->filtered = s.filtered;
  d->filter = s.filter;
  // The source's restriction stays in force in the clone whatever filter
  // the clone sets afterwards.
  d->inherited = s.inherited;
  if (s.filter) d->inherited.push_back(s.filter);
  d->indexNames = s.indexNames;
  d->indexFields = s.indexFields;
  d->active = true;
  d->state = TDataSetState::Browse;
  d->editRow = d->insertReturn = nullptr;
  d->buffer.clear();
  d->EnsureFieldObjects();
  if (d->master) std::erase(d->master->d->details, this);
  d->master = s.master;
  d->masterFields = s.masterFields;
  if (d->master) d->master->d->details.push_back(this);
  // The clone passes exactly the rows the source shows, in its order: a
  // current view of the source is taken over instead of built again.
  if (!s.master && s.viewVersion == s.store->Version()) {
    d->view = s.view;
    d->viewVersion = s.viewVersion;
    d->linkKey.clear();
    d->linkNone = false;
  } else {
    d->Rebuild(false);
  }
  d->GoFirst();
  d->NotifyChanged();
}

// --- master-detail --------------------------------------------------------------

void TClientDataSet::SetMasterSource(TClientDataSet* master, const QString& masterFields) {
  for (TClientDataSet* m = master; m; m = m->d->master)
    if (m == this) throw EDatabaseError(d->Prefixed(QStringLiteral("Circular master-detail link")));
  if (d->active) d->CheckBrowseMode();
  if (d->master) std::erase(d->master->d->details, this);
  d->master = master;
  d->masterFields = masterFields;
  if (master) master->d->details.push_back(this);
  if (d->active) d->FollowMaster();
}

void TClientDataSet::SetMasterFields(const QString& masterFields) {
  d->masterFields = masterFields;
  if (d->active && d->master) d->FollowMaster();
}

TClientDataSet* TClientDataSet::MasterSource() const { return d->master; }
QString TClientDataSet::MasterFields() const { return d->masterFields; }

bool TClientDataSet::Impl::MasterKey(std::vector<std::pair<int, QVariant>>& key) {
  key.clear();
  if (!master || !master->d->active) return false;
  Impl& m = *master->d;
  m.Sync();
  if (m.state != TDataSetState::Insert && m.view.empty()) return false;
  QStringList names;
  for (const QString& part : masterFields.split(QLatin1Char(';'))) {
    if (!part.trimmed().isEmpty()) names << part.trimmed();
  }
  // The detail's index fields meet the master fields in order; without an
  // index the detail fields of the same names are used.
  const QVector<int> detailFields = indexFields.isEmpty() ? ResolveFieldList(names.join(QLatin1Char(';'))) : indexFields;
  const int n = std::min(int(names.size()), int(detailFields.size()));
  for (int i = 0; i < n; ++i) {
    const int mf = m.store->FindField(names[i]);
    if (mf < 0) throw EDatabaseError(m.Prefixed(QStringLiteral("Field '%1' not found").arg(names[i])));
    const int df = detailFields[i];
    try {
      key.emplace_back(df, dataset::ConvertToType(store->FieldType(df), m.CurrentValue(mf)));
    } catch (const EConvertError&) {
      return false;  // a master value the detail field cannot hold matches no row
    }
  }
  return true;
}

void TClientDataSet::Impl::FollowMaster() {
  if (!active) return;
  CheckBrowseMode();  // a pending edit of the detail is posted first
  Rebuild(false);
  GoFirst();
  NotifyChanged();
}

// --- notifications ------------------------------------------------------------

void TClientDataSet::Impl::NotifyDetails() {
  const std::vector<TClientDataSet*> copy = details;
  for (TClientDataSet* detail : copy)
    if (std::find(details.begin(), details.end(), detail) != details.end()) detail->d->FollowMaster();
}

void TClientDataSet::Impl::NotifyChanged() {
  if (disableCount == 0) {
    const auto copy = observers;
    for (TDataSetObserver* o : copy) o->DataSetChanged(self);
  }
  NotifyDetails();
}

void TClientDataSet::Impl::NotifyMoved() {
  if (disableCount == 0) {
    const auto copy = observers;
    for (TDataSetObserver* o : copy) o->CurrentChanged(self);
  }
  NotifyDetails();
}

void TClientDataSet::DisableControls() { ++d->disableCount; }

void TClientDataSet::EnableControls() {
  if (d->disableCount == 0) return;
  if (--d->disableCount == 0) {
    const auto copy = d->observers;
    for (TDataSetObserver* o : copy) o->DataSetChanged(this);
  }
}

bool TClientDataSet::ControlsDisabled() const { return d->disableCount > 0; }

void TClientDataSet::AddObserver(TDataSetObserver* observer) {
  if (observer && std::find(d->observers.begin(), d->observers.end(), observer) == d->observers.end())
    d->observers.push_back(observer);
}

void TClientDataSet::RemoveObserver(TDataSetObserver* observer) { std::erase(d->observers, observer); }

}  // namespace platform
