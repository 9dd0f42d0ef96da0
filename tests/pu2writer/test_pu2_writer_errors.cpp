// Errors while persons are written: each person is all or nothing, the user
// decides whether the export goes on, and a failed look-up of the person's
// own row skips the person.

#include "WriterTestSupport.h"

#include <gtest/gtest.h>

using namespace writertest;

namespace {

// Four persons, each with a hire row and a position row; the data.db refuses
// the position rows of P3, after P3's second_pu, hire and r2 rows went in.
class PU2WriterErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.Exec(
        "CREATE TRIGGER refuse_p3 BEFORE INSERT ON second_pu_r2_position "
        "WHEN (SELECT sp.insurance_number FROM second_pu_r2 r JOIN second_pu sp ON sp.id = r.second_pu_id "
        "      WHERE r.id = NEW.second_pu_r2_id) = 'P3' "
        "BEGIN SELECT RAISE(ABORT, 'позиция отклонена'); END;");
    run.LoadNumberedPersons(4);
  }

  TWriterDb db;
  TWriterRun run{db};
};

const QString kQuestionP3 =
    "Ошибка при обработке данных сотрудника:\nЛичный номер - P3\nФАМИЛИЯ3 ИМЯ ОТЧЕСТВО\n"
    "Ошибка: позиция отклонена\nПродолжить экспорт?";

TEST_F(PU2WriterErrorTest, AnswerNoEndsSilentlyKeepingEarlierPersonsWhole) {
  run.App().QueueAnswer(false);
  EXPECT_THROW(run.WriteAll(), platform::EAbort);
  EXPECT_EQ(run.App().Questions(), QStringList({kQuestionP3}));
  ASSERT_EQ(run.App().Messages().size(), 1);
  EXPECT_EQ(run.App().Messages()[0].Kind, platform::TMsgKind::Error);
  // P1 and P2 complete; nothing of P3 (its rows were rolled back), nothing of P4.
  EXPECT_EQ(db.Rows("SELECT id, insurance_number FROM second_pu ORDER BY id"), QStringList({"2|P1", "3|P2"}));
  EXPECT_EQ(db.Rows("SELECT id, second_pu_id FROM second_pu_hire_dismiss ORDER BY id"), QStringList({"1|2", "2|3"}));
  EXPECT_EQ(db.Rows("SELECT id, second_pu_id FROM second_pu_r2 ORDER BY id"), QStringList({"1|2", "2|3"}));
  EXPECT_EQ(db.Rows("SELECT second_pu_r2_id, hire_emp_date FROM second_pu_r2_position ORDER BY id"),
            QStringList({"1|01/04/2021", "2|02/04/2021"}));
  EXPECT_FALSE(db.Connection()->InTransaction());
}

TEST_F(PU2WriterErrorTest, AnswerYesSkipsTheFailingPersonAndGoesOn) {
  run.App().QueueAnswer(true);
  run.WriteAll();
  EXPECT_EQ(run.App().Questions(), QStringList({kQuestionP3}));
  // The counters are not rolled back: P4 gets the second_pu and hire ids
  // after those P3 used. The r2 counter moves on only after a whole group,
  // so P4's group takes the id of P3's unfinished one, whose row is gone.
  EXPECT_EQ(db.Rows("SELECT id, insurance_number FROM second_pu ORDER BY id"),
            QStringList({"2|P1", "3|P2", "5|P4"}));
  EXPECT_EQ(db.Rows("SELECT id, second_pu_id FROM second_pu_hire_dismiss ORDER BY id"),
            QStringList({"1|2", "2|3", "4|5"}));
  EXPECT_EQ(db.Rows("SELECT id, second_pu_id FROM second_pu_r2 ORDER BY id"), QStringList({"1|2", "2|3", "3|5"}));
  EXPECT_EQ(db.Rows("SELECT second_pu_r2_id, hire_emp_date FROM second_pu_r2_position ORDER BY id"),
            QStringList({"1|01/04/2021", "2|02/04/2021", "3|04/04/2021"}));
  EXPECT_FALSE(db.Connection()->InTransaction());
}

TEST(PU2WriterLockTest, DatabaseLockedByAnotherProgramIsPutToTheUserAsThePersonsError) {
  TWriterDb db;
  TWriterRun run(db);
  TPositionRow row{"P1"};
  row.Hire = "01/04/2021";
  run.Load({{"P1", "ФАМИЛИЯ", "ИМЯ", "ОТЧЕСТВО"}}, {{"P1", 1, QString("01/04/2021")}}, {row}, {});
  db.Exec("BEGIN IMMEDIATE");  // another program holds the write lock
  run.App().QueueAnswer(false);
  EXPECT_THROW(run.WriteAll(), platform::EAbort);
  db.Exec("ROLLBACK");
  ASSERT_EQ(run.App().Questions().size(), 1);
  const QString question = run.App().Questions()[0];
  EXPECT_TRUE(question.startsWith("Ошибка при обработке данных сотрудника:\nЛичный номер - P1\n"
                                  "ФАМИЛИЯ ИМЯ ОТЧЕСТВО\nОшибка: "))
      << question.toStdString();
  EXPECT_TRUE(question.contains("is locked")) << question.toStdString();
  EXPECT_TRUE(question.endsWith("\nПродолжить экспорт?"));
  EXPECT_EQ(db.Count("second_pu"), 0);
  EXPECT_FALSE(db.Connection()->InTransaction());
}

TEST(PU2WriterLookupTest, FailedLookupOfOwnRowSkipsThePersonWithItsOwnMessage) {
  TWriterDb db;
  db.Exec("ALTER TABLE second_pu RENAME TO second_pu_old");
  TWriterRun run(db);
  TPositionRow row{"P1"};
  row.Hire = "01/04/2021";
  run.Load({{"P1"}}, {{"P1", 1, QString("01/04/2021")}}, {row}, {});
  run.WriteAll();
  ASSERT_EQ(run.App().Messages().size(), 1);
  EXPECT_FALSE(run.App().Messages()[0].Question);
  EXPECT_EQ(run.App().Messages()[0].Kind, platform::TMsgKind::Error);
  EXPECT_TRUE(run.App().Messages()[0].Text.startsWith("Ошибка получения данных\n"));
  EXPECT_TRUE(run.App().Messages()[0].Text.contains("second_pu")) << run.App().Messages()[0].Text.toStdString();
  EXPECT_EQ(db.Count("second_pu_hire_dismiss"), 0);
  EXPECT_EQ(db.Count("second_pu_r2"), 0);
}

}  // namespace
