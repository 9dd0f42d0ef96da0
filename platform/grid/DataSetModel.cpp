/*
 * Presents one TClientDataSet cursor as a flat table, where model row r is record r+1 and each
 * column reads the field that ResolveFields bound to it. The model registers as the dataset's
 * observer. DataSetChanged rebuilds it through a model reset, RecordChanged repaints the current
 * row, and CurrentChanged only reports the cursor's row through CurrentRowChanged. setData writes
 * a cell with Edit, SetValue and Post on the cursor, and fWriting lets DataSetChanged recognize
 * that change as its own.
 */
#include "platform/grid/DataSetModel.h"

#include "platform/core/Variant.h"
#include "platform/dataset/FieldValue.h"

namespace platform {

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

TDataSetModel::~TDataSetModel() {
  // Unregisters so the dataset cannot call back into a destroyed model.
  if (fDataSet) fDataSet->RemoveObserver(this);
}

void TDataSetModel::SetDataSet(TClientDataSet* dataSet) {
  // The same dataset again causes no reset and no signal.
  if (dataSet == fDataSet) return;
  // The observer is swapped inside the reset, so views never see old rows against new fields.
  beginResetModel();
  if (fDataSet) fDataSet->RemoveObserver(this);
  fDataSet = dataSet;
  if (fDataSet) fDataSet->AddObserver(this);
  ResolveFields();
  endResetModel();
  // Reported after the reset so the grid can select the cursor's row again.
  Q_EMIT CurrentRowChanged(CurrentRow());
}

void TDataSetModel::SetColumns(const QVector<TGridColumn>& columns) {
  beginResetModel();
  fColumns = columns;
  ResolveFields();
  endResetModel();
}

void TDataSetModel::ResolveFields() {
  // Every column starts unbound at -1; with no active dataset the model has zero rows.
  fFieldIndex.fill(-1, fColumns.size());
  fRows = 0;
  if (!fDataSet || !fDataSet->Active()) return;
  for (int c = 0; c < fColumns.size(); ++c)
    if (TField* f = fDataSet->FindField(fColumns[c].FieldName)) fFieldIndex[c] = f->Index();
  // The row count is cached, and rowCount reports it until the next resolve.
  fRows = fDataSet->RecordCount();
}

int TDataSetModel::ColumnOf(const QString& fieldName) const {
  for (int c = 0; c < fColumns.size(); ++c)
    if (fColumns[c].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c;
  return -1;
}

int TDataSetModel::FieldIndex(int column) const { return column >= 0 && column < fFieldIndex.size() ? fFieldIndex[column] : -1; }

int TDataSetModel::CurrentRow() const {
  if (!fDataSet || !fDataSet->Active()) return -1;
  // RecNo counts from 1, so RecNo 1 is model row 0.
  return fDataSet->RecNo() - 1;
}

void TDataSetModel::SetCurrentRow(int row) {
  if (!fDataSet || !fDataSet->Active() || row < 0 || row >= fDataSet->RecordCount()) return;
  // Skips SetRecNo when the cursor is already there, so a no-op move triggers nothing.
  if (fDataSet->RecNo() != row + 1) fDataSet->SetRecNo(row + 1);
}

QVariant TDataSetModel::Value(int row, int column) const {
  const int field = FieldIndex(column);
  if (!fDataSet || field < 0) return VarNull();
  return fDataSet->RecordValue(row + 1, field);
}

QString TDataSetModel::Text(int row, int column) const { return dataset::ValueToString(Value(row, column)); }

void TDataSetModel::DeleteCurrent() {
  if (!fDataSet || !fDataSet->Active() || fDataSet->IsEmpty()) return;
  fDataSet->Delete();
}

int TDataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : fRows; }

int TDataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(fColumns.size()); }

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= fColumns.size()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole: {
      const QString text = Text(index.row(), index.column());
      // Empty text gives no tooltip at all, rather than an empty one.
      if (role == Qt::ToolTipRole && text.isEmpty()) return {};
      return text;
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(fColumns[index.column()].Align);
    default:
      return {};
  }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= fColumns.size())
    return QAbstractTableModel::headerData(section, orientation, role);
  const TGridColumn& col = fColumns[section];
  if (role == Qt::DisplayRole) {
    if (!col.Caption.isEmpty()) return col.Caption;
    const int field = FieldIndex(section);
    // Without a caption, the header shows the field's display label, or the field name when the
    // field is missing.
    return field >= 0 ? fDataSet->Field(field)->DisplayLabel() : col.FieldName;
  }
  // Captions wrap onto further lines rather than being cut.
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::Alignment(col.Align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter |
                               Qt::AlignmentFlag(Qt::TextWordWrap));
  return {};
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A cell is editable only if the model and the column are writable and the field was found.
  if (!fReadOnly && !fColumns[index.column()].ReadOnly && FieldIndex(index.column()) >= 0) f |= Qt::ItemIsEditable;
  return f;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !fDataSet) return false;
  const int field = FieldIndex(index.column());
  QVariant v = value;
  // Blank or whitespace-only text is stored as Null rather than as an empty string.
  if (v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty()) v = VarNull();
  fWriting = true;
  try {
    // The cursor moves first so that Edit and SetValue act on the cell's row.
    SetCurrentRow(index.row());
    fDataSet->Edit();
    fDataSet->Field(field)->SetValue(v);
    fDataSet->Post();
  } catch (const Exception& e) {
    fWriting = false;
    fDataSet->Cancel();
    Q_EMIT EditFailed(e.Message());
    return false;
  }
  fWriting = false;
  return true;
}

// --- following the dataset ----------------------------------------------------

void TDataSetModel::DataSetChanged(TClientDataSet*) {
  // A cell written through the model that leaves the rows as many as they
  // were repaints them in place: the view keeps its focus and its editor.
  if (fWriting && fDataSet && fDataSet->Active() && fDataSet->RecordCount() == fRows) {
    // Every cell is marked changed, not only the written one, and then the cursor's row is
    // reported.
    if (fRows > 0 && !fColumns.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(fRows - 1, int(fColumns.size()) - 1));
    Q_EMIT CurrentRowChanged(CurrentRow());
    return;
  }
  // Any other change, or a write that changed the row count, resets the model and binds the fields
  // again.
  beginResetModel();
  ResolveFields();
  endResetModel();
  Q_EMIT CurrentRowChanged(CurrentRow());
}

void TDataSetModel::CurrentChanged(TClientDataSet*) { Q_EMIT CurrentRowChanged(CurrentRow()); }

void TDataSetModel::RecordChanged(TClientDataSet*) {
  const int row = CurrentRow();
  // Only a cursor row inside the cached row count is repainted; otherwise nothing is emitted.
  if (row >= 0 && row < fRows && !fColumns.isEmpty())
    Q_EMIT dataChanged(index(row, 0), index(row, int(fColumns.size()) - 1));
}

}  // namespace platform
