/*
 * Tests the SQLite wrapper one layer at a time. SqlParamNames scans SQL text for named parameters,
 * and TDpuQuery binds values by name, runs statements and reads rows into fields and a
 * TDataPacket. TDpuConnection opens existing files, holds the busy timeout and runs explicit
 * transactions. The DpuDbTest fixture makes a one-table file through the C API in a temporary
 * folder before opening the connection. Each test therefore starts from an empty person table
 * whose columns cover several declared types.
 */
#include "platform/dpudb/DpuDatabase.h"
#include "platform/dpudb/DpuSqlText.h"

#include "platform/core/Variant.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace platform;

namespace {

// A fresh database file with one small table, made through the C API (the
// connection under test never creates files).
class DpuDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    fPath = fDir.filePath(QStringLiteral("data.db"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(fPath).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    // Each column has a different declared type, and anything has none, so SQLite gives it no
    // affinity and a value stays in the storage class it was bound with.
    const char* ddl =
        "CREATE TABLE person(id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(50), "
        "note TEXT, n INTEGER, x REAL, born DATE, anything);";
    ASSERT_EQ(sqlite3_exec(db, ddl, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    fConn.SetDatabase(fPath);
    fConn.Open();
  }

  // Counts rows through the fixture's connection; the table name is joined into the text, so it
  // must be a plain name.
  qint64 Count(const QString& table = QStringLiteral("person")) {
    TDpuQuery q(&fConn);
    q.SetSQL(QStringLiteral("SELECT count(*) FROM ") + table);
    q.Open();
    return q.Field(0).toLongLong();
  }

  // Takes the connection as an argument so the same insert can run on a second connection, as the
  // lock test needs.
  void Insert(TDpuConnection& conn, const QString& name) {
    TDpuQuery q(&conn);
    q.SetSQL(QStringLiteral("INSERT INTO person(name) VALUES(:name)"));
    q.SetParam(QStringLiteral("name"), name);
    q.ExecSQL();
  }

  QTemporaryDir fDir;
  QString fPath;
  TDpuConnection fConn;
};

}  // namespace

TEST(DpuSqlText, ParamNamesInOrderOfFirstAppearanceOutsideQuotesAndComments) {
  struct Case {
    const char* sql;
    QStringList names;
  } cases[] = {
      {"INSERT INTO t(a, b) VALUES(:a, :B)", {"a", "B"}},
      {"SELECT * FROM t WHERE a = :First AND b = :second OR c = :FIRST", {"First", "second"}},
      {"SELECT ':notme', \"col:x\", [a:b] FROM t WHERE x = :real -- :comment\n AND y = :y2", {"real", "y2"}},
      {"SELECT 1 /* :hidden */ WHERE :p_1 = 'it''s :q'", {"p_1"}},
      {"SELECT CAST(x AS TEXT)::text, a:b FROM t WHERE d = :дата", {"b", "дата"}},
      {"SELECT 1", {}},
  };
  // Names come in order of first appearance, one per name whatever its case, keeping the first
  // spelling (:First stays and :FIRST is dropped). Quoted strings, identifiers in double quotes or
  // brackets, line and block comments and a doubled quote inside a string all hide a colon. :: is
  // not a parameter, while a colon right after a word, as in a:b, still starts one.
  for (const auto& c : cases) EXPECT_EQ(SqlParamNames(QString::fromUtf8(c.sql)), c.names) << c.sql;
}

TEST_F(DpuDbTest, ParametersByNameIgnoreCaseAndRepeatedNameBindsEveryOccurrence) {
  TDpuQuery ins(&fConn);
  ins.SetSQL(QStringLiteral("INSERT INTO person(name, note, n) VALUES(:Name, :name, :N)"));
  // :Name and :name are one parameter listed under its first spelling, so ParamNames has two
  // entries and setting NAME binds both the name and note columns.
  EXPECT_EQ(ins.ParamNames(), (QStringList{"Name", "N"}));
  EXPECT_TRUE(ins.HasParam(QStringLiteral("NAME")));
  ins.SetParam(QStringLiteral("NAME"), QStringLiteral("Петров"));
  ins.SetParam(QStringLiteral("n"), 7);
  ins.ExecSQL();
  EXPECT_EQ(ins.RowsAffected(), 1);
  // The file is new and the table uses AUTOINCREMENT, so the first row's id is 1.
  EXPECT_EQ(ins.LastInsertRowId(), 1);

  TDpuQuery sel(&fConn);
  sel.SetSQL(QStringLiteral("SELECT name, note, n FROM person WHERE n = :n AND name = :NAME"));
  sel.SetParam(QStringLiteral("N"), 7);
  sel.SetParam(QStringLiteral("name"), QStringLiteral("Петров"));
  sel.Open();
  ASSERT_FALSE(sel.Eof());
  // Column lookup by name ignores case as parameter lookup does.
  EXPECT_EQ(sel.FieldByName(QStringLiteral("NOTE")).toString(), QStringLiteral("Петров"));
  EXPECT_EQ(sel.FieldByName(QStringLiteral("Name")).toString(), QStringLiteral("Петров"));

  // Names the text does not hold are errors for both parameters and columns, rather than being
  // ignored.
  EXPECT_THROW(sel.SetParam(QStringLiteral("missing"), 1), EDatabaseError);
  EXPECT_THROW(sel.FieldByName(QStringLiteral("missing")), EDatabaseError);
}

TEST_F(DpuDbTest, ParameterNamesMatchWhateverTheirCaseAndNothingElse) {
  TDpuQuery q(&fConn);
  q.SetSQL(QStringLiteral("SELECT :Name, :дата, :a_b, :x1, :Straße"));
  struct Case {
    QString name;
    int index;
  } cases[] = {
      {"Name", 0},     {"NAME", 0},     {"name", 0},  {"Nam", -1},      {"Names", -1},
      {"ДАТА", 1},     {"Дата", 1},     {"дата", 1},  {"data", -1},     {"A_B", 2},
      {"a\x7f" "b", -1}, {"a_c", -1},    {"X1", 3},    {"STRAßE", 4},    {"STRASSE", -1},
      {"", -1},
  };
  // Matching ignores case letter by letter, Cyrillic included, so STRAßE finds :Straße but STRASSE
  // does not; prefixes, longer names, other characters and the empty name give -1, and HasParam is
  // then false.
  for (const auto& c : cases) {
    EXPECT_EQ(q.ParamIndex(c.name), c.index) << c.name.toStdString();
    EXPECT_EQ(q.HasParam(c.name), c.index >= 0) << c.name.toStdString();
  }
  // Set under any spelling, every value is bound where the text names it.
  for (const auto& c : cases)
    if (c.index >= 0) q.SetParam(c.name, QStringLiteral("v:") + c.name);
  // Each spelling overwrote the one set before it at the same place, so the last one wins: index 0
  // was set as Name, NAME, then name, and reads back v:name.
  q.Open();
  EXPECT_EQ(q.Field(0).toString(), QStringLiteral("v:name"));
  EXPECT_EQ(q.Field(1).toString(), QStringLiteral("v:дата"));
  EXPECT_EQ(q.Field(2).toString(), QStringLiteral("v:A_B"));
  EXPECT_EQ(q.Field(3).toString(), QStringLiteral("v:X1"));
  EXPECT_EQ(q.Field(4).toString(), QStringLiteral("v:STRAßE"));
}

TEST_F(DpuDbTest, ValuesRoundTripWithTheirTypes) {
  const QString quoted = QStringLiteral("O'Brien\"; DROP TABLE person; --");
  const QString cyrillic = QStringLiteral("Ёлкина Юлия Щ. «ё» \\ ДПУ");
  struct Case {
    QVariant in;
    QVariant out;  // as read back
  } cases[] = {
      {VarNull(), VarNull()},
      {QVariant(), VarNull()},  // unassigned binds null as well
      {QVariant(42), QVariant(qlonglong(42))},
      {QVariant(qlonglong(1) << 40), QVariant(qlonglong(1) << 40)},
      {QVariant(true), QVariant(qlonglong(1))},
      {QVariant(2.5), QVariant(2.5)},
      {QVariant(quoted), QVariant(quoted)},
      {QVariant(cyrillic), QVariant(cyrillic)},
      {QVariant(QString()), QVariant(QString())},  // empty text is not null
      {QVariant(QDate(2024, 3, 5)), QVariant(QStringLiteral("2024-03-05"))},
      {QVariant(QStringLiteral("05/03/2024")), QVariant(QStringLiteral("05/03/2024"))},
  };
  TDpuQuery ins(&fConn), sel(&fConn);
  ins.SetSQL(QStringLiteral("INSERT INTO person(anything) VALUES(:v)"));
  sel.SetSQL(QStringLiteral("SELECT anything FROM person WHERE id = :id"));
  for (const auto& c : cases) {
    ins.SetParam(QStringLiteral("v"), c.in);
    ins.ExecSQL();
    // sel keeps one text and only its id changes, so each case reads back the row just written.
    sel.SetParam(QStringLiteral("id"), ins.LastInsertRowId());
    sel.Open();
    const QVariant got = sel.Field(0);
    EXPECT_EQ(VarIsNull(got), VarIsNull(c.out)) << c.in.toString().toStdString();
    if (!VarIsNull(c.out)) {
      // The storage class comes back with the value: an int or a bool is read as qlonglong (true
      // as 1), a date as its ISO text, and an empty string as text, not null.
      EXPECT_EQ(got.metaType(), c.out.metaType()) << c.in.toString().toStdString();
      EXPECT_EQ(got, c.out);
    }
  }
  // One row per case, 11 in all, including the rows that hold null.
  EXPECT_EQ(Count(), qint64(std::size(cases)));
}

TEST_F(DpuDbTest, NewTextStartsWithNullParametersAndClearParamsNullsThem) {
  TDpuQuery q(&fConn);
  const QString text = QStringLiteral("INSERT INTO person(name) VALUES(:name)");
  q.SetSQL(text);
  q.SetParam(QStringLiteral("name"), QStringLiteral("first"));
  q.ExecSQL();
  q.SetSQL(text);  // same text again: the value of the earlier row is gone
  EXPECT_TRUE(VarIsNull(q.Param(QStringLiteral("name"))));
  q.ExecSQL();
  q.SetParam(QStringLiteral("name"), QStringLiteral("third"));
  // ClearParams nulls the value set just before, so the third row is written with null, like the
  // second.
  q.ClearParams();
  q.ExecSQL();

  TDpuQuery sel(&fConn);
  sel.SetSQL(QStringLiteral("SELECT count(*) FROM person WHERE name IS NULL"));
  sel.Open();
  EXPECT_EQ(sel.Field(0).toLongLong(), 2);
}

TEST_F(DpuDbTest, CursorWalksRowsAndPacketTypesFollowDeclaredColumns) {
  for (const char* n : {"a", "b", "c"}) Insert(fConn, QString::fromUtf8(n));
  TDpuQuery q(&fConn);
  q.SetSQL(QStringLiteral("SELECT id, name AS Name, note, n, x, born, count(*) OVER () AS total FROM person ORDER BY id"));
  q.Open();
  QStringList seen;
  for (; !q.Eof(); q.Next()) seen << q.FieldByName(QStringLiteral("name")).toString();
  EXPECT_EQ(seen, (QStringList{"a", "b", "c"}));
  EXPECT_EQ(q.FieldName(1), QStringLiteral("Name"));  // as written in the SELECT

  const TDataPacket p = q.Packet();
  ASSERT_EQ(p.Fields.size(), 7);
  ASSERT_EQ(p.Rows.size(), 3);
  struct Expect {
    TFieldType type;
    int size;
  } expect[] = {{TFieldType::Integer, 0}, {TFieldType::String, 50},  {TFieldType::String, 1024},
                {TFieldType::Integer, 0}, {TFieldType::Float, 0},    {TFieldType::String, 1024},
                {TFieldType::Integer, 0}};
  // Types come from the declared column types: INTEGER is Integer, VARCHAR(50) is a String of size
  // 50, TEXT and DATE are Strings of size 1024, and REAL is Float; the windowed count, which has
  // no declared type, is still expected as Integer.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(p.Fields[i].DataType, expect[i].type) << i;
    if (expect[i].type == TFieldType::String) {
      EXPECT_EQ(p.Fields[i].Size, expect[i].size) << i;
    }
  }
  EXPECT_EQ(p.Rows[2][1], QVariant(QStringLiteral("c")));
  // n was never set, so it reads as null; the window total is 3 on every row.
  EXPECT_TRUE(VarIsNull(p.Rows[0][3]));
  EXPECT_EQ(p.Rows[0][6], QVariant(qlonglong(3)));

  // SQLITE_SEQUENCE is written by AUTOINCREMENT tables; its columns carry no type.
  q.SetSQL(QStringLiteral("SELECT seq FROM SQLITE_SEQUENCE WHERE name = :name"));
  q.SetParam(QStringLiteral("name"), QStringLiteral("person"));
  q.Open();
  EXPECT_EQ(q.Packet().Fields[0].DataType, TFieldType::Integer);
  // After three inserts the counter for person is 3.
  EXPECT_EQ(q.Field(0), QVariant(qlonglong(3)));

  // An empty result is at its end at once, reads null for any field and gives a packet with no
  // rows.
  q.SetSQL(QStringLiteral("SELECT name FROM person WHERE id < 0"));
  q.Open();
  EXPECT_TRUE(q.Eof());
  EXPECT_TRUE(VarIsNull(q.Field(0)));
  EXPECT_TRUE(q.Packet().Rows.isEmpty());
}

TEST_F(DpuDbTest, ErrorsCarrySqliteText) {
  TDpuQuery q(&fConn);
  struct Case {
    const char* sql;
    const char* text;
  } cases[] = {
      {"SELECT * FROM nope", "no such table: nope"},
      {"INSERT INTO person(id) VALUES(1); INSERT INTO person(id) VALUES(2)", "more than one statement"},
      {"  -- nothing\n", "no statement"},
  };
  // Each text fails when run, and SQLite's own message is kept in the error; a text holding two
  // statements, or none, is refused as a whole.
  for (const auto& c : cases) {
    q.SetSQL(QString::fromUtf8(c.sql));
    try {
      q.ExecSQL();
      ADD_FAILURE() << c.sql;
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.text))) << e.Message().toStdString();
    }
  }
  EXPECT_EQ(Count(), 0);  // the two-statement text ran neither

  q.SetSQL(QStringLiteral("INSERT INTO person(id) VALUES(:id)"));
  q.SetParam(QStringLiteral("id"), 5);
  q.ExecSQL();
  // Running the same bound insert again repeats id 5, which the primary key refuses.
  try {
    q.ExecSQL();
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("UNIQUE constraint failed"))) << e.Message().toStdString();
  }
}

TEST(DpuConnection, OpensOnlyAnExistingDatabaseFileAndNeverCreatesOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString missing = dir.filePath(QStringLiteral("data.db"));
  const QString junk = dir.filePath(QStringLiteral("junk.db"));
  {
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database file, just some text that is long enough to matter");
  }
  struct Case {
    QString path;
    QString expectInText;
  } cases[] = {
      {missing, missing},
      {dir.path(), dir.path()},
      {junk, QStringLiteral("not a database")},
      {QString(), QString()},
  };
  // Open must fail on a missing path, a folder, a file that is not a database and an empty path,
  // with the path or SQLite's reason in the error text; after each failure the connection is not
  // connected.
  for (const auto& c : cases) {
    TDpuConnection conn;
    conn.SetDatabase(c.path);
    try {
      conn.Open();
      ADD_FAILURE() << c.path.toStdString();
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.Message().contains(c.expectInText)) << e.Message().toStdString();
    }
    EXPECT_FALSE(conn.Connected());
  }
  // No attempt created anything: the folder still holds only the junk file.
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"junk.db"});

  // A query needs a connection that is both set and open before it can run.
  TDpuQuery q(nullptr);
  q.SetSQL(QStringLiteral("SELECT 1"));
  EXPECT_THROW(q.Open(), EDatabaseError);  // no connection
  TDpuConnection closed;
  q.SetConnection(&closed);
  EXPECT_THROW(q.Open(), EDatabaseError);  // connection not open
}

TEST_F(DpuDbTest, WriteLockOfAnotherConnectionGivesIsLocked) {
  TDpuConnection other;
  other.SetDatabase(fPath);
  other.Open();
  other.StartTransaction();
  Insert(other, QStringLiteral("held"));  // not committed: other keeps the write lock

  // The short busy timeout keeps the wait for the other connection's lock to about 100 ms before
  // the insert gives up.
  fConn.SetBusyTimeoutMs(100);
  EXPECT_EQ(fConn.BusyTimeoutMs(), 100);
  try {
    Insert(fConn, QStringLiteral("blocked"));
    ADD_FAILURE() << "insert under a foreign write lock succeeded";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("is locked"))) << e.Message().toStdString();
  }
  // Starting a transaction also fails while the lock is held, and it leaves no transaction open.
  EXPECT_THROW(fConn.StartTransaction(), EDatabaseError);
  EXPECT_FALSE(fConn.InTransaction());

  other.Rollback();
  Insert(fConn, QStringLiteral("free"));  // the same statement runs once the lock is gone
  EXPECT_EQ(Count(), 1);
}

TEST_F(DpuDbTest, TransactionsAreExplicitAndRollbackLeavesNothing) {
  EXPECT_FALSE(fConn.InTransaction());
  EXPECT_THROW(fConn.Commit(), EDatabaseError);
  EXPECT_NO_THROW(fConn.Rollback());  // nothing to undo

  fConn.StartTransaction();
  EXPECT_TRUE(fConn.InTransaction());
  EXPECT_THROW(fConn.StartTransaction(), EDatabaseError);  // no nesting
  Insert(fConn, QStringLiteral("a"));
  Insert(fConn, QStringLiteral("b"));
  fConn.Rollback();
  EXPECT_FALSE(fConn.InTransaction());
  EXPECT_EQ(Count(), 0);

  fConn.StartTransaction();
  Insert(fConn, QStringLiteral("kept"));
  fConn.Commit();
  EXPECT_EQ(Count(), 1);

  // Without a transaction each statement commits by itself: visible to others.
  Insert(fConn, QStringLiteral("auto"));
  TDpuConnection other;
  other.SetDatabase(fPath);
  other.Open();
  TDpuQuery q(&other);
  q.SetSQL(QStringLiteral("SELECT count(*) FROM person"));
  q.Open();
  // The other connection sees the two committed rows, kept and auto; a and b were rolled back.
  EXPECT_EQ(q.Field(0).toLongLong(), 2);
}

TEST_F(DpuDbTest, QueriesSurviveCloseAndReopenOfTheirConnection) {
  TDpuQuery q(&fConn);
  q.SetSQL(QStringLiteral("INSERT INTO person(name) VALUES(:name)"));
  q.SetParam(QStringLiteral("name"), QStringLiteral("x"));
  q.ExecSQL();
  fConn.Close();
  // While the connection is closed, running the query is an error rather than a reopen.
  EXPECT_THROW(q.ExecSQL(), EDatabaseError);
  fConn.Open();
  q.ExecSQL();  // compiled again on the reopened connection, parameters kept
  EXPECT_EQ(Count(), 2);

  // The connection is made on the heap so it can be deleted while a query still points at it.
  auto* conn = new TDpuConnection;
  conn->SetDatabase(fPath);
  conn->Open();
  TDpuQuery orphan(conn);
  orphan.SetSQL(QStringLiteral("SELECT 1"));
  orphan.Open();
  delete conn;  // the query lets go of its statement and connection
  EXPECT_EQ(orphan.Connection(), nullptr);
  EXPECT_THROW(orphan.Open(), EDatabaseError);
}
