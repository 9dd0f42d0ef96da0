/*
 * Gives one field of a client dataset its accessors. Metadata is read from the shared row store
 * after an activity check, and values are read from the dataset's current row. Writes go into the
 * dataset's edit buffer, converted to the field's stored type. The typed getters and setters all
 * go through the dataset::FieldValue conversions and SetValue.
 */
#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSetImpl.h"
#include "platform/dataset/FieldValue.h"

#include <limits>

namespace platform {

TDataStore& TField::Store() const {
  fDataSet->d->CheckActive();
  return *fDataSet->d->store;
}

const QString& TField::FieldName() const { return Store().Fields()[fIndex].Name; }
TFieldType TField::DataType() const { return Store().FieldType(fIndex); }
int TField::Size() const { return Store().Fields()[fIndex].Size; }
int TField::Index() const { return fIndex; }

QVariant TField::Value() const { return fDataSet->d->CurrentValue(fIndex); }
bool TField::IsNull() const { return VarIsClear(fDataSet->d->CurrentValueRef(fIndex)); }
QString TField::AsString() const { return dataset::ValueToString(fDataSet->d->CurrentValueRef(fIndex)); }

int TField::AsInteger() const {
  const qint64 v = AsLargeInt();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(v));
  return int(v);
}

qint64 TField::AsLargeInt() const {
  const QVariant& v = fDataSet->d->CurrentValueRef(fIndex);
  // Dates and timestamps are refused here rather than passed to the numeric conversion.
  if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(dataset::ValueToString(v)));
  return dataset::ValueToLargeInt(v);
}

double TField::AsFloat() const { return dataset::ValueToFloat(fDataSet->d->CurrentValueRef(fIndex)); }
TDateTime TField::AsDateTime() const { return dataset::ValueToDateTime(fDataSet->d->CurrentValueRef(fIndex)); }
bool TField::AsBoolean() const { return dataset::ValueToBoolean(fDataSet->d->CurrentValueRef(fIndex)); }

void TField::SetValue(const QVariant& value) {
  TClientDataSet::Impl& d = *fDataSet->d;
  d.CheckActive();
  // Only in Edit or Insert state; the value lands in the edit buffer, not in the store.
  if (d.state != TDataSetState::Edit && d.state != TDataSetState::Insert)
    throw EDatabaseError(d.Prefixed(QStringLiteral("Dataset not in edit or insert mode")));
  d.buffer[fIndex] = dataset::ConvertToType(d.store->FieldType(fIndex), value);
}

void TField::SetAsString(const QString& value) { SetValue(value); }
// Widened to qint64 before conversion.
void TField::SetAsInteger(int value) { SetValue(QVariant::fromValue<qint64>(value)); }
void TField::SetAsFloat(double value) { SetValue(value); }
void TField::SetAsDateTime(TDateTime value) { SetValue(value); }
// Stores the null variant, converted like any other value.
void TField::Clear() { SetValue(VarNull()); }

QString TField::DisplayLabel() const { return Store().DisplayLabel(fIndex); }
void TField::SetDisplayLabel(const QString& label) { Store().SetDisplayLabel(fIndex, label); }

}  // namespace platform
