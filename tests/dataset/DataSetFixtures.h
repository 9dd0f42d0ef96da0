#pragma once
// Small datasets for the dataset tests.

#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSet.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace dstest {

using platform::TClientDataSet;
using platform::TFieldType;

// A dataset loaded from a packet of the given fields and rows.
std::unique_ptr<TClientDataSet> MakeDataSet(const QVector<platform::TFieldDef>& fields,
                                            const QVector<QVector<QVariant>>& rows);

// Walks the cursor from its first row and collects field's text per row.
QStringList Walk(TClientDataSet& ds, const QString& field);
// Collects field's text from the current row to Eof (without moving first).
QStringList WalkFromHere(TClientDataSet& ds, const QString& field);

inline QVariant Null() { return platform::VarNull(); }

// Records the notifications a dataset sends.
class TRecorder : public platform::TDataSetObserver {
 public:
  void DataSetChanged(TClientDataSet*) override { ++Changed; }
  void CurrentChanged(TClientDataSet*) override { ++Moved; }
  int Changed = 0;
  int Moved = 0;
};

}  // namespace dstest
