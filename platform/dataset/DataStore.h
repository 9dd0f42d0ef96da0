#pragma once
// The rows that the cursors of one dataset share, with lazily built hash
// indexes per field. Every change bumps Version(), so that a cursor can tell
// whether the rows it shows are still current.

#include "platform/dataset/AppServer.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

namespace dataset {
struct TFilterShape;
}

// A cursor over the store, told when another cursor changed the rows.
class TStoreListener {
 public:
  virtual ~TStoreListener() = default;
  virtual void RowsChanged() = 0;
};

struct TRow {
  QVector<QVariant> Values;  // stored (normalised) values, one per field
  qint64 Seq = 0;            // order of arrival
  bool Deleted = false;
};

class TDataStore {
 public:
  explicit TDataStore(const QVector<TFieldDef>& fields);
  ~TDataStore();

  const QVector<TFieldDef>& Fields() const { return fFields; }
  int FieldCount() const { return fFields.size(); }
  TFieldType FieldType(int field) const { return fFields[field].DataType; }
  // Index of the field with that name (without regard to case), -1 when missing.
  int FindField(const QString& name) const;
  QString DisplayLabel(int field) const;
  void SetDisplayLabel(int field, const QString& label);

  // Adds a row of already converted values (one per field).
  TRow* AddRow(QVector<QVariant> values);
  // Replaces the values of a row (already converted).
  void UpdateRow(TRow* row, QVector<QVariant> values);
  void DeleteRow(TRow* row);

  // Live rows in the order of arrival.
  template <class F>
  void ForEachRow(F&& f) const {
    for (const auto& r : fRows)
      if (!r->Deleted) f(r.get());
  }
  int RowCount() const { return fLiveCount; }

  // Rows whose field has the (stored) value, in no particular order; the
  // field's hash index is built on first use and kept current afterwards.
  // Null when the field cannot be hashed (blobs).
  const std::vector<TRow*>* Lookup(int field, const QVariant& value);
  // As Lookup, by the value's hash key (dataset::HashKey of the field's type).
  const std::vector<TRow*>* LookupKey(int field, const QString& key);
  // Number of rows Lookup would return, or -1 when the field cannot be hashed.
  qsizetype LookupSize(int field, const QVariant& value);

  quint64 Version() const { return fVersion; }

  void AddListener(TStoreListener* listener);
  void RemoveListener(TStoreListener* listener);
  // Tells every listener but origin that rows changed.
  void NotifyListeners(TStoreListener* origin);

  // Compiled filter texts by their shape (the text with its literals left
  // out), so that a filter asked for again with other values is not parsed
  // again; see TFilter::Compile. Bounded: forgotten all at once when full.
  std::shared_ptr<const dataset::TFilterShape> FilterShape(const QString& shape) const;
  void RememberFilterShape(const QString& shape, std::shared_ptr<const dataset::TFilterShape> compiled) const;

 private:
  using TBucketMap = QHash<QString, std::vector<TRow*>>;
  TBucketMap* HashIndex(int field);
  void IndexAdd(int field, TRow* row);
  void IndexRemove(int field, TRow* row, const QVariant& oldValue);
  void CompactIfNeeded();

  QVector<TFieldDef> fFields;
  QStringList fLabels;
  QHash<QString, int> fNames;  // case-folded name -> index
  mutable QHash<QString, int> fSpellings;  // name as asked for -> index (or -1)
  std::vector<std::unique_ptr<TRow>> fRows;
  // Deleted rows stay allocated while the store lives: cursors may still hold
  // them in a view they have not refreshed yet.
  std::vector<std::unique_ptr<TRow>> fGraveyard;
  std::vector<std::unique_ptr<TBucketMap>> fHash;
  // The last bucket looked up per field: cursors over one person's rows ask
  // for the same key again and again (a person's filter, then each group of
  // it). Forgotten whenever that field's index changes.
  struct TLastLookup {
    QString Key;
    const std::vector<TRow*>* Bucket = nullptr;
  };
  std::vector<TLastLookup> fLastLookup;
  std::vector<TStoreListener*> fListeners;
  mutable std::unordered_map<QString, std::shared_ptr<const dataset::TFilterShape>> fFilterShapes;
  int fLiveCount = 0;
  int fDeletedInRows = 0;
  qint64 fNextSeq = 1;
  quint64 fVersion = 1;
};

}  // namespace platform
