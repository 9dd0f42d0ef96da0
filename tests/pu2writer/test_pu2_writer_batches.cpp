// Persons written in batches: a person's error undoes that person alone, the
// continue question never stands while the run holds the write lock, rows of
// another program between two batches take no id of ours, and a person with
// nothing to write never waits for the lock.

#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace writertest;

namespace {

// The walk of the run: every person, then the batch's interval check.
void Walk(TWriterRun& run, const std::function<void(int)>& between = {}) {
  TPU2Section2RecordGenerator* g = run.Generator();
  g->Prepare();
  int n = 0;
  for (g->Main()->First(); !g->Main()->Eof(); g->Main()->Next()) {
    g->WriteRecord(g->Main());
    g->Batch()->CommitIfDue();
    if (between) between(++n);
  }
  g->Batch()->Commit();
}

void RefuseRowsOf(TWriterDb& db, const QString& person) {
  db.Exec(QStringLiteral(
              "CREATE TRIGGER refuse BEFORE INSERT ON second_pu_r2_position "
              "WHEN (SELECT sp.insurance_number FROM second_pu_r2 r JOIN second_pu sp ON sp.id = r.second_pu_id "
              "      WHERE r.id = NEW.second_pu_r2_id) = '%1' "
              "BEGIN SELECT RAISE(ABORT, 'позиция отклонена'); END;")
              .arg(person));
}

TEST(PU2WriterBatchTest, AnErrorUndoesThatPersonAloneWhereverItStands) {
  for (int failing = 1; failing <= 3; ++failing) {
    SCOPED_TRACE(failing);
    TWriterDb db;
    const QString bad = QStringLiteral("P%1").arg(failing);
    RefuseRowsOf(db, bad);
    TWriterRun run(db);
    run.Generator()->Batch()->SetCommitIntervalMs(60 * 1000);  // all three in one transaction
    run.LoadNumberedPersons(3);
    run.App().QueueAnswer(true);
    Walk(run);
    ASSERT_EQ(run.App().Questions().size(), 1);
    EXPECT_TRUE(run.App().Questions()[0].contains(QStringLiteral("Личный номер - ") + bad));
    QStringList written;
    for (int i = 1; i <= 3; ++i)
      if (i != failing) written << QStringLiteral("P%1").arg(i);
    EXPECT_EQ(db.Rows("SELECT insurance_number FROM second_pu ORDER BY id"), written);
    // Every row of the two others is there, none of the failing person's.
    EXPECT_EQ(db.Count("second_pu_hire_dismiss"), 2);
    EXPECT_EQ(db.Count("second_pu_r2"), 2);
    EXPECT_EQ(db.Count("second_pu_r2_position"), 2);
    EXPECT_EQ(db.Rows("SELECT count(*) FROM second_pu_r2 r LEFT JOIN second_pu sp ON sp.id = r.second_pu_id "
                      "WHERE sp.id IS NULL"),
              QStringList{"0"});
    EXPECT_EQ(run.Generator()->SkippedCount(), 1);
    EXPECT_FALSE(db.Connection()->InTransaction());
  }
}

TEST(PU2WriterBatchTest, WhileTheQuestionStandsAnotherProgramCanWriteAndSeesTheEarlierPersons) {
  TWriterDb db;
  RefuseRowsOf(db, QStringLiteral("P2"));
  TWriterRun run(db);
  run.Generator()->Batch()->SetCommitIntervalMs(60 * 1000);
  run.LoadNumberedPersons(3);
  platform::TScriptedApplicationObject& app = run.App();
  QStringList seen;
  int written = -1;
  app.WhileAsked = [&] {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.Connection()->Database().toUtf8().constData(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 0);  // no waiting: the lock must be free now
    written = sqlite3_exec(other,
                           "BEGIN IMMEDIATE; INSERT INTO package(type, alias) VALUES ('x', 'during the question'); "
                           "COMMIT;",
                           nullptr, nullptr, nullptr);
    sqlite3_close(other);
    seen = db.Rows("SELECT insurance_number FROM second_pu ORDER BY id");
  };
  app.QueueAnswer(true);
  Walk(run);
  EXPECT_EQ(written, SQLITE_OK);
  EXPECT_EQ(seen, QStringList{"P1"});
  EXPECT_EQ(db.Rows("SELECT insurance_number FROM second_pu ORDER BY id"), (QStringList{"P1", "P3"}));
  EXPECT_EQ(db.Count("package"), 3);
}

TEST(PU2WriterBatchTest, RowsOfAnotherProgramBetweenBatchesTakeNoIdOfOurs) {
  TWriterDb db;
  TWriterRun run(db);
  run.Generator()->Batch()->SetCommitIntervalMs(0);  // a transaction per person
  run.LoadNumberedPersons(3);
  Walk(run, [&](int person) {
    if (person != 1) return;
    // The DPU program adds a person of its own, with a hire and a group row.
    db.Exec("INSERT INTO second_pu(package_id, insurance_number) VALUES (1, 'X1');"
            "INSERT INTO second_pu_hire_dismiss(second_pu_id) VALUES (last_insert_rowid());"
            "INSERT INTO second_pu_r2(second_pu_id) VALUES ((SELECT max(id) FROM second_pu));");
  });
  EXPECT_TRUE(run.App().Messages().isEmpty()) << run.App().Texts().join('|').toStdString();
  // P1 took the first ids; the program's rows the next ones; P2 and P3 follow.
  EXPECT_EQ(db.Rows("SELECT id, insurance_number FROM second_pu ORDER BY id"),
            (QStringList{"2|P1", "3|X1", "4|P2", "5|P3"}));
  EXPECT_EQ(db.Rows("SELECT id, second_pu_id FROM second_pu_hire_dismiss ORDER BY id"),
            (QStringList{"1|2", "2|3", "3|4", "4|5"}));
  EXPECT_EQ(db.Rows("SELECT id, second_pu_id FROM second_pu_r2 ORDER BY id"),
            (QStringList{"1|2", "2|3", "3|4", "4|5"}));
  EXPECT_EQ(db.Rows("SELECT second_pu_r2_id FROM second_pu_r2_position ORDER BY id"), (QStringList{"1", "3", "4"}));
}

TEST(PU2WriterBatchTest, APersonWrittenByAnotherProgramBetweenBatchesIsFoundNotMadeTwice) {
  TWriterDb db;
  TWriterRun run(db);
  run.Generator()->Batch()->SetCommitIntervalMs(0);
  run.LoadNumberedPersons(2);
  Walk(run, [&](int person) {
    if (person == 1) db.Exec("INSERT INTO second_pu(id, package_id, insurance_number) VALUES (40, 1, 'P2')");
  });
  EXPECT_EQ(db.Rows("SELECT id, insurance_number FROM second_pu ORDER BY id"), (QStringList{"2|P1", "40|P2"}));
  EXPECT_EQ(db.Rows("SELECT second_pu_id FROM second_pu_r2 ORDER BY id"), (QStringList{"2", "40"}));
}

TEST(PU2WriterBatchTest, APersonWithNothingToWriteRunsNoStatementWhileTheFileIsLocked) {
  TWriterDb db;
  TWriterRun run(db);
  TPositionRow row{"P2"};
  row.Hire = "01/04/2021";
  // P1 has qualification rows only: nothing to write. P2 has a group.
  run.Load({{"P1"}, {"P2"}}, {}, {row}, {{"P1", "10/04/2021", QString("6"), std::nullopt}});
  db.Exec("BEGIN IMMEDIATE");  // another program holds the write lock
  run.App().QueueAnswer(false);
  TPU2Section2RecordGenerator* g = run.Generator();
  g->Prepare();
  g->Main()->First();
  const int compilations = db.Connection()->Compilations();
  g->WriteRecord(g->Main());  // P1: no statement, no wait, no question
  EXPECT_EQ(db.Connection()->Compilations(), compilations);
  EXPECT_TRUE(run.App().Messages().isEmpty());
  EXPECT_FALSE(db.Connection()->InTransaction());
  g->Main()->Next();
  EXPECT_THROW(g->WriteRecord(g->Main()), platform::EAbort);  // P2 waits for the lock and is asked about
  db.Exec("ROLLBACK");
  ASSERT_EQ(run.App().Questions().size(), 1);
  EXPECT_TRUE(run.App().Questions()[0].contains("Личный номер - P2"));
  EXPECT_TRUE(run.App().Questions()[0].contains("is locked"));
}

}  // namespace
