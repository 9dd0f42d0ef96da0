/*
 * Moves values between QVariant and SQLite statements. BindValue picks a sqlite3_bind_* call by
 * the variant's type. For texts and blobs it fills the caller's keep buffer and binds it with
 * SQLITE_STATIC, so SQLite reads the bytes in place; keep must therefore outlive the binding.
 * ColumnValue maps a column's storage class in the current row back to a variant.
 */
#include "platform/dpudb/DpuValue.h"

#include "platform/core/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <sqlite3.h>

namespace platform {

namespace {

// The UTF-8 form of a text into keep. A text of ASCII characters only (codes,
// numbers, dates: most of what is bound) is copied byte for byte into the
// buffer keep already has; any other text is converted by Qt.
void Utf8Into(const QString& s, QByteArray& keep) {
  const qsizetype n = s.size();
  const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
  char16_t any = 0;
  // All code units are OR-ed together, and any unit of 0x80 or above sets a bit at 0x80 or higher.
  // "abc" gives 0x63, which is pure ASCII; "é" (0xE9) goes through toUtf8.
  for (qsizetype i = 0; i < n; ++i) any |= p[i];
  if (any >= 0x80) {
    keep = s.toUtf8();
    return;
  }
  keep.resize(n);
  char* out = keep.data();
  // An ASCII code unit equals its UTF-8 byte, so narrowing it to char is exact.
  for (qsizetype i = 0; i < n; ++i) out[i] = char(p[i]);
}

}  // namespace

int BindValue(sqlite3_stmt* stmt, int pos, const QVariant& v, QByteArray& keep) {
  if (VarIsClear(v)) return sqlite3_bind_null(stmt, pos);
  switch (v.metaType().id()) {
    case QMetaType::Bool: return sqlite3_bind_int64(stmt, pos, v.toBool() ? 1 : 0);
    // The int is read straight from the variant's storage, with no conversion.
    case QMetaType::Int: return sqlite3_bind_int64(stmt, pos, *static_cast<const int*>(v.constData()));
    case QMetaType::LongLong: return sqlite3_bind_int64(stmt, pos, *static_cast<const qlonglong*>(v.constData()));
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(stmt, pos, v.toDouble());
    case QMetaType::QByteArray:
      keep = v.toByteArray();
      // The blob's bytes live in keep; SQLITE_STATIC makes SQLite use them without copying, so
      // keep must stay unchanged.
      return sqlite3_bind_blob64(stmt, pos, keep.constData(), sqlite3_uint64(keep.size()), SQLITE_STATIC);
    case QMetaType::QString: Utf8Into(*static_cast<const QString*>(v.constData()), keep); break;
    case QMetaType::QDate: keep = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8(); break;
    case QMetaType::QDateTime: keep = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8(); break;
    case QMetaType::QTime: keep = v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8(); break;
    default:
      // Integer types that VarIsInteger accepts are bound as int64; everything else is bound as
      // its text form.
      if (VarIsInteger(v)) return sqlite3_bind_int64(stmt, pos, v.toLongLong());
      keep = v.toString().toUtf8();
      break;
  }
  // Every text case arrives here with keep filled. The length is passed explicitly, so no
  // terminating zero is needed.
  return sqlite3_bind_text64(stmt, pos, keep.constData(), sqlite3_uint64(keep.size()), SQLITE_STATIC, SQLITE_UTF8);
}

QVariant ColumnValue(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      // The text is decoded by its byte length, so embedded zero bytes are kept.
      return QVariant(QString::fromUtf8(t, sqlite3_column_bytes(stmt, i)));
    }
    case SQLITE_BLOB: {
      const auto* b = static_cast<const char*>(sqlite3_column_blob(stmt, i));
      // The blob is copied into a QByteArray, so the value outlives the statement's next step.
      return QVariant(QByteArray(b, sqlite3_column_bytes(stmt, i)));
    }
    // SQLITE_NULL lands here.
    default: return VarNull();
  }
}

}  // namespace platform
