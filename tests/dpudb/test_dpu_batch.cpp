// The statement cache of a connection and the write batch: compiled
// statements reused by text across queries without carrying values over, and
// many items a transaction with an item undone alone.

#include "BatchTestSupport.h"

#include "platform/core/Variant.h"

#include <QDate>

using namespace platform;

namespace {

TEST_F(DpuBatchTest, TextsSeenBeforeAreNotCompiledAgainByAnyQueryAndKeepNoValues) {
  TDpuQuery a(&fConn), b(&fConn);
  const QString insert = QStringLiteral("INSERT INTO person(name, n) VALUES(:name, :n)");
  const QString count = QStringLiteral("SELECT count(*) FROM person WHERE n IS :n");
  const int before = fConn.Compilations();
  for (int i = 0; i < 50; ++i) {
    a.SetSQL(insert);
    a.SetParam(QStringLiteral("name"), QStringLiteral("p%1").arg(i));
    if (i == 0) a.SetParam(QStringLiteral("n"), 7);  // later rows leave n unset: null
    a.ExecSQL();
    a.SetSQL(count);
    a.SetParam(QStringLiteral("n"), 7);
    a.Open();
    EXPECT_EQ(a.Field(0).toInt(), 1);
    // The other query takes the same texts from the connection.
    b.SetSQL(count);
    b.Open();  // n not set: null
    EXPECT_EQ(b.Field(0).toInt(), i);
    b.SetSQL(insert);
  }
  // Both queries hold the counting text at once: it has two compiled forms.
  EXPECT_EQ(fConn.Compilations() - before, 3);

  // A text in use by one query is compiled apart for another: both run.
  a.SetSQL(count);
  a.Prepare();
  b.SetSQL(count);
  b.SetParam(QStringLiteral("n"), 7);
  b.Open();
  a.Open();
  EXPECT_EQ(b.Field(0).toInt(), 1);
  EXPECT_EQ(a.Field(0).toInt(), 49);

  // A change of the table by another program is seen by a kept statement.
  ASSERT_EQ(Other("ALTER TABLE person ADD COLUMN extra TEXT"), SQLITE_OK);
  ASSERT_EQ(Other("DROP TABLE person; CREATE TABLE person(id INTEGER PRIMARY KEY, name TEXT, n INTEGER)"), SQLITE_OK);
  b.SetSQL(count);
  b.Open();
  EXPECT_EQ(b.Field(0).toInt(), 0);

  // Closing the connection lets every kept statement go.
  fConn.Close();
  fConn.Open();
  const int reopened = fConn.Compilations();
  a.SetSQL(count);
  a.Open();
  EXPECT_EQ(fConn.Compilations() - reopened, 1);
}

TEST_F(DpuBatchTest, TextsBoundKeepTheirValuesAcrossRunsAndQueriesSharingAStatement) {
  TDpuQuery a(&fConn), b(&fConn);
  const QString insert = QStringLiteral("INSERT INTO person(name, n) VALUES(:name, :n)");
  const QString count = QStringLiteral("SELECT count(*) FROM person");
  QStringList expected;
  for (int i = 0; i < 3; ++i) {
    a.SetSQL(insert);
    {
      // The value's own text is gone before the run.
      QString name = QStringLiteral("a%1").arg(i);
      a.SetParam(QStringLiteral("name"), name);
      name.fill(u'#');
    }
    a.SetParam(QStringLiteral("n"), QDate(2024, 1, i + 1));
    a.ExecSQL();
    a.SetParam(QStringLiteral("name"), QStringLiteral("a%1 again").arg(i));
    a.ExecSQL();  // n keeps its value
    a.SetSQL(count);
    a.Open();
    // The other query runs the statement the first one gave back.
    b.SetSQL(insert);
    b.SetParam(QStringLiteral("NAME"), QByteArray("b") + QByteArray::number(i));
    b.ExecSQL();
    b.SetSQL(count);
    expected << QStringLiteral("a%1").arg(i) << QStringLiteral("a%1 again").arg(i) << QStringLiteral("b%1").arg(i);
  }
  EXPECT_EQ(Names(), expected);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(fOther, "SELECT group_concat(typeof(name) || ':' || ifnull(n, '-'), ' ') FROM person",
                               -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
               "text:2024-01-01 text:2024-01-01 blob:- text:2024-01-02 text:2024-01-02 blob:- "
               "text:2024-01-03 text:2024-01-03 blob:-");
  sqlite3_finalize(st);
}

TEST_F(DpuBatchTest, TextsAreBoundAsTheirUtf8FormWhateverWasBoundAtThatPlaceBefore) {
  // One statement, one place: each value follows another of another length
  // or kind, so a buffer kept from the run before must never show through.
  const QList<QVariant> values = {QStringLiteral("0000-000-00-0-00"), QStringLiteral("ab"), QString(""),
                                  QStringLiteral("Отдел кадров"), QStringLiteral("x"), QByteArray("blob"),
                                  QStringLiteral("7"), QString(QChar(0xD800)) + QStringLiteral("z"),
                                  QStringLiteral("ü")};
  TDpuQuery q(&fConn);
  q.SetSQL(QStringLiteral("INSERT INTO person(name) VALUES(:name)"));
  for (const QVariant& v : values) {
    q.SetParam(QStringLiteral("name"), v);
    q.ExecSQL();
  }
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(fOther, "SELECT typeof(name), hex(name) FROM person ORDER BY id", -1, &st, nullptr),
            SQLITE_OK);
  for (const QVariant& v : values) {
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const bool blob = v.metaType().id() == QMetaType::QByteArray;
    const QByteArray bytes = blob ? v.toByteArray() : v.toString().toUtf8();
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), blob ? "blob" : "text");
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))), bytes.toHex().toUpper())
        << v.toString().toStdString();
  }
  sqlite3_finalize(st);
}

TEST_F(DpuBatchTest, ATextChangedAfterItWasGivenRunsAsChangedWithItsOwnParameters) {
  TDpuQuery q(&fConn);
  QString text = QStringLiteral("INSERT INTO person(name) VALUES(:name)");
  q.SetSQL(text);
  q.SetParam(QStringLiteral("name"), QStringLiteral("first"));
  q.ExecSQL();
  // Same length, changed in place: another text with another parameter.
  text.replace(QStringLiteral("(name) VALUES(:name)"), QStringLiteral("(n) VALUES(:n)     "));
  q.SetSQL(text);
  EXPECT_EQ(q.ParamNames(), QStringList{QStringLiteral("n")});
  EXPECT_EQ(q.ParamIndex(QStringLiteral("name")), -1);
  EXPECT_THROW(q.SetParam(QStringLiteral("name"), 1), EDatabaseError);
  q.SetParam(QStringLiteral("N"), 5);
  q.ExecSQL();
  q.SetSQL(QStringLiteral("INSERT INTO person(name) VALUES(:name)"));  // the first text again
  EXPECT_EQ(q.ParamIndex(QStringLiteral("Name")), 0);
  q.SetParam(QStringLiteral("name"), QStringLiteral("third"));
  q.ExecSQL();
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("first"), QString(), QStringLiteral("third")}));
  EXPECT_EQ(Other("DELETE FROM person WHERE n = 5 AND name IS NULL"), SQLITE_OK);
  EXPECT_EQ(sqlite3_changes(fOther), 1);
}

TEST_F(DpuBatchTest, KeptStatementsAreBoundedAndOneInUseIsNeverLetGo) {
  TDpuQuery holder(&fConn), other(&fConn);
  holder.SetSQL(QStringLiteral("INSERT INTO person(name, n) VALUES(:name, :n)"));
  holder.Prepare();  // in use from here on, the oldest of all
  const auto text = [](int i) { return QStringLiteral("SELECT count(*) + %1 FROM person").arg(i); };
  for (int i = 0; i < 200; ++i) {
    other.SetSQL(text(i));
    other.Open();
  }
  other.SetSQL(QStringLiteral("SELECT 1"));  // gives the last one back
  const int before = fConn.Compilations();
  // The most recently used texts are still kept ...
  for (int i = 199; i >= 150; --i) {
    other.SetSQL(text(i));
    other.Open();
    EXPECT_EQ(other.Field(0).toInt(), i);
  }
  EXPECT_EQ(fConn.Compilations(), before);
  // ... the oldest went.
  other.SetSQL(text(0));
  other.Open();
  EXPECT_EQ(fConn.Compilations(), before + 1);
  // The statement held all along still runs.
  holder.SetParam(QStringLiteral("name"), QStringLiteral("kept"));
  holder.ExecSQL();
  EXPECT_EQ(Names(), QStringList{QStringLiteral("kept")});
}

TEST_F(DpuBatchTest, AFailedItemIsUndoneAloneAndTheOthersAreCommittedTogether) {
  TDpuWriteBatch batch(&fConn, 60 * 1000);
  TDpuQuery q(&fConn);
  const QStringList items = {"a", "b", "a", "c"};  // the second "a" breaks UNIQUE
  QStringList failed;
  for (int i = 0; i < items.size(); ++i) {
    batch.BeginItem();
    try {
      Insert(q, items[i] + QStringLiteral("-first"));  // written, then undone with its item
      Insert(q, items[i]);
      batch.EndItem();
    } catch (const EDatabaseError&) {
      EXPECT_EQ(batch.FailItem(), 0);
      failed << items[i];
    }
    batch.CommitIfDue();
  }
  EXPECT_EQ(failed, QStringList{"a"});
  EXPECT_TRUE(fConn.InTransaction()) << "the interval has not passed";
  EXPECT_EQ(Names(), QStringList()) << "nothing is seen before the commit";
  batch.Commit();
  EXPECT_FALSE(fConn.InTransaction());
  EXPECT_EQ(Names(), (QStringList{"a-first", "a", "b-first", "b", "c-first", "c"}));
  EXPECT_EQ(batch.Commits(), 1);
}

// Every row of the table with its id and the storage class of each value.
QStringList Dump(sqlite3* db) {
  QStringList rows;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id || ' ' || quote(name) || ':' || typeof(name) || ' ' || quote(n) || ':' || typeof(n) "
                     "FROM person ORDER BY id",
                     -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return rows;
}

// Item i of a mixed run: two queries, texts switched, values of every kind,
// a value kept from one run to the next and one changed between runs.
void WriteItem(TDpuQuery& a, TDpuQuery& b, int i, bool breakIt) {
  const QString both = QStringLiteral("INSERT INTO person(name, n) VALUES(:name, :n)");
  a.SetSQL(both);
  a.SetParam(QStringLiteral("name"), QStringLiteral("item %1").arg(i));
  a.SetParam(QStringLiteral("n"), i % 3 == 0 ? QVariant(QDate(2024, 1, i + 1)) : QVariant(i * 10));
  a.ExecSQL();
  a.SetParam(QStringLiteral("name"), QByteArray("blob ") + QByteArray::number(i));  // n kept
  a.ExecSQL();
  b.SetSQL(QStringLiteral("INSERT INTO person(name) VALUES(:name)"));
  b.SetParam(QStringLiteral("name"), i % 2 ? VarNull() : QVariant(2.5 * i));
  b.ExecSQL();
  a.SetSQL(QStringLiteral("UPDATE person SET n = n + 1 WHERE name = :name"));
  a.SetParam(QStringLiteral("name"), QStringLiteral("item %1").arg(i));
  a.ExecSQL();
  // A name taken before breaks UNIQUE after the item wrote its rows.
  if (breakIt) {
    b.SetSQL(both);
    b.SetParam(QStringLiteral("name"), QStringLiteral("item 0"));
    b.ExecSQL();
  }
}

TEST_F(DpuBatchTest, AFailedItemLeavesTheRowsAndIdsOfARunWithoutIt) {
  // The run with items 2 and 4 failing, against the same items written in a
  // file of their own without those two.
  const QString plainPath = fDir.filePath(QStringLiteral("plain.db"));
  sqlite3* plainDb = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(plainPath).constData(), &plainDb,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(plainDb,
                         "CREATE TABLE person(id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(50) UNIQUE, n INTEGER)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  TDpuConnection plain;
  plain.SetDatabase(plainPath);
  plain.Open();
  {
    TDpuQuery a(&plain), b(&plain);
    for (int i = 0; i < 7; ++i)
      if (i != 2 && i != 4) WriteItem(a, b, i, false);
  }
  plain.Close();

  TDpuWriteBatch batch(&fConn, 60 * 1000);
  TDpuQuery a(&fConn), b(&fConn);
  for (int i = 0; i < 7; ++i) {
    batch.BeginItem();
    try {
      WriteItem(a, b, i, i == 2 || i == 4);
      batch.EndItem();
    } catch (const EDatabaseError&) {
      EXPECT_EQ(batch.FailItem(), 0);
      EXPECT_TRUE(fConn.InTransaction()) << "the whole items stay in the open transaction";
    }
    batch.CommitIfDue();
  }
  // The query that held a text while the others' writes ran again goes on.
  a.SetSQL(QStringLiteral("INSERT INTO person(name, n) VALUES(:name, :n)"));
  a.SetParam(QStringLiteral("name"), QStringLiteral("after"));
  a.ExecSQL();
  batch.Commit();
  EXPECT_EQ(batch.Commits(), 1);

  QStringList expected = Dump(plainDb);
  sqlite3_close(plainDb);
  const QStringList rows = Dump(fOther);
  ASSERT_EQ(rows.size(), expected.size() + 1);
  EXPECT_EQ(rows.mid(0, expected.size()), expected);
  EXPECT_TRUE(rows.last().contains(QStringLiteral("'after'"))) << rows.last().toStdString();
}

TEST_F(DpuBatchTest, ALongTransactionIsCommittedOnceItHoldsEnoughWrites) {
  TDpuWriteBatch batch(&fConn, 60 * 60 * 1000);
  TDpuQuery q(&fConn);
  int items = 0;
  while (batch.Commits() == 0 && items <= TDpuWriteBatch::kMaxLoggedWrites) {
    batch.BeginItem();
    Insert(q, QString::number(items++));
    batch.EndItem();
    batch.CommitIfDue();
  }
  EXPECT_EQ(items, TDpuWriteBatch::kMaxLoggedWrites);
  EXPECT_FALSE(fConn.InTransaction());
}

TEST_F(DpuBatchTest, CommitIntervalEndsTransactionsAndEachStartsWithItsHook) {
  TDpuWriteBatch batch(&fConn, 0);
  int starts = 0;
  batch.SetOnTransactionStart([&] { ++starts; });
  TDpuQuery q(&fConn);
  for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")}) {
    batch.BeginItem();
    Insert(q, name);
    batch.EndItem();
    batch.CommitIfDue();
    EXPECT_FALSE(fConn.InTransaction());
    // Between two transactions another program writes.
    EXPECT_EQ(Other("INSERT INTO person(name) VALUES('other-' || (SELECT count(*) FROM person))"), SQLITE_OK);
  }
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(Names(), (QStringList{"a", "other-1", "b", "other-3"}));
}

TEST_F(DpuBatchTest, ALockedFileOrAFailingStartHookLeavesNothingOpen) {
  TDpuWriteBatch batch(&fConn);
  ASSERT_EQ(Other("BEGIN IMMEDIATE"), SQLITE_OK);
  try {
    batch.BeginItem();
    FAIL() << "the write lock of another program";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("is locked"))) << e.Message().toStdString();
  }
  EXPECT_FALSE(batch.ItemOpen());
  EXPECT_FALSE(fConn.InTransaction());
  ASSERT_EQ(Other("ROLLBACK"), SQLITE_OK);

  batch.SetOnTransactionStart([] { throw EDatabaseError(QStringLiteral("hook failed")); });
  EXPECT_THROW(batch.BeginItem(), EDatabaseError);
  EXPECT_FALSE(batch.ItemOpen());
  EXPECT_FALSE(fConn.InTransaction());
}

}  // namespace
