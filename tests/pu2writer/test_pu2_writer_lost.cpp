// Persons whose transaction is lost whole: a COMMIT that fails (a key the file
// checks only at COMMIT, a reader holding the file), or a transaction SQLite
// rolls back by itself. Only the persons that still cannot be written are
// missing, each is put to the user by name, and the count of persons left out
// is the number of persons missing from data.db.

#include "WriterTestSupport.h"
#include "tests/support/SqliteInterrupt.h"

#include <gtest/gtest.h>

#include <functional>

using namespace writertest;

namespace {

// The walk of the run: every person, then the batch's interval check; the
// last commit at the end.
void Walk(TWriterRun& run, const std::function<void()>& beforeLastCommit = {}) {
  TPU2Section2RecordGenerator* g = run.Generator();
  g->Prepare();
  for (g->Main()->First(); !g->Main()->Eof(); g->Main()->Next()) {
    g->WriteRecord(g->Main());
    g->Batch()->CommitIfDue();
  }
  if (beforeLastCommit) beforeLastCommit();
  g->Batch()->Commit();
}

// The personal numbers named by the questions.
QStringList AskedAbout(const QStringList& questions) {
  QStringList numbers;
  for (const QString& q : questions) numbers << q.section(QLatin1Char('\n'), 1, 1).remove(QStringLiteral("Личный номер - "));
  return numbers;
}

// A person's second_pu row must name an allowed personal number; the file
// checks that only when the transaction commits.
void CheckNumbersAtCommit(TWriterDb& db, const QString& allowed) {
  db.Exec(QStringLiteral("CREATE TABLE allowed(number TEXT PRIMARY KEY);"
                         "CREATE TABLE checked(number TEXT REFERENCES allowed(number) DEFERRABLE INITIALLY DEFERRED);"
                         "CREATE TRIGGER check_number AFTER INSERT ON second_pu "
                         "BEGIN INSERT INTO checked VALUES (NEW.insurance_number); END;"));
  for (const QString& n : allowed.split(QLatin1Char(' ')))
    db.Exec(QStringLiteral("INSERT INTO allowed VALUES ('%1')").arg(n));
  ASSERT_EQ(sqlite3_exec(db.Connection()->Handle(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr), SQLITE_OK);
}

TEST(PU2WriterLostTest, AFailedLastCommitCostsOnlyThePersonThatCannotBeWritten) {
  struct Case {
    const char* name;
    bool goOn;
    QStringList written;
  };
  const Case cases[] = {
      {"Да: the persons after it are written", true, {"2|P1", "3|P2", "5|P4"}},
      {"Нет: the run ends at it", false, {"2|P1", "3|P2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWriterDb db;
    CheckNumbersAtCommit(db, QStringLiteral("P1 P2 P4"));
    TWriterRun run(db);
    run.Generator()->Batch()->SetCommitIntervalMs(60 * 1000);  // all four in the last transaction
    run.LoadNumberedPersons(4);
    run.App().QueueAnswer(c.goOn);
    if (c.goOn)
      Walk(run);
    else
      EXPECT_THROW(Walk(run), platform::EAbort);
    ASSERT_EQ(run.App().Questions().size(), 1);
    const QString question = run.App().Questions()[0];
    EXPECT_TRUE(question.startsWith("Ошибка при обработке данных сотрудника:\nЛичный номер - P3\n"
                                    "ФАМИЛИЯ3 ИМЯ ОТЧЕСТВО\nОшибка: FOREIGN KEY constraint failed"))
        << question.toStdString();
    // The ids are those the persons had in the lost transaction.
    EXPECT_EQ(db.Rows("SELECT id, insurance_number FROM second_pu ORDER BY id"), c.written);
    EXPECT_EQ(db.Count("second_pu_hire_dismiss"), c.written.size());
    EXPECT_EQ(db.Count("second_pu_r2_position"), c.written.size());
    EXPECT_EQ(db.Rows("SELECT count(*) FROM second_pu_r2 r LEFT JOIN second_pu sp ON sp.id = r.second_pu_id "
                      "WHERE sp.id IS NULL"),
              QStringList{"0"});
    EXPECT_EQ(run.Generator()->SkippedCount(), 1);
    EXPECT_FALSE(db.Connection()->InTransaction());
  }
}

TEST(PU2WriterLostTest, AReaderAtTheLastCommitIsTheTransactionsErrorNotTheLastPersons) {
  TWriterDb db;
  TWriterRun run(db);
  run.Generator()->Batch()->SetCommitIntervalMs(60 * 1000);
  run.LoadNumberedPersons(4);
  // The user closes the DPU program before answering.
  platform::TScriptedApplicationObject& app = run.App();
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(db.Connection()->Database().toUtf8().constData(), &reader), SQLITE_OK);
  app.WhileAsked = [&] { sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr); };
  app.QueueAnswer(true);
  // The DPU program reads the file just when the run commits.
  Walk(run, [&] { ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM second_pu;", nullptr, nullptr, nullptr), SQLITE_OK); });
  sqlite3_close(reader);
  // The first person written again met the reader and was asked about; the
  // others went in once it had let go.
  ASSERT_EQ(app.Questions().size(), 1);
  EXPECT_EQ(AskedAbout(app.Questions()), QStringList{"P1"});
  EXPECT_TRUE(app.Questions()[0].contains("is locked"));
  EXPECT_EQ(db.Rows("SELECT insurance_number FROM second_pu ORDER BY id"), (QStringList{"P2", "P3", "P4"}));
  EXPECT_EQ(run.Generator()->SkippedCount(), 1);
}

TEST(PU2WriterLostTest, PersonsATransactionSQLiteGaveUpTookWithItAreWrittenAgain) {
  TWriterDb db;
  // P3's second_pu row interrupts the connection: SQLite rolls back the
  // transaction that holds P1 and P2.
  ASSERT_EQ(testsupport::AddInterruptHere(db.Connection()->Handle()), SQLITE_OK);
  db.Exec(QStringLiteral("CREATE TRIGGER stop_p3 BEFORE INSERT ON second_pu WHEN NEW.insurance_number = 'P3' "
                         "BEGIN %1; END;")
              .arg(QString::fromUtf8(testsupport::kInterruptingStatement)));
  TWriterRun run(db);
  run.Generator()->Batch()->SetCommitIntervalMs(60 * 1000);
  run.LoadNumberedPersons(4);
  run.App().SetDefaultAnswer(true);
  Walk(run);
  EXPECT_EQ(AskedAbout(run.App().Questions()), QStringList{"P3"});
  EXPECT_TRUE(run.App().Questions().value(0).contains("interrupted")) << run.App().Texts().join('|').toStdString();
  EXPECT_EQ(db.Rows("SELECT id, insurance_number FROM second_pu ORDER BY id"), (QStringList{"2|P1", "3|P2", "5|P4"}));
  EXPECT_EQ(db.Count("second_pu_r2_position"), 3);
  EXPECT_EQ(run.Generator()->SkippedCount(), 1);
}

TEST(PU2WriterLostTest, APersonWithTwoCardsLeftOutIsCountedOnce) {
  TWriterDb db;
  db.Exec("CREATE TRIGGER refuse BEFORE INSERT ON second_pu WHEN NEW.insurance_number IN ('P2', 'P3') "
          "BEGIN SELECT RAISE(ABORT, 'отклонено'); END;");
  TWriterRun run(db);
  TPositionRow row{"P1"};
  row.Hire = "01/04/2021";
  // P2 stands twice in the person list: two cards with two surnames.
  run.Load({{"P1"}, {"P2", "ПЕРВАЯ"}, {"P2", "ВТОРАЯ"}, {"P3"}}, {}, {row, {"P2", 2, 10, 20, "02/04/2021"},
                                                                     {"P3", 3, 10, 20, "03/04/2021"}},
           {});
  run.App().SetDefaultAnswer(true);
  Walk(run);
  EXPECT_EQ(AskedAbout(run.App().Questions()), (QStringList{"P2", "P2", "P3"}));
  EXPECT_EQ(run.Generator()->SkippedCount(), 2);
  EXPECT_EQ(db.Rows("SELECT insurance_number FROM second_pu ORDER BY id"), QStringList{"P1"});
}

// No row of the person may stay that points at a row that is not there.
QStringList Orphans(TWriterDb& db) {
  return db.Rows(
      "SELECT 'r2 ' || id FROM second_pu_r2 WHERE second_pu_id NOT IN (SELECT id FROM second_pu) "
      "UNION ALL SELECT 'hire_dismiss ' || id FROM second_pu_hire_dismiss "
      "WHERE second_pu_id NOT IN (SELECT id FROM second_pu) "
      "UNION ALL SELECT 'position ' || id FROM second_pu_r2_position WHERE second_pu_r2_id NOT IN (SELECT id FROM second_pu_r2)");
}

// Two cards of one person whose personal numbers are one after the clean-up
// share the person's second_pu row: when the transaction that holds both is
// lost and the first card cannot be written again, the second goes with it.
TEST(PU2WriterLostTest, CardsSharingAPersonsRowFallTogetherWhenTheirTransactionIsLost) {
  struct Case {
    const char* name;
    QString first, second;  // the cards' personal numbers as typed
    QString number;         // and as the look-up finds them
  };
  const Case cases[] = {
      {"a look-alike letter: Latin A, then Cyrillic А", "0000001A", QStringLiteral("0000001А"), "0000001A"},
      {"two cards with an empty number", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWriterDb db;
    CheckNumbersAtCommit(db, QStringLiteral("P1 P4"));
    TWriterRun run(db);
    run.Generator()->Batch()->SetCommitIntervalMs(60 * 1000);  // all in the last transaction
    QVector<TPerson> persons = {{"P1", "ФАМИЛИЯ1"},
                                {c.first, "ПЕРВАЯ", "ИМЯ", "ОТЧЕСТВО", c.number},
                                {c.second, "ВТОРАЯ", "ИМЯ", "ОТЧЕСТВО", c.number},
                                {"P4", "ФАМИЛИЯ4"}};
    QVector<TPositionRow> positions;
    for (int i = 0; i < persons.size(); ++i) {
      TPositionRow r{persons[i].Id, i + 1};
      r.Hire = QStringLiteral("0%1/04/2021").arg(i + 1);
      positions.push_back(r);
    }
    run.Load(persons, {{"P1", 1, "01/04/2021"}, {c.second, 3, "03/04/2021"}}, positions, {});
    run.App().SetDefaultAnswer(true);
    Walk(run);
    // Each card is named; the second with the error that cost the first.
    const QStringList questions = run.App().Questions();
    ASSERT_EQ(AskedAbout(questions), (QStringList{c.first, c.second}));
    EXPECT_TRUE(questions[0].contains("ПЕРВАЯ") && questions[1].contains("ВТОРАЯ"));
    EXPECT_TRUE(questions[1].contains("FOREIGN KEY constraint failed")) << questions[1].toStdString();
    EXPECT_EQ(db.Rows("SELECT insurance_number FROM second_pu ORDER BY id"), (QStringList{"P1", "P4"}));
    EXPECT_EQ(db.Rows("SELECT count(*) FROM second_pu_r2"), QStringList{"2"});
    EXPECT_EQ(Orphans(db), QStringList());
    EXPECT_EQ(run.Generator()->SkippedCount(), 1);
  }
}

// A card that fails on its own leaves the person's other card written, and
// the person is counted as not exported all the same.
TEST(PU2WriterLostTest, APersonIsCountedWhenOneOfItsCardsIsLeftOut) {
  struct Case {
    const char* name;
    const char* stop;  // what the person's second second_pu_r2 row runs into
    const char* error;
  };
  const Case cases[] = {
      {"SQLite gives the transaction up", testsupport::kInterruptingStatement, "interrupted"},
      {"the database refuses the card", "SELECT RAISE(ABORT, 'отклонено')", "отклонено"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWriterDb db;
    ASSERT_EQ(testsupport::AddInterruptHere(db.Connection()->Handle()), SQLITE_OK);
    // Both cards of P1 select the person's rows by its number: the second
    // card writes them again, and its second_pu_r2 row is the person's second.
    db.Exec(QStringLiteral("CREATE TRIGGER stop_second_card BEFORE INSERT ON second_pu_r2 "
                           "WHEN EXISTS (SELECT 1 FROM second_pu_r2 WHERE second_pu_id = NEW.second_pu_id) "
                           "BEGIN %1; END;")
                .arg(QString::fromUtf8(c.stop)));
    TWriterRun run(db);
    run.Generator()->Batch()->SetCommitIntervalMs(60 * 1000);
    TPositionRow first{"P1", 1}, other{"P2", 3};
    first.Hire = "01/04/2021";
    other.Hire = "03/04/2021";
    run.Load({{"P1", "ПЕРВАЯ"}, {"P1", "ВТОРАЯ"}, {"P2"}}, {}, {first, other}, {});
    run.App().SetDefaultAnswer(true);
    Walk(run);
    const QStringList questions = run.App().Questions();
    ASSERT_EQ(AskedAbout(questions), QStringList{"P1"});
    EXPECT_TRUE(questions[0].contains("ВТОРАЯ") && questions[0].contains(c.error)) << questions[0].toStdString();
    EXPECT_EQ(db.Rows("SELECT sp.insurance_number, count(r.id) FROM second_pu sp JOIN second_pu_r2 r "
                      "ON r.second_pu_id = sp.id GROUP BY sp.id ORDER BY sp.id"),
              (QStringList{"P1|1", "P2|1"}));
    EXPECT_EQ(Orphans(db), QStringList());
    EXPECT_EQ(run.Generator()->SkippedCount(), 1);
  }
}

}  // namespace
