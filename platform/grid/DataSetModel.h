#pragma once
// A table model over one cursor of a client dataset.
//
// Rows are the cursor's rows under its filter, index and master link, in the
// cursor's order; columns are chosen fields, captioned by their own caption
// or else the field's display label. The model follows the dataset through
// TDataSetObserver: a change of rows resets the model, a move of the cursor
// is announced by CurrentRowChanged. Reading a cell never moves the cursor.
//
// Writing a cell moves the cursor to the row, then Edit, set the value, Post.
// A value the field cannot hold is refused (the edit is cancelled) and
// reported by EditFailed. Columns are read-only when the model is.

#include "platform/dataset/ClientDataSet.h"

#include <QAbstractTableModel>
#include <QVector>

namespace platform {

struct TGridColumn {
  QString FieldName;
  QString Caption;  // empty: the field's display label
  int Width = 100;
  Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
  bool ReadOnly = false;
  bool Visible = true;
  bool Resizable = true;
};

class TDataSetModel : public QAbstractTableModel, private TDataSetObserver {
  Q_OBJECT
 public:
  explicit TDataSetModel(QObject* parent = nullptr);
  ~TDataSetModel() override;

  // The dataset shown (not owned; null shows nothing). The model stops
  // observing the old one.
  void SetDataSet(TClientDataSet* dataSet);
  TClientDataSet* DataSet() const { return fDataSet; }

  void SetColumns(const QVector<TGridColumn>& columns);
  const QVector<TGridColumn>& Columns() const { return fColumns; }
  // Index of the column bound to fieldName (without regard to case), -1.
  int ColumnOf(const QString& fieldName) const;

  void SetReadOnly(bool value) { fReadOnly = value; }
  bool ReadOnly() const { return fReadOnly; }

  // The cursor's current row as a model row, -1 when there is none.
  int CurrentRow() const;
  // Moves the cursor to a model row (nothing when it stands there already).
  void SetCurrentRow(int row);
  // The value of a column's field in a row (Null when the field is missing).
  QVariant Value(int row, int column) const;
  QString Text(int row, int column) const;

  // Deletes the cursor's current row (no question asked).
  void DeleteCurrent();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 Q_SIGNALS:
  // The cursor moved to another row (or the rows were rebuilt); -1: none.
  void CurrentRowChanged(int row);
  // Writing a cell failed; the message is the error's text.
  void EditFailed(const QString& message);

 private:
  void DataSetChanged(TClientDataSet* ds) override;
  void CurrentChanged(TClientDataSet* ds) override;
  void RecordChanged(TClientDataSet* ds) override;
  int FieldIndex(int column) const;  // -1 when the field is missing
  void ResolveFields();

  TClientDataSet* fDataSet = nullptr;
  QVector<TGridColumn> fColumns;
  QVector<int> fFieldIndex;
  int fRows = 0;
  bool fReadOnly = false;
  bool fWriting = false;  // inside setData
};

}  // namespace platform
