#pragma once
// THostServer: the host's application server over the host database (Firebird).
//
// The database text is a file path (opened with the embedded engine; a
// relative path is taken from the current folder) or a server address
// "host:path" / "host/port:path". The connection is made on
// the first call (or by Open) with the user name and password of the object
// (user "SYSDBA" and no password by default: the embedded engine needs none)
// and the connection character set UTF8. A server that does not answer
// within ConnectTimeout seconds, refuses the login or cannot open the database
// raises platform::Exception "Cannot connect to the host database "<text>":"
// followed by the engine's text (never the password). A database file that the
// embedded engine of another process holds open (a second host on the same
// data) raises instead, for the user of the host, "База данных хоста "<text>"
// уже открыта другим хостом (или другой программой). Закройте его и запустите
// хост снова." followed by the engine's text.
//
// GetRecords("dspQuery", sql, packet) runs the SELECT text in a read-only
// transaction; any other statement, and a text that calls a generator
// (GEN_ID, NEXT VALUE FOR), is refused unrun (QueryGuard.h). Columns carry the names the engine returns (unquoted aliases
// come back upper-cased), values are typed: SMALLINT/INTEGER -> int, BIGINT
// -> qint64, NUMERIC/DECIMAL/FLOAT/DOUBLE -> double, CHAR/VARCHAR/text BLOB
// -> QString, DATE -> QDate, TIME -> QTime, TIMESTAMP -> QDateTime, BOOLEAN
// -> bool, binary BLOB and OCTETS text -> QByteArray, null -> VarNull().
// A CHAR(n) value has exactly n characters (never the byte padding of the
// UTF8 connection). Any other provider name, and every engine error, raise
// platform::Exception (engine errors carry the engine's full text).
//
// Invoke:
//   "GetServerVersion": args[0] receives ServerVersion() (default "3.16.0.0").
//   "GetReportFile":    args[0] the file name, args[1] receives the file's
//                       bytes (QByteArray) from ReportFolder(). A plain file
//                       name only: a name with a path separator, "..", or a
//                       drive colon is rejected with an exception. A file that
//                       does not exist (or no report folder set) leaves
//                       args[1] as VarNull(); a file that exists but cannot
//                       be read raises an exception.
//   Missing by-reference arguments are appended to args. Method and provider
//   names are matched without regard to case. Any other method raises
//   platform::Exception naming it. The methods' own result is Unassigned.

#include "platform/dataset/AppServer.h"
#include "platform/hostserver/FbClient.h"

#include <QString>
#include <QStringList>

namespace platform {

class THostServer : public TInterfacedObject<IAppServer> {
 public:
  explicit THostServer(const QString& database);
  ~THostServer() override;

  const QString& Database() const { return fDatabase; }
  // True when the database text names a Firebird server ("host:path").
  bool IsRemote() const;
  static bool IsServerAddress(const QString& database);

  QString UserName() const { return fLogin.UserName; }
  void SetUserName(const QString& value) { fLogin.UserName = value; }
  QString Password() const { return fLogin.Password; }
  void SetPassword(const QString& value) { fLogin.Password = value; }
  // Seconds to wait for a server to answer a connection (default 15).
  int ConnectTimeout() const { return fLogin.ConnectTimeout; }
  void SetConnectTimeout(int seconds) { fLogin.ConnectTimeout = seconds; }
  QString ServerVersion() const { return fServerVersion; }
  void SetServerVersion(const QString& value) { fServerVersion = value; }
  QString ReportFolder() const { return fReportFolder; }
  void SetReportFolder(const QString& value) { fReportFolder = value; }

  void Open();   // connects (does nothing when connected)
  void Close();  // disconnects (does nothing when not connected)
  bool Connected() const { return fAttachment.Attached(); }

  // Runs one statement of any kind in its own committed transaction (fixtures,
  // set-up of the stand-in host). Not reachable through IAppServer.
  void ExecSQL(const QString& sql);

  // IAppServer
  void GetRecords(const QString& providerName, const QString& commandText, TDataPacket& packet) override;
  QVariant Invoke(const QString& methodName, QVariantList& args) override;

  // Counting: the number of GetRecords calls (also failed ones) and their
  // command texts in order, since construction or the last ResetCounters.
  int fGetRecordsCount = 0;
  QStringList fCommandLog;
  int GetRecordsCount() const { return fGetRecordsCount; }
  const QStringList& CommandLog() const { return fCommandLog; }
  void ResetCounters();

 private:
  void GetReportFile(QVariantList& args) const;

  QString fDatabase;
  fb::TFbLogin fLogin;
  QString fServerVersion = QStringLiteral("3.16.0.0");
  QString fReportFolder;
  fb::TFbAttachment fAttachment;
};

}  // namespace platform
