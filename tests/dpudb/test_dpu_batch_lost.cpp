// Transactions of the write batch that are lost whole: a COMMIT that fails, a
// transaction SQLite rolls back by itself, whole items' writes that cannot run
// again. Every whole item is written again on its own as far as the database
// takes it; each one that is not is reported once, by its tag, in order.

#include "BatchTestSupport.h"

#include <vector>

using namespace platform;

namespace {

class DpuBatchLostTest : public DpuBatchTest {
 protected:
  void SetUp() override {
    DpuBatchTest::SetUp();
    // Names checked at COMMIT: a person's name must be allowed, which the
    // file only finds out when the transaction ends (a deferred key).
    ASSERT_EQ(Other("CREATE TABLE allowed(name TEXT PRIMARY KEY);"
                    "CREATE TABLE checked(name TEXT REFERENCES allowed(name) DEFERRABLE INITIALLY DEFERRED);"
                    "CREATE TRIGGER check_name AFTER INSERT ON person BEGIN INSERT INTO checked VALUES (NEW.name); END;"),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(fConn.Handle(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr), SQLITE_OK);
    fBatch.SetOnItemLost([this](const TDpuWriteBatch::TLostItem& item) {
      fLost.push_back(item);
      if (OnLost) OnLost(item);
    });
  }

  void Allow(const QString& names) {
    for (const QString& name : names.split(QLatin1Char(' ')))
      ASSERT_EQ(Other(QStringLiteral("INSERT INTO allowed VALUES ('%1')").arg(name).toUtf8().constData()), SQLITE_OK);
  }

  // Items 0, 1, ... each inserting its name, all in the batch's transaction.
  void WriteItems(const QStringList& names, const QStringList& keys = {}) {
    for (int i = 0; i < names.size(); ++i) {
      fBatch.BeginItem(i, keys.value(i));
      Insert(fQuery, names[i]);
      fBatch.EndItem();
    }
  }

  QList<qint64> LostTags() const {
    QList<qint64> tags;
    for (const auto& item : fLost) tags << item.Tag;
    return tags;
  }

  TDpuWriteBatch fBatch{&fConn, 60 * 1000};
  TDpuQuery fQuery{&fConn};
  std::vector<TDpuWriteBatch::TLostItem> fLost;
  std::function<void(const TDpuWriteBatch::TLostItem&)> OnLost;
};

TEST_F(DpuBatchLostTest, AFailedCommitWritesEveryItemAgainOnItsOwnAndReportsTheOnesThatCannotBe) {
  Allow(QStringLiteral("a b d e"));
  WriteItems({"a", "b", "c", "d"});
  const int commits = fBatch.Commits();
  fBatch.Commit();
  EXPECT_FALSE(fConn.InTransaction());
  EXPECT_EQ(Names(), (QStringList{"a", "b", "d"}));
  ASSERT_EQ(LostTags(), QList<qint64>{2});
  EXPECT_TRUE(fLost[0].Message.contains(QStringLiteral("FOREIGN KEY"))) << fLost[0].Message.toStdString();
  EXPECT_EQ(fBatch.Commits() - commits, 3);
  EXPECT_EQ(fBatch.PendingItems(), 0);

  // The batch goes on with a transaction of its own.
  fBatch.BeginItem(4);
  Insert(fQuery, QStringLiteral("e"));
  fBatch.EndItem();
  fBatch.Commit();
  EXPECT_EQ(Names(), (QStringList{"a", "b", "d", "e"}));
  EXPECT_EQ(fLost.size(), 1u) << "nothing is reported twice";
}

TEST_F(DpuBatchLostTest, WithoutAHandlerEveryItemIsTriedAndTheFirstErrorRaised) {
  fBatch.SetOnItemLost({});
  Allow(QStringLiteral("b d"));
  WriteItems({"a", "b", "c", "d"});
  try {
    fBatch.Commit();
    FAIL() << "two items cannot be written";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("FOREIGN KEY"))) << e.Message().toStdString();
  }
  EXPECT_FALSE(fConn.InTransaction());
  EXPECT_EQ(Names(), (QStringList{"b", "d"}));
}

TEST_F(DpuBatchLostTest, AReaderHoldingTheFileAtTheCommit) {
  Allow(QStringLiteral("n0 n1 n2 n3 later"));
  struct Case {
    const char* name;
    bool letGo;     // the reader lets go once the first item is reported (the user closed the program)
    bool stop;      // the handler raises at the first item (the user ends the run)
    QList<qint64> lost;
    QStringList written;
  };
  const Case cases[] = {
      {"the reader lets go", true, false, {0}, {"n1", "n2", "n3"}},
      {"the reader holds on", false, false, {0, 1, 2, 3}, {}},
      {"the handler ends it", true, true, {0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Other("DELETE FROM person; DELETE FROM checked"), SQLITE_OK);
    fLost.clear();
    WriteItems({"n0", "n1", "n2", "n3"});
    // Another program reads the file and keeps its read transaction open.
    ASSERT_EQ(Other("BEGIN; SELECT count(*) FROM person;"), SQLITE_OK);
    bool reading = true;
    OnLost = [&](const TDpuWriteBatch::TLostItem&) {
      if (c.letGo && reading) reading = Other("COMMIT") != SQLITE_OK;
      if (c.stop) throw EAbort();
    };
    if (c.stop)
      EXPECT_THROW(fBatch.Commit(), EAbort);
    else
      fBatch.Commit();
    if (reading) {
      ASSERT_EQ(Other("COMMIT"), SQLITE_OK);
    }
    EXPECT_FALSE(fConn.InTransaction());
    EXPECT_EQ(LostTags(), c.lost);
    for (const auto& item : fLost) EXPECT_TRUE(item.Message.contains(QStringLiteral("is locked")));
    EXPECT_EQ(Names(), c.written);
    // Nothing is left of the lost transaction: the next item is written alone.
    fBatch.BeginItem(9);
    Insert(fQuery, QStringLiteral("later"));
    fBatch.EndItem();
    fBatch.Commit();
    EXPECT_EQ(Names(), c.written + QStringList{"later"});
    EXPECT_EQ(LostTags(), c.lost);
  }
}

TEST_F(DpuBatchLostTest, ATransactionSQLiteGaveUpIsWrittenAgainAndItemsOfALostKeyFallWithIt) {
  // "stop" interrupts the connection while it is written: SQLite rolls the
  // whole transaction back. "refused" fails once the test says so.
  static QString refused;
  refused.clear();
  ASSERT_EQ(sqlite3_create_function(
                fConn.Handle(), "guarded", 1, SQLITE_UTF8, nullptr,
                [](sqlite3_context* ctx, int, sqlite3_value** argv) {
                  const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
                  if (name == QStringLiteral("stop")) sqlite3_interrupt(sqlite3_context_db_handle(ctx));
                  if (name == refused)
                    sqlite3_result_error(ctx, "refused", -1);
                  else
                    sqlite3_result_value(ctx, argv[0]);
                },
                nullptr, nullptr),
            SQLITE_OK);
  Allow(QStringLiteral("a b a2 c d stop"));
  const QString insert = QStringLiteral("INSERT INTO person(name) VALUES(guarded(:name))");
  // Items 0 and 2 share a key: item 2 uses what item 0 wrote.
  const QStringList names = {"a", "b", "a2", "c"};
  const QStringList keys = {"K", "L", "K", ""};
  for (int i = 0; i < names.size(); ++i) {
    fBatch.BeginItem(i, keys[i]);
    fQuery.SetSQL(insert);
    fQuery.SetParam(QStringLiteral("name"), names[i]);
    fQuery.ExecSQL();
    fBatch.EndItem();
  }
  refused = QStringLiteral("a");
  fBatch.BeginItem(4);
  fQuery.SetParam(QStringLiteral("name"), QStringLiteral("stop"));
  EXPECT_THROW(fQuery.ExecSQL(), EDatabaseError);
  ASSERT_FALSE(fConn.InTransaction()) << "SQLite gave the transaction up";
  EXPECT_EQ(fBatch.FailItem(), 2);
  EXPECT_EQ(LostTags(), (QList<qint64>{0, 2}));
  EXPECT_EQ(fLost[1].Message, fLost[0].Message);
  EXPECT_EQ(fLost[0].Message, QStringLiteral("refused"));
  EXPECT_EQ(Names(), (QStringList{"b", "c"}));

  fBatch.BeginItem(5);
  Insert(fQuery, QStringLiteral("d"));
  fBatch.EndItem();
  fBatch.Commit();
  EXPECT_EQ(Names(), (QStringList{"b", "c", "d"}));
  EXPECT_EQ(fLost.size(), 2u);
}

TEST_F(DpuBatchLostTest, WritesThatCannotRunAgainAfterAFailedItemLoseTheTransactionWhichIsWrittenAgain) {
  static bool failing = false;
  failing = false;
  ASSERT_EQ(sqlite3_create_function(
                fConn.Handle(), "checked_b", 1, SQLITE_UTF8, nullptr,
                [](sqlite3_context* ctx, int, sqlite3_value** argv) {
                  const char* name = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
                  if (failing && (qstrcmp(name, "b") == 0 || qstrcmp(name, "x") == 0))
                    sqlite3_result_error(ctx, "checked failed", -1);
                  else
                    sqlite3_result_value(ctx, argv[0]);
                },
                nullptr, nullptr),
            SQLITE_OK);
  Allow(QStringLiteral("a b c"));
  const QString insert = QStringLiteral("INSERT INTO person(name) VALUES(checked_b(:name))");
  for (int i = 0; i < 3; ++i) {
    fBatch.BeginItem(i);
    fQuery.SetSQL(insert);
    fQuery.SetParam(QStringLiteral("name"), QStringList{"a", "b", "c"}[i]);
    fQuery.ExecSQL();
    fBatch.EndItem();
  }
  failing = true;
  fBatch.BeginItem(3);
  fQuery.SetParam(QStringLiteral("name"), QStringLiteral("x"));
  EXPECT_THROW(fQuery.ExecSQL(), EDatabaseError);
  // Running a, b, c again after x fails at b: a and c are written alone.
  EXPECT_EQ(fBatch.FailItem(), 1);
  EXPECT_FALSE(fConn.InTransaction());
  EXPECT_EQ(LostTags(), QList<qint64>{1});
  EXPECT_EQ(Names(), (QStringList{"a", "c"}));
}

}  // namespace
