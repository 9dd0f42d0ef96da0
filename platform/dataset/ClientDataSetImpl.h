#pragma once
// Private state of a TClientDataSet cursor (shared by the implementation
// files of the dataset layer only).

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataFilter.h"
#include "platform/dataset/DataStore.h"

#include <memory>
#include <vector>

namespace platform {

struct TClientDataSet::Impl : TStoreListener {
  explicit Impl(TClientDataSet* owner) : self(owner) {}
  ~Impl() override { SetStore(nullptr); }

  TClientDataSet* self;
  QString name, providerName, commandText;
  TIntfPtr<IAppServer> server;
  QVector<TFieldDef> fieldDefs;

  std::shared_ptr<TDataStore> store;
  bool active = false;
  TDataSetState state = TDataSetState::Inactive;
  std::vector<std::unique_ptr<TField>> fields;  // grows only: pointers stay valid

  // Filter: the text, the switch, the compiled form (set while the filter
  // is in force and its text is not blank) and the restrictions a clone took
  // over from its source, which stay in force whatever the clone's own
  // filter is.
  QString filterText;
  bool filtered = false;
  std::shared_ptr<const dataset::TFilter> filter;
  std::vector<std::shared_ptr<const dataset::TFilter>> inherited;

  QString indexNames;
  QVector<int> indexFields;

  TClientDataSet* master = nullptr;
  QString masterFields;
  std::vector<TClientDataSet*> details;
  // The master link's key as of the last rebuild: detail field -> value;
  // linkNone when the link selects no row at all.
  std::vector<std::pair<int, QVariant>> linkKey;
  bool linkNone = false;

  // The rows this cursor shows, in its order, and where it stands.
  std::vector<TRow*> view;
  int pos = 0;
  bool eof = true, bof = true;
  quint64 viewVersion = 0;

  // Edit buffer.
  TRow* editRow = nullptr;
  QVector<QVariant> buffer;
  TRow* insertReturn = nullptr;

  int disableCount = 0;
  std::vector<TDataSetObserver*> observers;

  // --- ClientDataSet.cpp
  void CheckActive() const;
  void CheckBrowseMode();  // posts a pending edit
  TRow* Current() const;   // null when the view is empty
  QVariant CurrentValue(int field) { return CurrentValueRef(field); }
  // The value in place, for reading at once: the next change of the cursor
  // or its rows may move it.
  const QVariant& CurrentValueRef(int field);
  QString Prefixed(const QString& message) const;
  void Activate(std::shared_ptr<TDataStore> newStore);
  // Moves this cursor to other rows (or none), as a listener of their store.
  void SetStore(std::shared_ptr<TDataStore> newStore);
  // Another cursor changed the shared rows: observers hear DataSetChanged
  // (the view itself is refreshed on next use).
  void RowsChanged() override;
  void EnsureFieldObjects();

  // --- ClientDataSetView.cpp
  // Rebuilds the view when another cursor changed the shared rows.
  void Sync();
  // Builds the view from the store; keepCurrent keeps the current row when
  // it is still shown, else the cursor goes to the first row.
  // Returns whether the current row was kept.
  bool Rebuild(bool keepCurrent);
  void GoFirst();  // first row, Bof; Eof when empty
  bool Passes(const TRow* row) const;
  bool RowLess(const TRow* a, const TRow* b) const;
  // Places an inserted or posted row into the view and moves to it; a row
  // that does not pass leaves the cursor on what stands at its place.
  void PlaceRow(TRow* row, int oldIndex);
  // Whether the row at index, just posted, still passes and still sorts
  // between its neighbours (then PlaceRow would put it back at index).
  bool StaysInPlace(const TRow* row, int index) const;
  QVector<int> ResolveFieldList(const QString& names) const;
  // Key of the master link: detail field -> value. False when the link
  // selects nothing (master closed or empty).
  bool MasterKey(std::vector<std::pair<int, QVariant>>& key);
  void FollowMaster();
  void ApplyFilter();  // compiles the filter for the current store (throws)

  void NotifyChanged();
  void NotifyMoved();
  void NotifyDetails();
};

}  // namespace platform
