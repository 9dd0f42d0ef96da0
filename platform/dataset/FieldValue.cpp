/*
 * Converts values to the stored form of a field type, reads stored values back as text, integers,
 * floats, dates and booleans, and orders and hashes them for sorting, filtering and hash indexes.
 * ConvertToType sends each target type to one of the ValueTo readers, and those readers share the
 * text parsers in the anonymous namespace. Every failed conversion throws EConvertError.
 * CompareValues and HashKey both begin from IsNullFor, so null and the empty text of a String
 * field sort together and share one key.
 */
#include "platform/dataset/FieldValue.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/core/Variant.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace platform::dataset {

namespace {

// Only an actual QString counts here; a QByteArray or a number that could convert to text does
// not.
bool IsText(const QVariant& v) { return v.metaType().id() == QMetaType::QString; }

// The message quotes the value's ValueToString text, so it never sees an unassigned value, because
// each caller returns early on VarIsClear.
[[noreturn]] void CannotConvert(const QVariant& value, const char* what) {
  throw EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(ValueToString(value), QLatin1String(what)));
}

qint64 TextToLargeInt(const QString& text) {
  bool ok = false;
  // The text is trimmed and read in base 10 only, so " 42 " gives 42, while "0x2A" and "4.0"
  // throw.
  const qint64 v = Trim(text).toLongLong(&ok, 10);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return v;
}

double TextToFloat(const QString& text) {
  QString t = Trim(text);
  // Both ',' and '.' are read as the decimal mark, so "3,5" gives 3.5 whatever the locale.
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || t.isEmpty()) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return v;
}

QDateTime TextToDateTime(const QString& text) {
  const QString t = Trim(text);
  // The formats are tried in this order and the first one that gives a valid QDateTime wins. A
  // date-only format gives midnight of that day.
  for (const char* fmt : {"dd.MM.yyyy", "dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "yyyy-MM-dd", "yyyy-MM-ddThh:mm:ss"}) {
    const QDateTime dt = QDateTime::fromString(t, QLatin1String(fmt));
    if (dt.isValid()) return dt;
  }
  throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
}

// The shortest text that reads back to the same double, in 'g' form: 0.1 gives "0.1" and 1e20
// gives "1e+20".
QString FloatText(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

}  // namespace

QVariant ConvertToType(TFieldType type, const QVariant& value) {
  // Null and Unassigned come first, so no branch below sees a clear value.
  if (VarIsClear(value)) return VarNull();
  const int id = value.metaType().id();
  // An empty text clears a field of any other type (as clearing a cell does).
  if (type != TFieldType::String && type != TFieldType::Blob && type != TFieldType::Unknown && IsText(value) &&
      Trim(value.toString()).isEmpty())
    return VarNull();
  // Each case returns or throws, so the trailing return is reached only for a type value this
  // switch does not list.
  switch (type) {
    case TFieldType::String:
      return ValueToString(value);
    case TFieldType::Integer:
      return QVariant::fromValue<qint64>(ValueToLargeInt(value));
    case TFieldType::Float:
      return QVariant::fromValue<double>(ValueToFloat(value));
    case TFieldType::Date:
      // A value already in the stored form comes back as it is; a QDateTime drops its time.
      if (id == QMetaType::QDate) return value;
      if (id == QMetaType::QDateTime) return value.toDateTime().date();
      if (IsText(value)) {
        if (Trim(value.toString()).isEmpty()) return VarNull();
        return TextToDateTime(value.toString()).date();
      }
      // A number is read as a TDateTime serial through DateTimeToDate.
      if (VarIsInteger(value) || VarIsFloat(value)) return DateTimeToDate(value.toDouble());
      CannotConvert(value, "date");
    case TFieldType::DateTime:
      if (id == QMetaType::QDateTime) return value;
      if (id == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
      if (IsText(value)) {
        if (Trim(value.toString()).isEmpty()) return VarNull();
        return TextToDateTime(value.toString());
      }
      if (VarIsInteger(value) || VarIsFloat(value)) return DateTimeToQt(value.toDouble());
      CannotConvert(value, "date and time");
    case TFieldType::Boolean:
      return QVariant::fromValue<bool>(ValueToBoolean(value));
    case TFieldType::Blob:
      // A QByteArray is kept as it is; any other value is stored as the UTF-8 bytes of its
      // ValueToString text.
      if (id == QMetaType::QByteArray) return value;
      return ValueToString(value).toUtf8();
    case TFieldType::Unknown:
      return value;
  }
  return value;
}

// Gives the display text of a stored value. Doubles use FloatText, dates use FormatShortDate and
// booleans use the words that ValueToBoolean reads back.
QString ValueToString(const QVariant& value) {
  if (VarIsClear(value)) return QString();
  switch (value.metaType().id()) {
    case QMetaType::QString:
      return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
      return FloatText(value.toDouble());
    case QMetaType::QDate:
      return FormatShortDate(value.toDate());
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      // A QDateTime at exactly midnight is shown as a date alone, so a Date value converted to
      // DateTime prints as it did before.
      if (dt.time().isValid() && dt.time().msecsSinceStartOfDay() != 0)
        return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
      return FormatShortDate(dt.date());
    }
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
      return QString::fromUtf8(value.toByteArray());
    default:
      return value.toString();
  }
}

// Reads integers directly, rounds floats, parses text and maps a bool to 1 or 0; any other type
// throws.
qint64 ValueToLargeInt(const QVariant& value) {
  if (VarIsClear(value)) return 0;
  if (VarIsInteger(value)) return value.toLongLong();
  if (VarIsFloat(value)) {
    const double d = value.toDouble();
    // Keeps the value inside the qint64 range before llround; infinity, NaN and anything beyond
    // ±9.2e18 throw.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18) CannotConvert(value, "integer");
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return std::llround(d);
  }
  if (IsText(value)) return TextToLargeInt(value.toString());
  if (value.metaType().id() == QMetaType::Bool) return value.toBool() ? 1 : 0;
  CannotConvert(value, "integer");
}

// A date or date-time becomes its TDateTime serial, so dates can be used as numbers.
double ValueToFloat(const QVariant& value) {
  if (VarIsClear(value)) return 0;
  if (VarIsInteger(value) || VarIsFloat(value)) return value.toDouble();
  if (IsText(value)) return TextToFloat(value.toString());
  switch (value.metaType().id()) {
    case QMetaType::QDate:
      return DateToDateTime(value.toDate());
    case QMetaType::QDateTime:
      return DateTimeFromQt(value.toDateTime());
    case QMetaType::Bool:
      return value.toBool() ? 1 : 0;
    default:
      CannotConvert(value, "floating point");
  }
}

// Only QString text is parsed, using the same formats as ConvertToType; a number is taken as a
// serial as it is.
TDateTime ValueToDateTime(const QVariant& value) {
  if (VarIsClear(value)) return 0;
  switch (value.metaType().id()) {
    case QMetaType::QDate:
      return DateToDateTime(value.toDate());
    case QMetaType::QDateTime:
      return DateTimeFromQt(value.toDateTime());
    case QMetaType::QString:
      return DateTimeFromQt(TextToDateTime(value.toString()));
    default:
      // A type the switch does not list can still be an integer or float metatype, so this check
      // comes before the throw.
      if (VarIsInteger(value) || VarIsFloat(value)) return value.toDouble();
      CannotConvert(value, "date");
  }
}

bool ValueToBoolean(const QVariant& value) {
  if (VarIsClear(value)) return false;
  if (value.metaType().id() == QMetaType::Bool) return value.toBool();
  if (VarIsInteger(value) || VarIsFloat(value)) return value.toDouble() != 0;
  if (IsText(value)) {
    const QString t = Trim(value.toString());
    // Only these words, "1" and "0" are accepted: "yes" or "2" as text throws, while the number 2
    // is true.
    if (SameText(t, QStringLiteral("True")) || t == QLatin1String("1")) return true;
    if (SameText(t, QStringLiteral("False")) || t == QLatin1String("0")) return false;
  }
  CannotConvert(value, "boolean");
}

// Reads typeId and the string in place without copying, because CompareValues calls it for every
// comparison.
bool IsNullFor(TFieldType type, const QVariant& value) {
  const int id = value.typeId();
  // An invalid QVariant and a null pointer variant both count as null for every field type.
  if (id == QMetaType::UnknownType || id == QMetaType::Nullptr) return true;
  return type == TFieldType::String && id == QMetaType::QString &&
         static_cast<const QString*>(value.constData())->isEmpty();
}

namespace {
template <class T>
int Cmp(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

int CompareValues(TFieldType type, const QVariant& a, const QVariant& b) {
  const bool an = IsNullFor(type, a), bn = IsNullFor(type, b);
  // Nulls come first: a null against a non-null gives -1, two nulls give 0.
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  const int ida = a.typeId(), idb = b.typeId();
  if (ida == idb) {
    // Stored values of one type: read them in place (this is the inner loop
    // of sorting and filtering).
    switch (ida) {
      case QMetaType::QString:
        return QString::compare(*static_cast<const QString*>(a.constData()),
                                *static_cast<const QString*>(b.constData()), Qt::CaseSensitive);
      case QMetaType::LongLong:
        return Cmp(*static_cast<const qint64*>(a.constData()), *static_cast<const qint64*>(b.constData()));
      case QMetaType::Double:
        return Cmp(*static_cast<const double*>(a.constData()), *static_cast<const double*>(b.constData()));
      case QMetaType::QDate:
        return Cmp(*static_cast<const QDate*>(a.constData()), *static_cast<const QDate*>(b.constData()));
      case QMetaType::QDateTime:
        return Cmp(*static_cast<const QDateTime*>(a.constData()), *static_cast<const QDateTime*>(b.constData()));
      case QMetaType::Bool:
        // Bools are compared as ints, so false orders before true.
        return Cmp(int(a.toBool()), int(b.toBool()));
      case QMetaType::QByteArray:
        return Cmp(a.toByteArray(), b.toByteArray());
      default:
        break;
    }
  }
  // Mixed stored forms (an Unknown field): numbers as numbers, else texts.
  if ((VarIsInteger(a) || VarIsFloat(a)) && (VarIsInteger(b) || VarIsFloat(b)))
    return Cmp(a.toDouble(), b.toDouble());
  // The last resort for mixed forms: an integer 2 against a double 2.5 is handled above and gives
  // -1, while a number against a text compares their texts.
  return QString::compare(ValueToString(a), ValueToString(b), Qt::CaseSensitive);
}

QString HashKey(TFieldType type, const QVariant& value) {
  // A null String field keys as the empty text, shared with ''. Nulls of the other types share one
  // fixed key.
  if (IsNullFor(type, value)) return type == TFieldType::String ? QString(QLatin1String("")) : QStringLiteral("\x01");
  switch (value.metaType().id()) {
    case QMetaType::QString:
      return value.toString();
    case QMetaType::LongLong:
      return QString::number(value.toLongLong());
    case QMetaType::Double: {
      const double d = value.toDouble();
      // A whole double under 9e15 keys as an integer, so 3.0 gets the key "3", the same as the
      // qint64 3 it compares equal to.
      if (d == std::trunc(d) && std::fabs(d) < 9e15) return QString::number(qint64(d));
      return FloatText(d);
    }
    case QMetaType::QDate:
      // Dates key by Julian day and date-times by epoch milliseconds, so equal moments get equal
      // keys whatever their text form.
      return QString::number(value.toDate().toJulianDay());
    case QMetaType::QDateTime:
      return QString::number(value.toDateTime().toMSecsSinceEpoch());
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
      // Integer metatypes other than LongLong key as their number text, which matches the LongLong
      // case above.
      if (VarIsInteger(value)) return QString::number(value.toLongLong());
      return ValueToString(value);
  }
}

}  // namespace platform::dataset
