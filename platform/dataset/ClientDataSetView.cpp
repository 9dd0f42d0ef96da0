// The rows a cursor shows: filter, index order, master link, key search.
#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSetImpl.h"
#include "platform/dataset/FieldValue.h"

#include <algorithm>

namespace platform {

using dataset::CompareValues;
using dataset::ConvertToType;

// --- view ---------------------------------------------------------------------

void TClientDataSet::Impl::Sync() {
  // Nothing to do while the view was built from the store's present version; otherwise the view is
  // rebuilt, keeping the current row where it still passes.
  if (!active || viewVersion == store->Version()) return;
  const int oldPos = pos;
  const bool kept = Rebuild(true);
  // Rebuild(true) leaves pos alone when the row is gone, so oldPos is still what it was. Example:
  // 5 rows, pos 4; the current row drops out and 4 remain, so pos becomes 3 with Eof set. Had pos
  // been 1, it stays 1, on the row that moved up into that place.
  if (!kept) {
    // The current row is gone from this cursor: stand on what now takes its place.
    if (oldPos >= int(view.size())) {
      pos = std::max(0, int(view.size()) - 1);
      eof = true;
    } else {
      pos = oldPos;
    }
  }
  if (view.empty()) eof = bof = true;
}

// The current row is taken before the view is cleared, so it can be found again afterwards. The
// link key is recomputed here; a MasterKey exception (an unknown master field) makes the link
// select nothing instead of failing the rebuild.
bool TClientDataSet::Impl::Rebuild(bool keepCurrent) {
  TRow* cur = keepCurrent ? Current() : nullptr;
  view.clear();
  linkKey.clear();
  linkNone = false;
  if (master) {
    try {
      linkNone = !MasterKey(linkKey);
    } catch (const Exception&) {
      linkNone = true;
    }
  }
  if (!linkNone) {
    // The smallest bucket of any equality condition gives the candidates;
    // once one is small, testing its rows costs less than looking further.
    constexpr size_t kSmallBucket = 16;
    const std::vector<TRow*>* best = nullptr;
    auto small = [&] { return best && best->size() <= kSmallBucket; };
    auto consider = [&](const std::vector<TRow*>* bucket) {
      // Only a strictly smaller bucket wins, so on a tie the earlier condition's bucket stays. A
      // null lookup result is ignored.
      if (bucket && (!best || bucket->size() < best->size())) best = bucket;
    };
    for (const auto& f : inherited)
      for (const auto& t : f->EqualTerms())
        if (!small()) consider(store->LookupKey(t.Field, t.Key));
    if (filter)
      for (const auto& t : filter->EqualTerms())
        if (!small()) consider(store->LookupKey(t.Field, t.Key));
    for (const auto& [field, value] : linkKey)
      if (!small()) consider(store->Lookup(field, value));

    // Every candidate is still tested against every condition, because the bucket only narrows the
    // search.
    if (best) {
      view.reserve(best->size());
      for (TRow* r : *best)
        if (Passes(r)) view.push_back(r);
      // Buckets mostly hold their rows in order of arrival already.
      auto bySeq = [](const TRow* a, const TRow* b) { return a->Seq < b->Seq; };
      // Without an index the view keeps arrival (Seq) order, which matches the full scan's order
      // only if the store walks rows by Seq.
      if (indexFields.isEmpty() && !std::is_sorted(view.begin(), view.end(), bySeq))
        std::sort(view.begin(), view.end(), bySeq);
    } else {
      view.reserve(store->RowCount());
      store->ForEachRow([&](TRow* r) {
        if (Passes(r)) view.push_back(r);
      });
    }
    // RowLess breaks ties on Seq, so the sort gives one fixed order for equal keys.
    if (!indexFields.isEmpty())
      std::sort(view.begin(), view.end(), [this](const TRow* a, const TRow* b) { return RowLess(a, b); });
  }
  // Recording the version lets Sync skip rebuilds until the store changes again.
  viewVersion = store->Version();
  if (cur) {
    auto it = std::find(view.begin(), view.end(), cur);
    if (it != view.end()) {
      pos = int(it - view.begin());
      return true;
    }
  }
  // When keepCurrent is set and the row is lost, pos is left for the caller (Sync) to correct.
  if (!keepCurrent) pos = 0;
  return false;
}

void TClientDataSet::Impl::GoFirst() {
  pos = 0;
  bof = true;
  eof = view.empty();
}

bool TClientDataSet::Impl::Passes(const TRow* row) const {
  if (linkNone) return false;
  for (const auto& f : inherited)
    if (f != filter && !f->Matches(*row)) return false;
  if (filter && !filter->Matches(*row)) return false;
  for (const auto& [field, value] : linkKey)
    if (CompareValues(store->FieldType(field), row->Values[field], value) != 0) return false;
  return true;
}

// Index fields are compared in order, and Seq decides last. Example: index on City, two rows both
// "Oslo": the one with the lower Seq sorts first.
bool TClientDataSet::Impl::RowLess(const TRow* a, const TRow* b) const {
  for (int f : indexFields) {
    const int c = CompareValues(store->FieldType(f), a->Values[f], b->Values[f]);
    if (c != 0) return c < 0;
  }
  return a->Seq < b->Seq;
}

void TClientDataSet::Impl::PlaceRow(TRow* row, int oldIndex) {
  if (Passes(row)) {
    // lower_bound with the same ordering the sort used keeps the view sorted; without an index, a
    // row with the highest Seq lands at the end.
    auto it = std::lower_bound(view.begin(), view.end(), row, [this](const TRow* a, const TRow* b) { return RowLess(a, b); });
    pos = int(it - view.begin());
    view.insert(it, row);
    eof = bof = false;
    return;
  }
  // A row that fails the conditions is not shown. The cursor takes oldIndex, or the current
  // position when oldIndex is negative. Example: 3 rows, index 3: pos 2 with Eof.
  const int index = oldIndex >= 0 ? oldIndex : pos;
  if (index >= int(view.size())) {
    pos = std::max(0, int(view.size()) - 1);
    eof = true;
  } else {
    pos = index;
    eof = false;
  }
  bof = view.empty();
}

bool TClientDataSet::Impl::StaysInPlace(const TRow* row, int index) const {
  if (!Passes(row)) return false;
  // Strict checks on both neighbours; distinct rows never compare equal, because Seq breaks ties.
  if (index > 0 && !RowLess(view[index - 1], row)) return false;
  return index + 1 >= int(view.size()) || RowLess(row, view[index + 1]);
}

// Empty parts are skipped, so "A; ;B" gives two fields. An unknown name throws, and there is no
// partial result.
QVector<int> TClientDataSet::Impl::ResolveFieldList(const QString& names) const {
  QVector<int> result;
  if (!store) return result;
  for (const QString& part : names.split(QLatin1Char(';'))) {
    const QString n = part.trimmed();
    if (n.isEmpty()) continue;
    const int f = store->FindField(n);
    if (f < 0) throw EDatabaseError(Prefixed(QStringLiteral("Field '%1' not found").arg(n)));
    result << f;
  }
  return result;
}

void TClientDataSet::Impl::ApplyFilter() {
  if (store && filtered && !filterText.trimmed().isEmpty())
    filter = dataset::TFilter::Compile(filterText, *store);
  else
    filter.reset();
}

// --- filter and index ---------------------------------------------------------

QString TClientDataSet::Filter() const { return d->filterText; }

// While the filter is not in force only the text is stored; it is compiled when the filter takes
// effect.
void TClientDataSet::SetFilter(const QString& text) {
  if (!d->active || !d->filtered) {
    d->filterText = text;
    return;
  }
  d->CheckBrowseMode();
  // The text in force again: its compiled form is kept, and while no row
  // has changed since the view was built (and no master link can have moved
  // it) the view is the one the filter gives.
  std::shared_ptr<const dataset::TFilter> compiled;
  // Blank text leaves compiled null, which lifts the own filter. Identical text reuses the
  // compiled form, so compiled == d->filter can hold.
  if (!text.trimmed().isEmpty())
    compiled = d->filter && d->filter->Text() == text ? d->filter : dataset::TFilter::Compile(text, *d->store);
  const bool viewCurrent = compiled == d->filter && !d->master && d->viewVersion == d->store->Version();
  d->filterText = text;
  d->filter = std::move(compiled);
  if (!viewCurrent) d->Rebuild(false);
  d->GoFirst();
  d->NotifyChanged();
}

bool TClientDataSet::Filtered() const { return d->filtered; }

// Compiling comes before any assignment, so a Compile error leaves filtered and filter as they
// were.
void TClientDataSet::SetFiltered(bool value) {
  if (value == d->filtered) return;
  if (!d->active) {
    d->filtered = value;
    return;
  }
  d->CheckBrowseMode();
  std::shared_ptr<const dataset::TFilter> compiled;
  if (value && !d->filterText.trimmed().isEmpty()) compiled = dataset::TFilter::Compile(d->filterText, *d->store);
  d->filtered = value;
  d->filter = std::move(compiled);
  d->Rebuild(false);
  d->GoFirst();
  d->NotifyChanged();
}

QString TClientDataSet::IndexFieldNames() const { return d->indexNames; }

void TClientDataSet::SetIndexFieldNames(const QString& names) {
  if (!d->active) {
    d->indexNames = names;
    return;
  }
  d->CheckBrowseMode();
  d->Sync();
  // Names are resolved before anything is stored, so an unknown field throws with the old index
  // intact.
  const QVector<int> fields = d->ResolveFieldList(names);
  d->indexNames = names;
  if (fields != d->indexFields) {
    d->indexFields = fields;
    // The current row is kept when it is still shown; otherwise the cursor goes to the first row.
    // Bof holds only at row 0.
    if (!d->Rebuild(true)) d->GoFirst();
    d->eof = d->view.empty();
    d->bof = d->view.empty() || d->pos == 0;
    d->NotifyChanged();
  }
}

bool TClientDataSet::FindKey(const QVariantList& values) {
  d->CheckBrowseMode();
  d->Sync();
  if (d->indexFields.isEmpty())
    throw EDatabaseError(d->Prefixed(QStringLiteral("FindKey needs index field names")));
  // Fewer values than index fields search on a prefix. Example: index (Name, Age) with values
  // ["Ann"] gives k=1.
  const int k = std::min(int(values.size()), int(d->indexFields.size()));
  if (k == 0) return false;
  QVector<QVariant> key(k);
  // Conversion errors are not caught here and reach the caller.
  for (int i = 0; i < k; ++i) key[i] = ConvertToType(d->store->FieldType(d->indexFields[i]), values[i]);
  auto cmp = [&](const TRow* row) {
    for (int i = 0; i < k; ++i) {
      const int f = d->indexFields[i];
      const int c = CompareValues(d->store->FieldType(f), row->Values[f], key[i]);
      if (c != 0) return c;
    }
    return 0;
  };
  // The binary search relies on the view being sorted by indexFields. It lands on the first of
  // equal rows; the 0 argument is a dummy that is never read.
  auto it = std::lower_bound(d->view.begin(), d->view.end(), 0, [&](const TRow* row, int) { return cmp(row) < 0; });
  if (it == d->view.end() || cmp(*it) != 0) return false;
  d->pos = int(it - d->view.begin());
  d->eof = d->bof = false;
  d->NotifyMoved();
  return true;
}

bool TClientDataSet::Locate(const QString& fields, const QVariantList& values) {
  d->CheckBrowseMode();
  d->Sync();
  const QVector<int> list = d->ResolveFieldList(fields);
  const int k = std::min(int(values.size()), int(list.size()));
  if (k == 0) return false;
  QVector<QVariant> key(k);
  for (int i = 0; i < k; ++i) key[i] = ConvertToType(d->store->FieldType(list[i]), values[i]);
  // A linear scan in view order, so no index is needed; it stops at the first row that matches.
  for (int r = 0; r < int(d->view.size()); ++r) {
    const TRow* row = d->view[r];
    bool match = true;
    for (int i = 0; i < k && match; ++i)
      match = CompareValues(d->store->FieldType(list[i]), row->Values[list[i]], key[i]) == 0;
    if (match) {
      d->pos = r;
      d->eof = d->bof = false;
      d->NotifyMoved();
      return true;
    }
  }
  return false;
}

// --- positions ----------------------------------------------------------------

void TClientDataSet::SetRecNo(int recNo) {
  d->CheckBrowseMode();
  d->Sync();
  if (d->view.empty()) return;
  const int old = d->pos;
  // Record numbers are 1-based and clamped. In 10 rows, 0 gives the first row and 99 the tenth.
  d->pos = std::clamp(recNo, 1, int(d->view.size())) - 1;
  d->bof = d->pos == 0;
  d->eof = false;
  if (old != d->pos) d->NotifyMoved();
}

QVariant TClientDataSet::RecordValue(int recNo, int field) const {
  if (!d->active || field < 0 || field >= d->store->FieldCount()) return VarNull();
  // The current row being edited shows its unposted buffer, checked before Sync can rebuild the
  // view.
  if (d->state == TDataSetState::Edit && recNo == d->pos + 1 && field < d->buffer.size()) return d->buffer[field];
  d->Sync();
  if (recNo < 1 || recNo > int(d->view.size())) return VarNull();
  return d->view[recNo - 1]->Values[field];
}

}  // namespace platform
