/*
 * Turns the rows of an SQLite SELECT into a data packet. FieldDefOf picks each column's field type
 * and size from its declared type, or from the first non-null value when there is no declared
 * type. AsFieldType then converts each stored value to its column's type. All fields are built
 * before any row, because the row conversion reads packet.Fields[i].DataType.
 */
#include "platform/dpudb/DpuResultPacket.h"

#include "platform/core/Variant.h"

#include <QRegularExpression>

namespace platform {

namespace {

TFieldDef FieldDefOf(const QString& name, const QString& declType, const QVector<QVector<QVariant>>& rows,
                     int column) {
  TFieldDef def;
  def.Name = name;
  // The declared type is upper-cased, so every check below ignores case; "varchar(40)" is tested
  // as "VARCHAR(40)".
  const QString t = declType.toUpper();
  if (t.isEmpty()) {
    // An expression or an untyped column: the first value that is not null
    // tells.
    def.DataType = TFieldType::String;
    def.Size = 1024;
    // Only the first non-null value decides. For the values null, 5, "x" the field is Integer. If
    // the first non-null value is a text, or every value is null, the field stays String of size
    // 1024.
    for (const auto& r : rows) {
      const QVariant& v = r[column];
      if (VarIsClear(v)) continue;
      switch (v.metaType().id()) {
        case QMetaType::LongLong: def.DataType = TFieldType::Integer; def.Size = 0; break;
        case QMetaType::Double: def.DataType = TFieldType::Float; def.Size = 0; break;
        case QMetaType::QByteArray: def.DataType = TFieldType::Blob; def.Size = 0; break;
        default: break;
      }
      break;
    }
    return def;
  }
  // The first match wins, in this order. "BIGINT" gives Integer, and "DOUBLE PRECISION" gives
  // Float.
  if (t.contains(QStringLiteral("INT"))) {
    def.DataType = TFieldType::Integer;
  } else if (t.contains(QStringLiteral("REAL")) || t.contains(QStringLiteral("FLOA")) ||
             t.contains(QStringLiteral("DOUB"))) {
    def.DataType = TFieldType::Float;
  } else if (t.contains(QStringLiteral("BLOB"))) {
    def.DataType = TFieldType::Blob;
  } else {
    def.DataType = TFieldType::String;
    // The size stays 1024 unless the type names CHAR or TEXT and carries a positive number in
    // parentheses. "VARCHAR(40)" gives 40, while "NUMERIC(10)" and "CHAR(0)" keep 1024.
    def.Size = 1024;
    // The pattern is static, so it is compiled once; group 1 is the first parenthesised run of
    // digits.
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const auto m = size.match(t);
    if (m.hasMatch() && (t.contains(QStringLiteral("CHAR")) || t.contains(QStringLiteral("TEXT")))) {
      bool ok = false;
      const int n = m.captured(1).toInt(&ok);
      if (ok && n > 0) def.Size = n;
    }
  }
  return def;
}

// A stored value in the form of its field's type (SQLite keeps any value in
// any column); a value that does not convert is kept as stored.
QVariant AsFieldType(const QVariant& v, TFieldType type) {
  if (VarIsClear(v)) return VarNull();
  switch (type) {
    case TFieldType::String:
      // Any stored value in a String field becomes its text form, so the integer 7 becomes "7".
      return v.metaType().id() == QMetaType::QString ? v : QVariant(v.toString());
    case TFieldType::Integer: {
      if (v.metaType().id() == QMetaType::LongLong) return v;
      // A double with a fraction stays a double rather than being cut: 2.5 stays 2.5, and 3.0
      // becomes the integer 3.
      if (v.metaType().id() == QMetaType::Double && v.toDouble() != double(qlonglong(v.toDouble()))) return v;
      bool ok = false;
      // The text "42" becomes 42; "abc" does not convert and is returned as stored.
      const qlonglong n = v.toLongLong(&ok);
      return ok ? QVariant(n) : v;
    }
    case TFieldType::Float: {
      if (v.metaType().id() == QMetaType::Double) return v;
      bool ok = false;
      const double x = v.toDouble(&ok);
      return ok ? QVariant(x) : v;
    }
    default: return v;
  }
}

}  // namespace

TDataPacket DpuResultPacket(const QStringList& columns, const QStringList& declTypes,
                            const QVector<QVector<QVariant>>& rows) {
  TDataPacket packet;
  // declTypes is indexed per column, so it needs at least as many entries as columns.
  for (int i = 0; i < columns.size(); ++i) packet.Fields.append(FieldDefOf(columns[i], declTypes[i], rows, i));
  packet.Rows.reserve(rows.size());
  for (const auto& r : rows) {
    QVector<QVariant> out;
    out.reserve(r.size());
    // Value i of a row takes the type of field i, so no row may have more values than there are
    // columns.
    for (int i = 0; i < r.size(); ++i) out.append(AsFieldType(r[i], packet.Fields[i].DataType));
    packet.Rows.append(std::move(out));
  }
  return packet;
}

}  // namespace platform
