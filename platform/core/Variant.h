#pragma once
// Variants are QVariant. Two empty states are kept apart, as the host's
// interfaces deliver them: Unassigned (an invalid QVariant: nothing was ever
// put there) and Null (a QVariant holding std::nullptr_t: an explicit null).
// An array is a QVariantList (for example Selected keys); a byte array is a
// QByteArray (for example a report template).

#include <QVariant>
#include <QVariantList>

namespace platform {

inline QVariant VarNull() { return QVariant::fromValue(nullptr); }
inline QVariant VarUnassigned() { return QVariant(); }

// True only for the explicit Null.
inline bool VarIsNull(const QVariant& v) {
  return v.isValid() && v.metaType() == QMetaType::fromType<std::nullptr_t>();
}
// True only for Unassigned.
inline bool VarIsEmpty(const QVariant& v) { return !v.isValid(); }
// Null or Unassigned.
inline bool VarIsClear(const QVariant& v) { return !v.isValid() || VarIsNull(v); }
inline bool VarIsArray(const QVariant& v) { return v.metaType() == QMetaType::fromType<QVariantList>(); }
inline bool VarIsByteArray(const QVariant& v) { return v.metaType() == QMetaType::fromType<QByteArray>(); }

// Text of a variant: empty for Null and Unassigned.
// Whole numbers of any width and sign (Qt's char-like types included).
inline bool VarIsInteger(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}
inline bool VarIsFloat(const QVariant& v) {
  const int id = v.metaType().id();
  return id == QMetaType::Double || id == QMetaType::Float;
}
inline QString VarToStr(const QVariant& v) { return VarIsClear(v) ? QString() : v.toString(); }

}  // namespace platform
