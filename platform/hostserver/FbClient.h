#pragma once
// A thin layer over the Firebird client library: one attachment to a database
// (a file path opens it with the embedded engine, "host:path" or
// "host/port:path" goes to a Firebird server), statements run in their own
// transactions, and SELECT results turned into typed rows.
//
// Text crosses the boundary as UTF-8: every attachment uses the connection
// character set UTF8. Engine errors raise TFbError carrying the engine's full
// error text (all lines of the status vector, joined by line breaks) and its
// error codes.

#include "platform/core/Exceptions.h"
#include "platform/dataset/AppServer.h"

#include <QList>
#include <QString>

namespace platform::fb {

// An engine error: the engine's full text and the error codes of the status
// vector in their order (the first is the main error, the others explain it).
class TFbError : public EDatabaseError {
 public:
  TFbError(QString text, QList<qint64> codes);
  const QList<qint64>& Codes() const { return fCodes; }
  bool Has(qint64 code) const { return fCodes.contains(code); }

 private:
  QList<qint64> fCodes;
};

// "Database already opened with engine instance, incompatible with current":
// the embedded engine of another process holds the database file.
constexpr qint64 kFbAlreadyOpened = 335545107;

struct TFbLogin {
  QString UserName = QStringLiteral("SYSDBA");
  QString Password;  // empty: none sent (the embedded engine needs none)
  // The longest wait, in seconds, for a server to answer a connection (0: the
  // client library's own, 180 s); the embedded engine ignores it.
  int ConnectTimeout = 15;
};

class TFbAttachment {
 public:
  TFbAttachment() = default;
  ~TFbAttachment();
  TFbAttachment(const TFbAttachment&) = delete;
  TFbAttachment& operator=(const TFbAttachment&) = delete;

  // Creates a new, empty database with the default character set UTF8. Fails
  // when the file exists already.
  static void CreateDatabase(const QString& database, const TFbLogin& login);

  // forcedWrites 0 or 1 also switches the database's forced writes (the
  // owner's right; the setting stays in the file); -1 leaves it as it is.
  void Attach(const QString& database, const TFbLogin& login, int forcedWrites = -1);
  void Detach();  // no-op when not attached
  bool Attached() const { return fHandle != 0; }

  // Runs one statement of any kind (DDL, DML, PSQL definitions) in a
  // transaction of its own and commits it.
  void Execute(const QString& sql);
  // Runs a SELECT in a read-only transaction and fills packet (replacing its
  // contents) with the column names as the engine returns them and typed
  // values. Statements that do not return rows, and texts that call a
  // generator (QueryGuard.h), are refused unrun.
  void Select(const QString& sql, TDataPacket& packet);

 private:
  unsigned int fHandle = 0;  // isc_db_handle
};

// The most bytes one character takes in the Firebird character set charsetId
// (4 for UTF8): a text column of n characters is described with n times this
// many bytes.
int FbBytesPerChar(int charsetId);

}  // namespace platform::fb
