// Runs of the export dialog that fail while writing data.db: the user is
// always told that the export was not completed and why, once; and what the
// dialog does afterwards (buttons, progress bar, no outcome message, the DPU
// program not started, the dialog left open).

#include "DlgRunSupport.h"

#include "generator/uPU2RecordGenerator.h"
#include "generator/uRecordsGenerator.h"
#include "tests/support/FullDiskVfs.h"
#include "tests/support/SqliteInterrupt.h"

#include <QCheckBox>
#include <QFile>
#include <QProgressBar>
#include <QRadioButton>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace {

using namespace dlgrun;
using F = TExportDataToDPUFrm;

const QString kNotCompleted = QStringLiteral("Экспорт данных не выполнен.\n");

// Runs one statement on the dialog's own connection to data.db.
void ExecOnDialogConnection(F& d, const QString& sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(d.DpuConnection.Handle(), sql.toUtf8().constData(), nullptr, nullptr, &err);
  ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
}

// A data.db that refuses every write, as a read-only file does. A file made
// read-only by its mode bits is still writable for root, so the dialog's
// connection is put in SQLite's query-only state, which refuses writes with
// the same error for every user.
void MakeReadOnly(F& d) { ExecOnDialogConnection(d, QStringLiteral("PRAGMA query_only = ON")); }

class RunFailuresTest : public TRunFixture {
 protected:
  // A data.db that cannot grow by a single page, as on a full disk: small
  // pages, so that a few rows need a new one (ShrinkPages, before the dialog
  // opens the file), and the file held at its size on the dialog's connection.
  void ShrinkPages() {
    fDpu.Exec(QStringLiteral("PRAGMA page_size = 512"));
    fDpu.Exec(QStringLiteral("VACUUM"));
  }
  static void HoldAtItsSize(F& d) {
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(d.DpuConnection.Handle(), "PRAGMA page_count", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const int pages = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    ExecOnDialogConnection(d, QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
  }

  // Every card of the demo host database (those who left are not exported).
  void SelectAllCards() {
    fAccess->CardIds.clear();
    for (int id = 1; id <= 16; ++id) fAccess->CardIds << QVariant(id);
  }

  // The DPU program would be started and the dialog closed after a written package.
  void AskToStartAndClose() {
    SetSetting(QStringLiteral("Run"), QStringLiteral("1"));
    SetSetting(QStringLiteral("Close"), QStringLiteral("1"));
    QFile(ProgramFolder() + QStringLiteral("/dpu.exe")).open(QIODevice::WriteOnly);
  }
};

TEST_F(RunFailuresTest, AWriteErrorEndsWithTheErrorBoxAndTheDialogGoesOn) {
  struct Case {
    const char* name;
    bool pu1;
    std::function<void()> before;   // before the dialog is made (data.db, the review form)
    std::function<void(F&)> after;  // on the dialog once it is shown
    const char* error;              // a part of SQLite's own text
    qint64 packages;                // package rows left
    qint64 persons;                 // first_pu rows left: those written before the error, whole
  };
  const Case cases[] = {
      {"ПУ-1, data.db read-only", true, [] {}, MakeReadOnly, "attempt to write a readonly database", 0, 0},
      {"ПУ-2, data.db read-only", false, [] {}, MakeReadOnly, "attempt to write a readonly database", 0, 0},
      // Both packages stay, as after any error (the run made them first).
      {"ПУ-2, review asked, no review form", false, [] { SetDpuEditorFunc({}); },
       [](F& d) { d.eShowDpuEditor->setChecked(true); }, "Форма просмотра данных недоступна", 2, 0},
      {"ПУ-1, the disk full", true, [this] { ShrinkPages(); }, HoldAtItsSize, "database or disk is full", 1, 1},
      // Changes the schema for good: the last case.
      {"ПУ-1, a first_pu column missing", true,
       [this] { fDpu.Exec(QStringLiteral("ALTER TABLE first_pu DROP COLUMN birthday")); }, [](F&) {},
       "table first_pu has no column named birthday", 1, 0},
  };
  // The review form installed now; a case takes it away, the next puts it back.
  const TDpuEditorFunc reviewForm = SetDpuEditorFunc({});
  SetDpuEditorFunc(reviewForm);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDpuEditorFunc(reviewForm);
    fDialog.reset();
    fDpu.Exec(QStringLiteral("DELETE FROM first_pu"));
    fDpu.Exec(QStringLiteral("DELETE FROM package"));
    c.before();
    NewDialog();
    AskToStartAndClose();
    Started.clear();
    Rejected = 0;
    F& d = Dialog();
    d.rbCreate->setChecked(c.pu1);
    d.rbChange->setChecked(!c.pu1);
    SelectAllCards();
    c.after(d);
    Press();

    EXPECT_EQ(fApp.Messages().size(), 1) << fApp.Texts().join('|').toStdString();
    const platform::TRecordedMessage box = fApp.Messages().value(0);
    EXPECT_EQ(box.Kind, platform::TMsgKind::Error);
    EXPECT_FALSE(box.Question);
    const QString text = box.Text;
    EXPECT_TRUE(text.startsWith(kNotCompleted)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.error))) << text.toStdString();
    EXPECT_EQ(fApp.HandledExceptions(), QStringList()) << "the run's end itself is not reported again";

    EXPECT_TRUE(d.btnRun->isEnabled());
    EXPECT_TRUE(d.btnClose->isEnabled());
    // A ПУ-2 run that ends so leaves its bar shown; a ПУ-1 run never shows it.
    EXPECT_EQ(d.ProgressBar->isHidden(), c.pu1);
    EXPECT_TRUE(Started.isEmpty());
    EXPECT_EQ(Rejected, 0);
    EXPECT_EQ(Count("first_pu"), c.persons);
    EXPECT_EQ(Count("second_pu"), 0);
    EXPECT_EQ(Count("package"), c.packages);
    fDialog.reset();
  }
  SetDpuEditorFunc(reviewForm);
}

TEST_F(RunFailuresTest, WhatTheUserWasShownOrChoseEndsTheRunWithoutASecondBox) {
  struct Case {
    const char* name;
    std::function<void()> before;   // before the dialog is shown
    std::function<void()> cleanup;  // after the run
    const char* shown;              // the start of the one box the user sees
    bool question;
  };
  const Case cases[] = {
      // The person list cannot be read: the host's error is shown once.
      {"a host source fails to open",
       [this] { SetSetting(QStringLiteral("PU2 FILTER"), QStringLiteral(" AND NO_SUCH_COLUMN = 1")); }, [] {},
       "Ошибка получения исходных данных\n", false},
      // Another program holds data.db.
      {"data.db locked", [this] { fDpu.Exec(QStringLiteral("BEGIN IMMEDIATE")); },
       [this] { fDpu.Exec(QStringLiteral("ROLLBACK")); }, "Скорее всего открыта программа ДПУ", false},
      // A person cannot be written and the user answers No to going on.
      {"No to going on",
       [this] {
         fDpu.Exec(QStringLiteral("CREATE TRIGGER no_person BEFORE INSERT ON second_pu "
                                  "BEGIN SELECT RAISE(ABORT, 'person refused'); END"));
       },
       [this] { fDpu.Exec(QStringLiteral("DROP TRIGGER no_person")); }, "Ошибка при обработке данных сотрудника:\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewDialog();
    fDpu.Exec(QStringLiteral("DELETE FROM package"));
    c.before();
    F& d = Dialog();
    d.DpuConnection.SetBusyTimeoutMs(50);
    d.rbChange->setChecked(true);
    Press();
    c.cleanup();

    EXPECT_EQ(fApp.Messages().size(), 1) << fApp.Texts().join('|').toStdString();
    const platform::TRecordedMessage box = fApp.Messages().value(0);
    EXPECT_EQ(box.Kind, platform::TMsgKind::Error);
    EXPECT_EQ(box.Question, c.question);
    EXPECT_TRUE(box.Text.startsWith(QString::fromUtf8(c.shown))) << box.Text.toStdString();
    EXPECT_EQ(fApp.HandledExceptions(), QStringList());
    EXPECT_TRUE(d.btnRun->isEnabled());
    EXPECT_TRUE(d.btnClose->isEnabled());
    EXPECT_EQ(Count("second_pu"), 0);
  }
}

TEST_F(RunFailuresTest, APu2RunThatFindsTheDiskFullNamesAndCountsEveryPersonMissing) {
  const auto persons = [this] {
    QStringList numbers;
    for (const QVariantMap& row : fDpu.Rows(QStringLiteral("second_pu")))
      numbers << row.value(QStringLiteral("insurance_number")).toString();
    numbers.removeDuplicates();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  };
  const auto clear = [this] {
    for (const char* table : {"second_pu_r2_qualification", "second_pu_r2_position", "second_pu_r2",
                              "second_pu_hire_dismiss", "second_pu", "package"})
      fDpu.Exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
  };
  // Every person of the run, from a run with room enough.
  testsupport::TFullDisk disk;
  NewDialog();
  Dialog().rbChange->setChecked(true);
  Press();
  ASSERT_EQ(fApp.Texts(), QStringList{QStringLiteral("Экспорт данных успешно завершен!")});
  const QStringList all = persons();
  ASSERT_GE(all.size(), 3);

  struct Case {
    const char* name;
    bool atLastCommit;  // full once every person waits for the last COMMIT, else from the first person on
    bool freed;         // the user makes room while the first question stands
  };
  const Case cases[] = {
      {"full at the last commit, and it stays full", true, false},
      {"full at the last commit, room made at the first question", true, true},
      {"full from the first person on, and it stays full", false, false},
      {"full from the first person on, room made at the first question", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    NewDialog();
    F& d = Dialog();
    d.rbChange->setChecked(true);
    // The bar counts from the 1 of its reset: the last person takes it to
    // one below its maximum.
    QObject::connect(d.ProgressBar, &QProgressBar::valueChanged, [&](int value) {
      if (value == (c.atLastCommit ? d.ProgressBar->maximum() - 1 : 1)) disk.Fill(fDpu.Path());
    });
    // The user makes room, or not, while a question stands.
    platform::TScriptedApplicationObject app;
    app.SetDefaultAnswer(true);
    app.WhileAsked = [&] {
      if (c.freed) disk.Free();
    };
    {
      platform::TScopedApplication scope(&app);
      Press();
    }
    disk.Free();
    EXPECT_GT(disk.Refused(), 0) << "the run met the full disk";

    // The questions name the host's personal numbers; data.db holds their
    // Latin form.
    QStringList asked;
    for (const QString& q : app.Questions()) {
      EXPECT_TRUE(q.contains(QStringLiteral("database or disk is full"))) << q.toStdString();
      asked << LatinizeText(q.section(QLatin1Char('\n'), 1, 1).remove(QStringLiteral("Личный номер - ")));
    }
    const QStringList written = persons();
    // Every person is either in data.db or named, never both.
    QStringList together = written + asked;
    std::sort(together.begin(), together.end());
    EXPECT_EQ(together, all);
    EXPECT_FALSE(asked.isEmpty());
    const QString outcome = app.Texts().value(app.Texts().size() - 1);
    if (c.freed) {
      // The outcome counts exactly the persons missing.
      EXPECT_FALSE(written.isEmpty());
      EXPECT_EQ(outcome, QStringLiteral("Экспорт данных завершен с ошибками!\nНе выгружено сотрудников: ") +
                             QString::number(asked.size()));
    } else {
      // The end of the run's own bookkeeping cannot be written either.
      EXPECT_EQ(outcome, QStringLiteral("Экспорт данных не выполнен.\ndatabase or disk is full"));
    }
    EXPECT_FALSE(app.Texts().contains(QStringLiteral("Экспорт данных успешно завершен!")));
    EXPECT_FALSE(d.DpuConnection.InTransaction());
  }
}

// The demo's Лебедева married and came back under a new card the next day
// (quarter 1 of 2025): two cards of one personal number, one person row in
// the package that both cards fill. SQLite gives up the transaction while the
// second card writes the person's rows again: the first card stays, the
// second is asked about, and the run says that it left the person out.
TEST_F(RunFailuresTest, APersonOneOfWhoseCardsIsLostIsCountedAndTheRunIsNoPlainSuccess) {
  fDpu.Exec(QStringLiteral("DELETE FROM package"));
  NewDialog();
  F& d = Dialog();
  d.cbQuarter->setCurrentIndex(0);
  ASSERT_EQ(testsupport::AddInterruptHere(d.DpuConnection.Handle()), SQLITE_OK);
  // A position row the person has already: the second card writing it again.
  ExecOnDialogConnection(
      d, QStringLiteral("CREATE TEMP TRIGGER stop_second_card BEFORE INSERT ON main.second_pu_r2 "
                        "WHEN EXISTS (SELECT 1 FROM second_pu_r2 WHERE second_pu_id = NEW.second_pu_id "
                        "AND position_code IS NEW.position_code AND subdivision_name IS NEW.subdivision_name) "
                        "BEGIN %1; END")
                        .arg(QString::fromUtf8(testsupport::kInterruptingStatement)));
  fApp.SetDefaultAnswer(true);
  Press();

  const QStringList questions = fApp.Questions();
  ASSERT_EQ(questions.size(), 1) << fApp.Texts().join('|').toStdString();
  EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Ошибка при обработке данных сотрудника:\n"
                                                     "Личный номер - 4220692E008PB0\n")))
      << questions[0].toStdString();
  EXPECT_TRUE(questions[0].contains(QStringLiteral("interrupted"))) << questions[0].toStdString();
  // The first card's rows stay, under the person's one row.
  EXPECT_EQ(fDpu.Count(QStringLiteral("second_pu"), QStringLiteral("insurance_number = '4220692E008PB0'")), 1);
  EXPECT_GT(fDpu.Count(QStringLiteral("second_pu_r2"),
                       QStringLiteral("second_pu_id IN (SELECT id FROM second_pu "
                                      "WHERE insurance_number = '4220692E008PB0')")),
            0);
  EXPECT_EQ(fApp.Texts().value(fApp.Texts().size() - 1),
            QStringLiteral("Экспорт данных завершен с ошибками!\nНе выгружено сотрудников: 1"));
}

}  // namespace
