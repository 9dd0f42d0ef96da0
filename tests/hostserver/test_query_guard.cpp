// Generator calls change the host database even in a read-only transaction:
// query texts that hold one are refused before they reach the engine, however
// they are written; generator names inside literals and comments are data.
// A block that returns rows is no query: its body could run any text.

#include "platform/core/Exceptions.h"
#include "platform/hostserver/HostServer.h"
#include "tests/support/HostDbFixture.h"

#include <gtest/gtest.h>

using platform::TDataPacket;
using testsupport::PacketValue;
using testsupport::THostDbFixture;

namespace {

// The id the host's insert trigger draws from its generator for a new row.
qint64 NextTriggerId(THostDbFixture& db) {
  db.Exec("INSERT INTO OK_DIRECTORY (ID_DIRECTORY, SENSE) VALUES (999, 'probe')");
  const TDataPacket p = db.Select("SELECT MAX(ID) AS ID FROM OK_DIRECTORY WHERE ID_DIRECTORY = 999");
  return PacketValue(p, 0, "ID").toLongLong();
}

}  // namespace

TEST(QueryGuard, GeneratorCallsAreRefusedAndTheGeneratorStaysPut) {
  THostDbFixture db(false);
  platform::THostServer& s = db.Server();
  struct Case {
    const char* sql;
    const char* call;  // null: refused as no query
  };
  const Case refused[] = {
      {"SELECT GEN_ID(GEN_HOST_ID, 1000) FROM RDB$DATABASE", "GEN_ID"},
      {"select gen_id(gen_host_id,1) from rdb$database", "GEN_ID"},
      {"SELECT 1 FROM RDB$DATABASE WHERE Gen_Id (GEN_HOST_ID, 1000) > 0", "GEN_ID"},
      {"SELECT 1 FROM RDB$DATABASE WHERE (GEN_ID/* a comment */(GEN_HOST_ID, 1000) > 0)", "GEN_ID"},
      {"SELECT \"GEN_ID\"(GEN_HOST_ID, 1) FROM RDB$DATABASE", "GEN_ID"},
      {"SELECT 'it''s' AS T FROM RDB$DATABASE WHERE 'x' <> '' AND GEN_ID(GEN_HOST_ID, 1) > 0", "GEN_ID"},
      {"SELECT q'{it's}' AS T FROM RDB$DATABASE WHERE GEN_ID(GEN_HOST_ID, 1) > 0", "GEN_ID"},
      {"SELECT 1 FROM RDB$DATABASE -- a remark\nWHERE GEN_ID(GEN_HOST_ID, 1) > 0", "GEN_ID"},
      {"SELECT NEXT VALUE FOR GEN_HOST_ID FROM RDB$DATABASE", "NEXT VALUE FOR"},
      {"SELECT next\n\tvalue   for gen_host_id FROM RDB$DATABASE", "NEXT VALUE FOR"},
      {"SELECT NEXT/**/VALUE-- a remark\nFOR GEN_HOST_ID FROM RDB$DATABASE", "NEXT VALUE FOR"},
      {"WITH T AS (SELECT NEXT VALUE FOR GEN_HOST_ID AS V FROM RDB$DATABASE) SELECT V FROM T", "NEXT VALUE FOR"},
      // Rows from a block whose body runs a text made at run time.
      {"EXECUTE BLOCK RETURNS (X BIGINT) AS BEGIN EXECUTE STATEMENT 'SELECT GEN' || '_ID(GEN_HOST_ID, 1000) "
       "FROM RDB$DATABASE' INTO X; SUSPEND; END",
       nullptr},
      {"/* a remark */ EXECUTE BLOCK RETURNS (X BIGINT) AS BEGIN X = 1; SUSPEND; END", nullptr},
  };
  const qint64 before = NextTriggerId(db);
  for (const Case& c : refused) {
    TDataPacket p;
    try {
      s.GetRecords("dspQuery", QString::fromUtf8(c.sql), p);
      ADD_FAILURE() << "ran: " << c.sql;
    } catch (const platform::Exception& e) {
      const QString refusal = c.call ? QStringLiteral("calls a generator (%1)").arg(c.call)
                                     : QStringLiteral("does not return a result set");
      EXPECT_TRUE(e.Message().contains(refusal)) << e.what();
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.sql))) << e.what();
    }
  }

  // The words as data, in comments or as parts of other names run as usual.
  struct Allowed {
    const char* sql;
    const char* value;  // of the first column
  };
  const Allowed allowed[] = {
      {"SELECT 'GEN_ID(GEN_HOST_ID, 1)' AS T FROM RDB$DATABASE", "GEN_ID(GEN_HOST_ID, 1)"},
      {"SELECT q'{ it's NEXT VALUE FOR GEN_HOST_ID }' AS T FROM RDB$DATABASE", " it's NEXT VALUE FOR GEN_HOST_ID "},
      {"SELECT 'next' || ' value for' AS T FROM RDB$DATABASE", "next value for"},
      {"SELECT 1 AS T FROM RDB$DATABASE -- GEN_ID(GEN_HOST_ID, 1)", "1"},
      {"SELECT 1 AS T FROM RDB$DATABASE /* NEXT VALUE FOR GEN_HOST_ID */", "1"},
      {"SELECT 2 AS GEN_IDS FROM RDB$DATABASE", "2"},
      {"-- a remark\n  with T AS (SELECT 3 AS V FROM RDB$DATABASE) SELECT V FROM T", "3"},
  };
  for (const Allowed& c : allowed) {
    TDataPacket p;
    s.GetRecords("dspQuery", QString::fromUtf8(c.sql), p);
    ASSERT_EQ(p.Rows.size(), 1) << c.sql;
    EXPECT_EQ(p.Rows[0][0].toString(), QString::fromUtf8(c.value)) << c.sql;
  }
  EXPECT_EQ(NextTriggerId(db), before + 1) << "the generator moved";
}
