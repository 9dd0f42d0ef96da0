// The host server's "host/port:path" form against a Firebird server of the
// test's own on 127.0.0.1: the ПУ-2 host texts give over the network exactly
// the rows the embedded engine gives on the same database, and a server that
// is down, refuses the login or never answers ends with a clear error instead
// of a hang.

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "platform/hostserver/HostServer.h"
#include "tests/hostserver/HostQueryTexts.h"
#include "tests/support/FbServerFixture.h"
#include "tests/support/HostDbFixture.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTime>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

using platform::TDataPacket;
using platform::THostServer;
using platform::TIntfPtr;
using testsupport::ErrorOf;
using testsupport::TFbServerFixture;
using testsupport::THostDbFixture;

namespace {

// A value with its type, so that an int and the same number as text differ.
QString Typed(const QVariant& v) {
  if (platform::VarIsNull(v)) return QStringLiteral("null");
  QString text;
  switch (v.metaType().id()) {
    case QMetaType::QDate: text = v.toDate().toString(Qt::ISODate); break;
    case QMetaType::QDateTime: text = v.toDateTime().toString(Qt::ISODateWithMs); break;
    case QMetaType::QTime: text = v.toTime().toString(Qt::ISODateWithMs); break;
    case QMetaType::QByteArray: text = QString::fromLatin1(v.toByteArray().toHex()); break;
    default: text = v.toString();
  }
  return QString::fromLatin1(v.metaType().name()) + QLatin1Char(':') + text;
}

// The columns (name and type) and then the rows, sorted: what the engine
// returned, without the order of rows that no ORDER BY fixes.
QStringList Dump(const TDataPacket& p) {
  QStringList columns, rows;
  for (const auto& f : p.Fields)
    columns << QStringLiteral("%1/%2/%3").arg(f.Name, QString::number(int(f.DataType)), QString::number(f.Size));
  for (const auto& row : p.Rows) {
    QStringList values;
    for (const QVariant& v : row) values << Typed(v);
    rows << values.join(QLatin1Char('|'));
  }
  rows.sort();
  return QStringList{columns.join(QLatin1Char('|'))} + rows;
}

class RemoteHost : public ::testing::Test {
 protected:
  // A host server over the server's copy of the demo database.
  TIntfPtr<THostServer> Remote(const QString& password, int connectTimeout = 5) {
    if (fDatabase.isEmpty()) fDatabase = fServer.CopyIn(THostDbFixture::TemplatePath(true));
    TIntfPtr<THostServer> s(new THostServer(fServer.Address(fDatabase)));
    s->SetPassword(password);
    s->SetConnectTimeout(connectTimeout);
    return s;
  }

  TFbServerFixture fServer;
  QString fDatabase;
};

TEST_F(RemoteHost, Pu2TextsGiveTheEmbeddedEnginesRows) {
  THostDbFixture embedded(true);
  TIntfPtr<THostServer> remote = Remote(fServer.Password());
  ASSERT_TRUE(remote->IsRemote());

  // The attachment really goes over TCP to the loopback address.
  TDataPacket self;
  remote->GetRecords("dspQuery",
                     "SELECT MON$REMOTE_PROTOCOL AS PROTOCOL, MON$REMOTE_ADDRESS AS ADDRESS FROM MON$ATTACHMENTS "
                     "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION",
                     self);
  ASSERT_EQ(self.Rows.size(), 1);
  EXPECT_EQ(platform::VarToStr(self.Rows[0][0]).trimmed(), QStringLiteral("TCPv4"));
  EXPECT_TRUE(platform::VarToStr(self.Rows[0][1]).startsWith(QStringLiteral("127.0.0.1/")));

  int rows = 0;
  for (const hostqueries::TOptions& o : hostqueries::Pu2OptionSets()) {
    for (const auto& t : hostqueries::Pu2Texts()) {
      const QString filled = hostqueries::Fill(t.sql, o);
      for (const QString& sql : {filled, hostqueries::WithDivisions(filled, t)}) {
        TDataPacket there;
        remote->GetRecords("dspQuery", sql, there);
        const QStringList expected = Dump(embedded.Select(sql));
        EXPECT_EQ(Dump(there), expected) << t.name << ": " << sql.toStdString();
        rows += there.Rows.size();
      }
    }
  }
  EXPECT_GT(rows, 50) << "the texts find the demo data's rows";
}

TEST_F(RemoteHost, DownOrRefusingServerGivesAClearError) {
  const struct {
    const char* name;
    std::function<void(TFbServerFixture&)> prepare;
    QString password;
    const char* engineText;
  } cases[] = {
      {"wrong password", [](TFbServerFixture&) {}, QStringLiteral("not-the-password"), "user name and password"},
      {"no password", [](TFbServerFixture&) {}, QString(), "user name and password"},
      {"stopped server", [](TFbServerFixture& s) { s.Stop(); }, fServer.Password(), "network request"},
  };
  for (const auto& c : cases) {
    TIntfPtr<THostServer> s = Remote(c.password);
    c.prepare(fServer);
    TDataPacket p;
    const QString e = ErrorOf([&] { s->GetRecords("dspQuery", "SELECT 1 FROM RDB$DATABASE", p); });
    EXPECT_TRUE(e.startsWith(QStringLiteral("Не удалось подключиться к базе данных хоста \"%1\":\n").arg(s->Database())))
        << c.name << ": " << e.toStdString();
    EXPECT_TRUE(e.contains(QLatin1String(c.engineText))) << c.name << ": " << e.toStdString();
    if (!c.password.isEmpty()) {
      EXPECT_FALSE(e.contains(c.password)) << c.name;
    }
    EXPECT_FALSE(s->Connected()) << c.name;
  }
}

// A server lost after the connection was made: the next query fails with the
// engine's error instead of waiting.
TEST_F(RemoteHost, ServerStoppedWhileConnectedFailsTheNextQuery) {
  TIntfPtr<THostServer> s = Remote(fServer.Password());
  TDataPacket p;
  s->GetRecords("dspQuery", "SELECT 1 AS ONE FROM RDB$DATABASE", p);
  ASSERT_TRUE(s->Connected());
  fServer.Stop();
  const QString e = ErrorOf([&] { s->GetRecords("dspQuery", "SELECT 1 AS ONE FROM RDB$DATABASE", p); });
  EXPECT_TRUE(e.contains(QRegularExpression(QStringLiteral("Error (reading|writing) data (from|to) the connection"))))
      << e.toStdString();
}

// Something that takes the connection on the server's port and never answers
// (a hung server): the attachment gives up after the connect timeout.
TEST_F(RemoteHost, ServerThatNeverAnswersTimesOut) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  socklen_t size = sizeof a;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size), 0);

  TIntfPtr<THostServer> s(
      new THostServer(QStringLiteral("127.0.0.1/%1:/nowhere/host.fdb").arg(ntohs(a.sin_port))));
  s->SetPassword(QStringLiteral("x"));
  s->SetConnectTimeout(2);
  QElapsedTimer timer;
  timer.start();
  const QString e = ErrorOf([&] { s->Open(); });
  const qint64 waited = timer.elapsed();
  ::close(fd);
  EXPECT_TRUE(e.startsWith(QStringLiteral("Не удалось подключиться к базе данных хоста"))) << e.toStdString();
  EXPECT_LT(waited, 30000) << "bounded by the connect timeout, not the client's 180 s";
}

}  // namespace
