#pragma once
// Values of dataset fields: conversion to a field's type, text of a value,
// ordering and the keys of the hash indexes. Stored values are normalised:
// Integer -> qint64, Float -> double, String -> QString, Date -> QDate,
// DateTime -> QDateTime, Boolean -> bool, Blob -> QByteArray, null -> VarNull().

#include "platform/core/DateTime.h"
#include "platform/dataset/AppServer.h"

#include <QString>
#include <QVariant>

namespace platform::dataset {

// The value converted to the stored form of the field type; Null and
// Unassigned give VarNull(), and so does an empty (blank) text for a field
// that is not a text or blob field. EConvertError when it cannot be converted.
QVariant ConvertToType(TFieldType type, const QVariant& value);

// Readers of a stored value (any type). Null gives the empty text, 0, false.
QString ValueToString(const QVariant& value);
qint64 ValueToLargeInt(const QVariant& value);  // EConvertError
double ValueToFloat(const QVariant& value);     // EConvertError
TDateTime ValueToDateTime(const QVariant& value);  // EConvertError
bool ValueToBoolean(const QVariant& value);     // EConvertError

// Null test as the filters and indexes see it: for text fields the empty
// text is null too.
bool IsNullFor(TFieldType type, const QVariant& value);

// Orders two stored values of one field type: null first; texts exactly
// (case-sensitive), numbers as numbers, dates as dates. <0, 0, >0.
int CompareValues(TFieldType type, const QVariant& a, const QVariant& b);

// The hash-index key of a stored value: equal keys for values that compare
// equal (for text fields null and '' share a key).
QString HashKey(TFieldType type, const QVariant& value);

}  // namespace platform::dataset
