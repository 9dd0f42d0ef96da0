/*
 * Wraps the Firebird C API for one database attachment. Every status vector goes through Check,
 * which raises TFbError with the joined engine text and the gds codes. Execute and Select each
 * open their own transaction and handles through small owning types (TTransaction, TStatement,
 * TSqldaPtr), so an exception anywhere rolls back and frees what was taken. Select prepares the
 * text, refuses anything but a select, binds one buffer per column, then fetches every row and
 * decodes each buffer into a QVariant by the column's SQL type.
 */
#include "platform/hostserver/FbClient.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "platform/hostserver/QueryGuard.h"

#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace platform::fb {

TFbError::TFbError(QString text, QList<qint64> codes) : EDatabaseError(std::move(text)), fCodes(std::move(codes)) {}

namespace {

constexpr unsigned short kDialect = SQL_DIALECT_V6;
constexpr int kCharsetOctets = 1;

// The engine's error text: every line of the status vector.
QString StatusText(const ISC_STATUS* status) {
  QStringList lines;
  const ISC_STATUS* p = status;
  char buffer[1024];
  while (fb_interpret(buffer, sizeof buffer, &p) > 0) lines << QString::fromUtf8(buffer);
  // When the engine gives no text, the message falls back to the first error code.
  if (lines.isEmpty()) return QStringLiteral("Firebird error %1").arg(status[1]);
  return lines.join(QLatin1Char('\n'));
}

// The error codes of the status vector, up to its end or its first warning.
QList<qint64> StatusCodes(const ISC_STATUS* status) {
  static_assert(kFbAlreadyOpened == isc_already_opened);
  QList<qint64> codes;
  const ISC_STATUS* end = status + ISC_STATUS_LENGTH;
  // Each entry is a type word and its value; a counted text takes three words (type, length,
  // address), every other entry two. The p + 1 < end test keeps the read of p[1] inside the array.
  for (const ISC_STATUS* p = status; p + 1 < end && *p != isc_arg_end && *p != isc_arg_warning;) {
    if (*p == isc_arg_gds) codes << qint64(p[1]);
    p += *p == isc_arg_cstring ? 3 : 2;  // a counted text: its length and its address
  }
  return codes;
}

// status[0] 1 opens an error cluster; a nonzero code in status[1] means the call failed.
bool Failed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

void Check(const ISC_STATUS* status) {
  if (Failed(status)) throw TFbError(StatusText(status), StatusCodes(status));
}

// Database parameter block: version, user, password, connection charset.
std::string MakeDpb(const TFbLogin& login, int forcedWrites) {
  std::string dpb;
  dpb.push_back(char(isc_dpb_version1));
  auto add = [&dpb](char tag, const QByteArray& value) {
    dpb.push_back(tag);
    // Each entry is tag, one length byte, value; a value over 255 bytes is cut to 255 so the
    // length byte stays true.
    dpb.push_back(char(qMin<qsizetype>(value.size(), 255)));
    dpb.append(value.constData(), size_t(qMin<qsizetype>(value.size(), 255)));
  };
  if (!login.UserName.isEmpty()) add(char(isc_dpb_user_name), login.UserName.toUtf8());
  if (!login.Password.isEmpty()) add(char(isc_dpb_password), login.Password.toUtf8());
  add(char(isc_dpb_lc_ctype), QByteArrayLiteral("UTF8"));
  if (login.ConnectTimeout > 0) {
    // A four-byte number, least significant byte first.
    const quint32 seconds = quint32(login.ConnectTimeout);
    dpb.push_back(char(isc_dpb_connect_timeout));
    dpb.push_back(char(4));
    // Example: 15 seconds gives the bytes 0F 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) dpb.push_back(char((seconds >> shift) & 0xFF));
  }
  // Any other value, such as the default -1, leaves the entry out.
  if (forcedWrites == 0 || forcedWrites == 1) {
    dpb.push_back(char(isc_dpb_force_write));
    dpb.push_back(char(1));
    dpb.push_back(char(forcedWrites));
  }
  return dpb;
}

QString QuoteLiteral(const QString& text) {
  QString t = text;
  // Doubles each single quote: it's becomes 'it''s'.
  t.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// A transaction that rolls back unless committed.
class TTransaction {
 public:
  TTransaction(isc_db_handle* db, bool readOnly) {
    const char tpbWrite[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_wait};
    const char tpbRead[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                            isc_tpb_wait};
    ISC_STATUS_ARRAY status;
    const char* tpb = readOnly ? tpbRead : tpbWrite;
    isc_start_transaction(status, &fHandle, 1, db, short(sizeof tpbWrite), tpb);
    Check(status);
  }
  ~TTransaction() {
    // Rolls back whenever the handle is still set, so an exception thrown before Commit undoes the
    // work; rollback errors are ignored here.
    if (fHandle) {
      ISC_STATUS_ARRAY status;
      isc_rollback_transaction(status, &fHandle);
    }
  }
  void Commit() {
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &fHandle);
    Check(status);
  }
  isc_tr_handle* Handle() { return &fHandle; }

 private:
  isc_tr_handle fHandle = 0;
};

// A statement handle freed on scope exit.
class TStatement {
 public:
  explicit TStatement(isc_db_handle* db) {
    ISC_STATUS_ARRAY status;
    isc_dsql_allocate_statement(status, db, &fHandle);
    Check(status);
  }
  ~TStatement() {
    if (fHandle) {
      ISC_STATUS_ARRAY status;
      isc_dsql_free_statement(status, &fHandle, DSQL_drop);
    }
  }
  isc_stmt_handle* Handle() { return &fHandle; }

 private:
  isc_stmt_handle fHandle = 0;
};

struct TSqldaDeleter {
  void operator()(XSQLDA* p) const { std::free(p); }
};
using TSqldaPtr = std::unique_ptr<XSQLDA, TSqldaDeleter>;

TSqldaPtr NewSqlda(int columns) {
  // At least one slot, so a statement with no columns still gets a valid descriptor.
  const int n = qMax(columns, 1);
  auto* p = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
  if (!p) throw std::bad_alloc();
  p->version = SQLDA_VERSION1;
  p->sqln = short(n);
  return TSqldaPtr(p);
}

// Trims the blanks the engine pads CHAR(n) values with beyond n characters:
// a UTF8 CHAR(n) value arrives as 4n bytes, the n characters followed by
// blanks.
QString FitToChars(QString value, int chars) {
  while (value.size() > chars && value.endsWith(QLatin1Char(' '))) value.chop(1);
  return value;
}

QDate DecodeDate(ISC_DATE d) {
  // ISC_DATE counts days from 17.11.1858 (the modified Julian day).
  return QDate::fromJulianDay(qint64(d) + 2400001);
}

QTime DecodeTime(ISC_TIME t) {
  // ISC_TIME counts 1/10000 s from midnight.
  return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

QString ReadTextBlob(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD* id, bool* isText, QByteArray* raw) {
  ISC_STATUS_ARRAY status;
  isc_blob_handle blob = 0;
  isc_open_blob2(status, db, tr, &blob, id, 0, nullptr);
  Check(status);
  QByteArray bytes;
  char segment[32768];
  for (;;) {
    unsigned short got = 0;
    const ISC_STATUS rc = isc_get_segment(status, &blob, &got, sizeof segment, segment);
    // A zero result and isc_segment (a segment larger than the buffer, read in parts) both deliver
    // bytes to append.
    if (rc == 0 || status[1] == isc_segment) {
      bytes.append(segment, got);
      continue;
    }
    if (status[1] == isc_segstr_eof) break;
    // Any other error closes the blob with a separate status array, so status still holds the read
    // error that Check throws.
    ISC_STATUS_ARRAY closeStatus;
    isc_close_blob(closeStatus, &blob);
    Check(status);
  }
  isc_close_blob(status, &blob);
  Check(status);
  // Only text blobs are decoded; binary ones go to raw and the returned text stays empty.
  if (*isText) return QString::fromUtf8(bytes);
  *raw = bytes;
  return QString();
}

}  // namespace

int FbBytesPerChar(int charsetId) {
  switch (charsetId) {
    case 3:  // UNICODE_FSS
      return 3;
    case 4:  // UTF8
      return 4;
    case 5: case 6: case 44: case 56: case 57: case 64: case 67: case 68: case 69:  // multi-byte Asian sets
      return 2;
    default:
      return 1;
  }
}

TFbAttachment::~TFbAttachment() {
  try {
    // Errors while detaching are swallowed so the destructor never throws.
    Detach();
  } catch (...) {
  }
}

void TFbAttachment::CreateDatabase(const QString& database, const TFbLogin& login) {
  QString sql = QStringLiteral("CREATE DATABASE %1").arg(QuoteLiteral(database));
  if (!login.UserName.isEmpty()) sql += QStringLiteral(" USER %1").arg(QuoteLiteral(login.UserName));
  if (!login.Password.isEmpty()) sql += QStringLiteral(" PASSWORD %1").arg(QuoteLiteral(login.Password));
  sql += QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8");
  const QByteArray text = sql.toUtf8();
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  // With zero database and transaction handles, execute immediate runs CREATE DATABASE, which
  // leaves the new database attached through db; it is detached at once.
  isc_dsql_execute_immediate(status, &db, &tr, 0, text.constData(), kDialect, nullptr);
  Check(status);
  isc_detach_database(status, &db);
  Check(status);
}

void TFbAttachment::Attach(const QString& database, const TFbLogin& login, int forcedWrites) {
  // Any earlier attachment is closed first, so Attach also reconnects.
  Detach();
  const std::string dpb = MakeDpb(login, forcedWrites);
  const QByteArray name = database.toUtf8();
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  isc_attach_database(status, short(name.size()), name.constData(), &db, short(dpb.size()), dpb.data());
  Check(status);
  fHandle = db;
}

void TFbAttachment::Detach() {
  if (!fHandle) return;
  ISC_STATUS_ARRAY status;
  isc_db_handle db = fHandle;
  // Cleared before the call so a failed detach still leaves the object detached.
  fHandle = 0;
  isc_detach_database(status, &db);
  Check(status);
}

void TFbAttachment::Execute(const QString& sql) {
  if (!fHandle) throw Exception(QStringLiteral("The host database is not connected"));
  isc_db_handle db = fHandle;
  // Committed only after the statement succeeds; if Check throws, the destructor rolls back.
  TTransaction tr(&db, false);
  const QByteArray text = sql.toUtf8();
  ISC_STATUS_ARRAY status;
  isc_dsql_execute_immediate(status, &db, tr.Handle(), 0, text.constData(), kDialect, nullptr);
  Check(status);
  tr.Commit();
}

void TFbAttachment::Select(const QString& sql, TDataPacket& packet) {
  if (!fHandle) throw Exception(QStringLiteral("The host database is not connected"));
  CheckQueryText(sql);
  packet.Fields.clear();
  packet.Rows.clear();
  isc_db_handle db = fHandle;
  TTransaction tr(&db, true);
  TStatement stmt(&db);
  ISC_STATUS_ARRAY status;

  // Twenty slots cover most queries; prepare reports the true count in sqld, and a larger one gets
  // an exactly sized descriptor and a second describe. Example: 25 columns give sqld 25 > sqln 20.
  TSqldaPtr out = NewSqlda(20);
  const QByteArray text = sql.toUtf8();
  isc_dsql_prepare(status, tr.Handle(), stmt.Handle(), 0, text.constData(), kDialect, out.get());
  Check(status);
  if (out->sqld > out->sqln) {
    out = NewSqlda(out->sqld);
    isc_dsql_describe(status, stmt.Handle(), kDialect, out.get());
    Check(status);
  }
  // Only statements that return rows: a query never changes the database.
  {
    const char items[] = {isc_info_sql_stmt_type};
    char info[16] = {};
    isc_dsql_sql_info(status, stmt.Handle(), sizeof items, items, sizeof info, info);
    Check(status);
    int type = 0;
    // The reply is the item tag, a two-byte little-endian length and a value of that length; a
    // reply without the tag leaves type 0, and the statement is refused.
    if (info[0] == isc_info_sql_stmt_type) {
      const short len = short(isc_vax_integer(info + 1, 2));
      type = int(isc_vax_integer(info + 3, len));
    }
    if (type != isc_info_sql_stmt_select && type != isc_info_sql_stmt_select_for_upd)
      throw Exception(QStringLiteral("The command text does not return a result set:\n%1").arg(sql));
  }
  const int columns = out->sqld;

  // Buffers and field definitions.
  struct TColumn {
    std::vector<char> data;
    short null = 0;
    int chars = 0;  // declared length in characters (text columns)
    bool textBlob = false;
  };
  std::vector<TColumn> cols(static_cast<size_t>(columns));
  packet.Fields.resize(columns);
  for (int i = 0; i < columns; ++i) {
    XSQLVAR& v = out->sqlvar[i];
    TColumn& c = cols[size_t(i)];
    TFieldDef& f = packet.Fields[i];
    f.Name = QString::fromUtf8(v.aliasname, v.aliasname_length);
    if (f.Name.isEmpty()) f.Name = QString::fromUtf8(v.sqlname, v.sqlname_length);
    const int type = v.sqltype & ~1;
    switch (type) {
      case SQL_TEXT:
      case SQL_VARYING:
        // Text in the OCTETS character set holds raw bytes and is reported as a Blob of sqllen
        // bytes.
        if ((v.sqlsubtype & 0xFF) == kCharsetOctets) {
          f.DataType = TFieldType::Blob;
          f.Size = v.sqllen;
        } else {
          f.DataType = TFieldType::String;
          // Byte length over bytes per character: a UTF8 VARCHAR(10) has sqllen 40, giving 10.
          c.chars = v.sqllen / FbBytesPerChar(v.sqlsubtype & 0xFF);
          f.Size = c.chars;
        }
        break;
      case SQL_SHORT:
      case SQL_LONG:
      case SQL_INT64:
        // A negative scale marks a scaled number, decoded to double.
        f.DataType = v.sqlscale < 0 ? TFieldType::Float : TFieldType::Integer;
        break;
      case SQL_FLOAT:
      case SQL_DOUBLE:
      case SQL_D_FLOAT:
        f.DataType = TFieldType::Float;
        break;
      case SQL_TYPE_DATE:
        f.DataType = TFieldType::Date;
        break;
      case SQL_TIMESTAMP:
      case SQL_TYPE_TIME:
        f.DataType = TFieldType::DateTime;
        break;
      case SQL_BLOB:
        // Sub-type 1 is a text blob read into a QString; other sub-types stay bytes.
        c.textBlob = v.sqlsubtype == 1;
        f.DataType = c.textBlob ? TFieldType::String : TFieldType::Blob;
        break;
      case SQL_BOOLEAN:
        f.DataType = TFieldType::Boolean;
        break;
      case SQL_NULL:
        f.DataType = TFieldType::String;
        break;
      default:
        throw Exception(QStringLiteral("Column %1 has a data type (%2) that is not supported").arg(f.Name, QString::number(type)));
    }
    size_t bytes = size_t(v.sqllen);
    if (type == SQL_VARYING) bytes += 2;
    // VARYING adds a two-byte length prefix, and every buffer has at least 8 bytes. The engine
    // writes into these vectors, so cols must live through every fetch.
    c.data.assign(qMax<size_t>(bytes, 8), 0);
    v.sqldata = c.data.data();
    v.sqlind = &c.null;
    // With the flag set the engine fills c.null, negative for a null value.
    v.sqltype |= 1;  // always ask for the null indicator
  }

  isc_dsql_execute(status, tr.Handle(), stmt.Handle(), kDialect, nullptr);
  Check(status);

  for (;;) {
    const ISC_STATUS rc = isc_dsql_fetch(status, stmt.Handle(), kDialect, out.get());
    // 100 marks the end of the cursor; any other failure throws through Check.
    if (rc == 100) break;
    Check(status);
    QVector<QVariant> row(columns);
    for (int i = 0; i < columns; ++i) {
      XSQLVAR& v = out->sqlvar[i];
      TColumn& c = cols[size_t(i)];
      const int type = v.sqltype & ~1;
      if (c.null < 0 || type == SQL_NULL) {
        row[i] = VarNull();
        continue;
      }
      const char* d = c.data.data();
      QVariant value;
      switch (type) {
        case SQL_TEXT:
          if (packet.Fields[i].DataType == TFieldType::Blob)
            value = QByteArray(d, v.sqllen);
          else
            value = FitToChars(QString::fromUtf8(d, v.sqllen), c.chars);
          break;
        case SQL_VARYING: {
          unsigned short len = 0;
          // The first two bytes hold the byte length of the value that follows.
          std::memcpy(&len, d, 2);
          if (packet.Fields[i].DataType == TFieldType::Blob)
            value = QByteArray(d + 2, len);
          else
            value = QString::fromUtf8(d + 2, len);
          break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
          qint64 n = 0;
          if (type == SQL_SHORT) {
            short s;
            std::memcpy(&s, d, sizeof s);
            n = s;
          } else if (type == SQL_LONG) {
            ISC_LONG l;
            std::memcpy(&l, d, sizeof l);
            n = l;
          } else {
            ISC_INT64 l;
            std::memcpy(&l, d, sizeof l);
            n = l;
          }
          if (v.sqlscale < 0) {
            double x = double(n);
            // Divides by ten once per scale step: 12345 with scale -2 becomes 123.45.
            for (int s = 0; s < -v.sqlscale; ++s) x /= 10.0;
            value = x;
          } else if (type == SQL_INT64) {
            value = n;
          } else {
            value = int(n);
          }
          break;
        }
        case SQL_FLOAT: {
          float x;
          std::memcpy(&x, d, sizeof x);
          value = double(x);
          break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
          double x;
          std::memcpy(&x, d, sizeof x);
          value = x;
          break;
        }
        case SQL_TYPE_DATE: {
          ISC_DATE x;
          std::memcpy(&x, d, sizeof x);
          value = DecodeDate(x);
          break;
        }
        case SQL_TYPE_TIME: {
          ISC_TIME x;
          std::memcpy(&x, d, sizeof x);
          value = DecodeTime(x);
          break;
        }
        case SQL_TIMESTAMP: {
          ISC_TIMESTAMP x;
          std::memcpy(&x, d, sizeof x);
          value = QDateTime(DecodeDate(x.timestamp_date), DecodeTime(x.timestamp_time));
          break;
        }
        case SQL_BLOB: {
          ISC_QUAD id;
          std::memcpy(&id, d, sizeof id);
          QByteArray raw;
          // The blob is read by its id inside the still open transaction.
          const QString s = ReadTextBlob(&db, tr.Handle(), &id, &c.textBlob, &raw);
          value = c.textBlob ? QVariant(s) : QVariant(raw);
          break;
        }
        case SQL_BOOLEAN:
          value = *reinterpret_cast<const unsigned char*>(d) != 0;
          break;
        default:
          value = VarNull();
      }
      row[i] = value;
    }
    packet.Rows.push_back(std::move(row));
  }
  // The read-only transaction stays open until after the last fetch because blob reads above need
  // it.
  tr.Commit();
}

}  // namespace platform::fb
