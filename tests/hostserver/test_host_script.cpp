// Splitting of the host database scripts into statements.

#include "host/data/HostDatabaseScript.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

using hostdata::SplitSqlScript;

// The input mixes a line comment, a block comment, a doubled quote, a quoted identifier, a COMMIT
// and two SET TERM lines, so one case pins which pieces come back as statements.
TEST(HostScript, SplitsOnTerminatorOutsideQuotesAndComments) {
  const QStringList s = SplitSqlScript(QStringLiteral(
      "-- heading; not a statement\n"
      "CREATE TABLE T (A VARCHAR(10)); /* a; comment */\n"
      "INSERT INTO T VALUES ('a;b''c');\n"
      "INSERT INTO \"T\" VALUES ('--not a comment');\n"
      "COMMIT;\n"
      "SET TERM ^ ;\n"
      "CREATE FUNCTION F(X INTEGER) RETURNS INTEGER AS\n"
      "BEGIN\n  X = X + 1;\n  RETURN X;\nEND^\n"
      "SET TERM ; ^\n"
      "SELECT 1 FROM RDB$DATABASE"));
  // Five pieces result: the heading comment, COMMIT and both SET TERM lines give none, and the
  // final SELECT counts although no terminator follows it; the joined list shows the actual split
  // on failure.
  ASSERT_EQ(s.size(), 5) << s.join(QStringLiteral("\n|\n")).toStdString();
  EXPECT_EQ(s[0], QStringLiteral("CREATE TABLE T (A VARCHAR(10))"));
  EXPECT_EQ(s[1], QStringLiteral("INSERT INTO T VALUES ('a;b''c')"));
  EXPECT_EQ(s[2], QStringLiteral("INSERT INTO \"T\" VALUES ('--not a comment')"));
  EXPECT_TRUE(s[3].startsWith(QStringLiteral("CREATE FUNCTION F")));
  // While ^ is the terminator, the semicolons inside the function body stay within the one
  // statement.
  EXPECT_TRUE(s[3].contains(QStringLiteral("X = X + 1;\n  RETURN X;")));
  EXPECT_TRUE(s[3].endsWith(QStringLiteral("END")));
  EXPECT_EQ(s[4], QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
}

TEST(HostScript, UnterminatedQuoteOrCommentIsAnError) {
  // The quote opened before abc is never closed, so the semicolon inside it ends nothing and
  // splitting throws.
  EXPECT_THROW(SplitSqlScript(QStringLiteral("INSERT INTO T VALUES ('abc);")), platform::Exception);
  EXPECT_THROW(SplitSqlScript(QStringLiteral("SELECT 1 /* open")), platform::Exception);
}
