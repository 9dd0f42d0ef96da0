// Package bookkeeping of a run: draft package found or made, the previous
// quarter's package, deletion of earlier packages, the run's error guard.

#include "FrameTestDb.h"
#include "FrameTestSupport.h"

#include "generator/uPU2PackageGenerator.h"
#include "platform/app/ScriptedApplication.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

using namespace frametest;
using platform::TIntfPtr;

namespace {

// Expected alias of the 2024/1 package with all three kinds included: the year and quarter come
// from Generate's arguments, while the date in brackets is the pinned "today" (15.04.2024), not a
// date of the period.
const QString kAliasQ1 = QStringLiteral("ПУ2 - 2024 1 (15.04.2024) - Прием, Увольнения, Переводы");
// The previous quarter of 2024/1 wraps to 2023/4, yet its alias carries the same pinned day, so
// runs on one day find the same previous-quarter package again.
const QString kAliasQ4 = QStringLiteral("ПУ2 - 2023 4 (15.04.2024) - Прием, Увольнения, Переводы");
// Prefix of the guard's error box; when there is a detail, it follows after a newline, as in
// kNotCompleted + "\nr2 rows are protected".
const QString kNotCompleted = QStringLiteral("Экспорт данных не выполнен.");

// Each test gets a fresh temporary DPU database, a scripted application made current for the
// test's lifetime, and "today" pinned, so aliases and messages can be compared literally.
class BookkeepingTest : public ::testing::Test {
 protected:
  // Members are built in declaration order (fApp, fScope, fToday, fDb, fOrg) and destroyed in
  // reverse, so the database connection is closed while the application scope and pinned day still
  // exist.
  BookkeepingTest() : fScope(&fApp), fToday(QDate(2024, 4, 15)) {}

  // A new generator with all three kinds included; the raw pointer stays
  // valid while the returned reference is held.
  TIntfPtr<IPackageGenerator> NewGenerator(TTestPU2Generator** raw, const TOrganization* org = nullptr) {
    // Without an explicit organisation the generator runs for fOrg, organisation 7 of the schema
    // script.
    auto* g = new TTestPU2Generator(fDb.Connection(), nullptr, org ? org : &fOrg);
    TIntfPtr<IPackageGenerator> intf(g);
    // The setters return the interface, so they chain; a test that wants other kinds calls them
    // again after this, as AliasNamesTheIncludedKinds does.
    intf->SetIncludeHire(true)->SetIncludeDismiss(true)->SetIncludeMovement(true);
    *raw = g;
    return intf;
  }

  // Inserts a second_pu row (with one row in every table below it) into a package.
  void FillPackage(qint64 packageId) {
    // Only package_id and insurance_number are given; every other column takes its schema default.
    fDb.Exec(QStringLiteral("INSERT INTO second_pu(package_id, insurance_number) VALUES (%1, 'X1')").arg(packageId));
    // max(id) picks the row just inserted, as the helper's connection is the only writer during
    // the test.
    const qint64 spu = fDb.Scalar(QStringLiteral("SELECT max(id) FROM second_pu")).toLongLong();
    // %1 appears four times and arg fills every occurrence, so each of the four tables below
    // second_pu gets one row.
    fDb.Exec(QStringLiteral("INSERT INTO second_pu_hire_dismiss(second_pu_id) VALUES (%1);"
                            "INSERT INTO second_pu_r2(second_pu_id) VALUES (%1);"
                            "INSERT INTO second_pu_part_time(second_pu_id) VALUES (%1);"
                            "INSERT INTO second_pu_position(second_pu_id) VALUES (%1);")
                 .arg(spu));
    // The r2 row then gets one child in each of its two tables: one call adds 1 + 4 + 2 = 7 rows,
    // the figure RowsBelow reports for a once-filled package.
    const qint64 r2 = fDb.Scalar(QStringLiteral("SELECT max(id) FROM second_pu_r2")).toLongLong();
    fDb.Exec(QStringLiteral("INSERT INTO second_pu_r2_position(second_pu_r2_id) VALUES (%1);"
                            "INSERT INTO second_pu_r2_qualification(second_pu_r2_id) VALUES (%1);")
                 .arg(r2));
  }

  // Counts every row hanging under the package across the seven tables: 0 once deleted, 7 after
  // one FillPackage.
  int RowsBelow(qint64 packageId) {
    // The subqueries are nested as text, so the r2 children are reached through their second_pu
    // parents rather than by package id directly.
    const QString spu = QStringLiteral("(SELECT id FROM second_pu WHERE package_id = %1)").arg(packageId);
    const QString r2 = QStringLiteral("(SELECT id FROM second_pu_r2 WHERE second_pu_id IN %1)").arg(spu);
    return fDb.Count(QStringLiteral("second_pu"), QStringLiteral("package_id = %1").arg(packageId)) +
           fDb.Count(QStringLiteral("second_pu_hire_dismiss"), QStringLiteral("second_pu_id IN ") + spu) +
           fDb.Count(QStringLiteral("second_pu_r2"), QStringLiteral("second_pu_id IN ") + spu) +
           fDb.Count(QStringLiteral("second_pu_part_time"), QStringLiteral("second_pu_id IN ") + spu) +
           fDb.Count(QStringLiteral("second_pu_position"), QStringLiteral("second_pu_id IN ") + spu) +
           fDb.Count(QStringLiteral("second_pu_r2_position"), QStringLiteral("second_pu_r2_id IN ") + r2) +
           fDb.Count(QStringLiteral("second_pu_r2_qualification"), QStringLiteral("second_pu_r2_id IN ") + r2);
  }

  platform::TScriptedApplicationObject fApp;
  platform::TScopedApplication fScope;
  // Set moves the pinned day mid-test to make the alias, and so the package look-up, change.
  TPinnedToday fToday;
  TTestDpuDb fDb;
  // Id and both UNPs match organisation 7 of the schema script, and the package row must repeat
  // them in organization_id, unp and unpf.
  TOrganization fOrg{7, QStringLiteral("190000001"), QStringLiteral("500000001")};
};

// A first run on an empty database creates the period's draft package and the previous quarter's
// package; only the first survives.
TEST_F(BookkeepingTest, FirstRunWritesDraftPackageAndDropsEmptyPreviousQuarter) {
  TTestPU2Generator* g = nullptr;
  auto intf = NewGenerator(&g);
  int32_t prevSeenInRecords = 0;
  // OnRecords runs inside Generate after BeforeGenerateRecords, which is the point where both
  // packages already exist.
  g->OnRecords = [&](TTestPU2Generator& self) {
    prevSeenInRecords = self.PrevPackageId();
    // Both packages exist before the first record is written.
    EXPECT_EQ(fDb.Count(QStringLiteral("package")), 2);
    return true;
  };
  EXPECT_TRUE(intf->Generate(false, QVariant(), 2024, 1));
  // A clean run records no message at all.
  EXPECT_TRUE(fApp.Messages().isEmpty());

  const QVariantMap row = fDb.Row(QStringLiteral("SELECT * FROM package WHERE id = %1").arg(g->PackageId()));
  EXPECT_EQ(row.value("type").toString(), QStringLiteral("Исходная"));
  EXPECT_EQ(row.value("package_type").toString(), QStringLiteral("SECOND_PU"));
  EXPECT_EQ(row.value("year").toInt(), 2024);
  EXPECT_EQ(row.value("quarter").toInt(), 1);
  EXPECT_EQ(row.value("status").toString(), QStringLiteral("DRAFT"));
  EXPECT_EQ(row.value("organization_id").toInt(), 7);
  EXPECT_EQ(row.value("alias").toString(), kAliasQ1);
  EXPECT_EQ(row.value("unp").toString(), QStringLiteral("190000001"));
  EXPECT_EQ(row.value("unpf").toString(), QStringLiteral("500000001"));
  EXPECT_EQ(row.value("user_id").toInt(), 1);

  // The previous quarter's package was made (year before, quarter 4) and,
  // staying empty, dropped; the period's package stays although empty.
  EXPECT_NE(prevSeenInRecords, 0);
  EXPECT_EQ(g->PrevPackageId(), prevSeenInRecords);
  // One package is left: the period's, kept though empty, while the empty previous-quarter package
  // was deleted after the records step.
  EXPECT_EQ(fDb.Count(QStringLiteral("package")), 1);
}

// The same day gives the same alias, so a second run reuses both drafts; a new day gives a new
// alias and new packages.
TEST_F(BookkeepingTest, SameDayReusesBothPackagesAnotherDayMakesNew) {
  TTestPU2Generator* g1 = nullptr;
  auto run1 = NewGenerator(&g1);
  g1->OnRecords = [&](TTestPU2Generator& self) {
    const QVariantMap prev = fDb.Row(QStringLiteral("SELECT * FROM package WHERE id = %1").arg(self.PrevPackageId()));
    EXPECT_EQ(prev.value("year").toInt(), 2023);
    EXPECT_EQ(prev.value("quarter").toInt(), 4);
    EXPECT_EQ(prev.value("alias").toString(), kAliasQ4);
    // Filling the previous package is what keeps it past the end of run 1, so run 2 has one to
    // find.
    FillPackage(self.PrevPackageId());  // keeps it
    return true;
  };
  ASSERT_TRUE(run1->Generate(false, QVariant(), 2024, 1));
  ASSERT_EQ(fDb.Count(QStringLiteral("package")), 2);

  TTestPU2Generator* g2 = nullptr;
  auto run2 = NewGenerator(&g2);
  // No OnRecords here: GenerateRecords only calls BeforeGenerateRecords and returns true.
  ASSERT_TRUE(run2->Generate(false, QVariant(), 2024, 1));
  EXPECT_EQ(g2->PackageId(), g1->PackageId());
  EXPECT_EQ(g2->PrevPackageId(), g1->PrevPackageId());
  EXPECT_EQ(fDb.Count(QStringLiteral("package")), 2);

  // With 16.04.2024 the alias no longer matches either existing draft.
  fToday.Set(QDate(2024, 4, 16));
  TTestPU2Generator* g3 = nullptr;
  auto run3 = NewGenerator(&g3);
  ASSERT_TRUE(run3->Generate(false, QVariant(), 2024, 1));
  EXPECT_NE(g3->PackageId(), g1->PackageId());
  EXPECT_NE(g3->PrevPackageId(), g1->PrevPackageId());
  EXPECT_EQ(fDb.Scalar(QStringLiteral("SELECT alias FROM package WHERE id = %1").arg(g3->PackageId())).toString(),
            QStringLiteral("ПУ2 - 2024 1 (16.04.2024) - Прием, Увольнения, Переводы"));
  // The new previous quarter's package stayed empty and was dropped.
  EXPECT_EQ(fDb.Count(QStringLiteral("package")), 3);
}

// The alias lists the included kinds in the fixed order hire, dismissals, transfers; with none, it
// ends in "- " followed by nothing.
TEST_F(BookkeepingTest, AliasNamesTheIncludedKinds) {
  struct TCase {
    bool hire, dismiss, movement;
    const char* alias;
  };
  const TCase cases[] = {
      {true, true, true, "ПУ2 - 2024 3 (15.04.2024) - Прием, Увольнения, Переводы"},
      {true, false, true, "ПУ2 - 2024 3 (15.04.2024) - Прием, Переводы"},
      {false, true, false, "ПУ2 - 2024 3 (15.04.2024) - Увольнения"},
      {false, false, false, "ПУ2 - 2024 3 (15.04.2024) - "},
  };
  for (const TCase& c : cases) {
    TTestPU2Generator* g = nullptr;
    auto intf = NewGenerator(&g);
    // Overrides the all-three setting made by NewGenerator.
    intf->SetIncludeHire(c.hire)->SetIncludeDismiss(c.dismiss)->SetIncludeMovement(c.movement);
    // Every case has its own alias, so each run makes its own draft in the shared database and the
    // Scalar below reads that run's package.
    ASSERT_TRUE(intf->Generate(false, QVariant(), 2024, 3));
    EXPECT_EQ(fDb.Scalar(QStringLiteral("SELECT alias FROM package WHERE id = %1").arg(g->PackageId())).toString(),
              QString::fromUtf8(c.alias));
  }
}

// A package with the identical alias but status SENT is not taken as the draft; a new package is
// created beside it.
TEST_F(BookkeepingTest, NonDraftPackageIsNeverReused) {
  fDb.Exec(QStringLiteral("INSERT INTO package(type, package_type, year, quarter, status, organization_id, alias, "
                          "user_id) VALUES ('Исходная', 'SECOND_PU', 2024, 1, 'SENT', 7, '%1', 1)")
               .arg(kAliasQ1));
  const qint64 sent = fDb.Scalar(QStringLiteral("SELECT max(id) FROM package")).toLongLong();
  TTestPU2Generator* g = nullptr;
  auto intf = NewGenerator(&g);
  ASSERT_TRUE(intf->Generate(false, QVariant(), 2024, 1));
  EXPECT_NE(g->PackageId(), sent);
  // Two packages with this alias: the sent one and the new draft.
  EXPECT_EQ(fDb.Count(QStringLiteral("package"), QStringLiteral("alias = '%1'").arg(kAliasQ1)), 2);
}

// A draft of organisation 8 with the same alias is not matched, so the look-up also depends on the
// organisation.
TEST_F(BookkeepingTest, DraftOfAnotherOrganisationIsNotReused) {
  TOrganization other{8, QStringLiteral("190000002"), QStringLiteral("500000002")};
  TTestPU2Generator* g1 = nullptr;
  auto run1 = NewGenerator(&g1, &other);
  ASSERT_TRUE(run1->Generate(false, QVariant(), 2024, 1));
  TTestPU2Generator* g2 = nullptr;
  auto run2 = NewGenerator(&g2);
  ASSERT_TRUE(run2->Generate(false, QVariant(), 2024, 1));
  EXPECT_NE(g1->PackageId(), g2->PackageId());
}

// When the records step returns false, Generate returns false, yet the empty previous-quarter
// package is still removed; the period's package remains.
TEST_F(BookkeepingTest, CancelledRecordsReturnFalseAndStillDropEmptyPreviousPackage) {
  TTestPU2Generator* g = nullptr;
  auto intf = NewGenerator(&g);
  g->OnRecords = [](TTestPU2Generator&) { return false; };
  EXPECT_FALSE(intf->Generate(false, QVariant(), 2024, 1));
  EXPECT_EQ(fDb.Count(QStringLiteral("package")), 1);
  EXPECT_EQ(fDb.Count(QStringLiteral("package"), QStringLiteral("id = %1").arg(g->PackageId())), 1);
}

// Whether the previous package is dropped depends on the rows it holds in the database, not on
// what the current run wrote into it.
TEST_F(BookkeepingTest, PreviousPackageKeptWhenAnEarlierRunFilledIt) {
  // An earlier run of the same day filled the previous quarter's package.
  TTestPU2Generator* g1 = nullptr;
  auto run1 = NewGenerator(&g1);
  g1->OnRecords = [&](TTestPU2Generator& self) {
    FillPackage(self.PrevPackageId());
    return true;
  };
  ASSERT_TRUE(run1->Generate(false, QVariant(), 2024, 1));
  // This run writes nothing into it, and yet it stays.
  TTestPU2Generator* g2 = nullptr;
  auto run2 = NewGenerator(&g2);
  ASSERT_TRUE(run2->Generate(false, QVariant(), 2024, 1));
  EXPECT_EQ(fDb.Count(QStringLiteral("package"), QStringLiteral("id = %1").arg(g2->PrevPackageId())), 1);
}

// Deletion removes every package of the alias for this organisation, whatever its status or type,
// together with all rows below it, and then makes a fresh draft.
TEST_F(BookkeepingTest, DeletionRemovesPackagesOfTheAliasWithAllRows) {
  // Run 1 (quarter 1 of 2024) fills both its packages.
  TTestPU2Generator* g1 = nullptr;
  auto run1 = NewGenerator(&g1);
  g1->OnRecords = [&](TTestPU2Generator& self) {
    FillPackage(self.PackageId());
    FillPackage(self.PrevPackageId());
    return true;
  };
  ASSERT_TRUE(run1->Generate(false, QVariant(), 2024, 1));
  const qint64 oldPackage = g1->PackageId();
  const qint64 oldPrev = g1->PrevPackageId();
  // A non-draft package with the same alias, and the same alias for another organisation.
  fDb.Exec(QStringLiteral("INSERT INTO package(type, package_type, year, quarter, status, organization_id, alias, "
                          "user_id) VALUES ('other', 'OTHER', 2024, 1, 'SENT', 7, '%1', 1)")
               .arg(kAliasQ1));
  const qint64 sent = fDb.Scalar(QStringLiteral("SELECT max(id) FROM package")).toLongLong();
  FillPackage(sent);
  // Same alias as a DRAFT of organisation 8; expected to survive.
  fDb.Exec(QStringLiteral("INSERT INTO package(type, package_type, year, quarter, status, organization_id, alias, "
                          "user_id) VALUES ('Исходная', 'SECOND_PU', 2024, 1, 'DRAFT', 8, '%1', 1)")
               .arg(kAliasQ1));
  const qint64 otherOrg = fDb.Scalar(QStringLiteral("SELECT max(id) FROM package")).toLongLong();
  FillPackage(otherOrg);
  ASSERT_EQ(RowsBelow(oldPackage), 7);

  TTestPU2Generator* g2 = nullptr;
  auto run2 = NewGenerator(&g2);
  // Must be set before Generate, since deletion happens inside the run.
  run2->SetDeleteExisting(true);
  ASSERT_TRUE(run2->Generate(false, QVariant(), 2024, 1));
  EXPECT_TRUE(fApp.Messages().isEmpty());

  for (qint64 gone : {oldPackage, sent}) {
    EXPECT_EQ(fDb.Count(QStringLiteral("package"), QStringLiteral("id = %1").arg(gone)), 0) << gone;
    EXPECT_EQ(RowsBelow(gone), 0) << gone;
  }
  // No row of any table is left hanging.
  EXPECT_EQ(fDb.Count(QStringLiteral("second_pu_r2_position")), 2);
  EXPECT_EQ(fDb.Count(QStringLiteral("second_pu_r2_qualification")), 2);
  // Another alias (the previous quarter's) and another organisation stay.
  EXPECT_EQ(RowsBelow(oldPrev), 7);
  EXPECT_EQ(RowsBelow(otherOrg), 7);
  // A new draft package was made.
  EXPECT_NE(g2->PackageId(), oldPackage);
  EXPECT_EQ(fDb.Scalar(QStringLiteral("SELECT alias FROM package WHERE id = %1").arg(g2->PackageId())).toString(),
            kAliasQ1);
  // Its own previous quarter's package is the one of run 1 and stays (filled).
  EXPECT_EQ(g2->PrevPackageId(), oldPrev);
}

// The package made as run 1's previous quarter (2023/4) is the ordinary period package of a run
// for 2023/4, and that run's deletion removes it.
TEST_F(BookkeepingTest, PreviousQuarterAcrossYearEndIsFoundAndDeletedByItsOwnRun) {
  TTestPU2Generator* g1 = nullptr;
  auto run1 = NewGenerator(&g1);
  g1->OnRecords = [&](TTestPU2Generator& self) {
    FillPackage(self.PrevPackageId());
    return true;
  };
  ASSERT_TRUE(run1->Generate(false, QVariant(), 2024, 1));
  const qint64 prev = g1->PrevPackageId();

  // A run for quarter 4 of 2023 fills that very package ...
  TTestPU2Generator* g2 = nullptr;
  auto run2 = NewGenerator(&g2);
  ASSERT_TRUE(run2->Generate(false, QVariant(), 2023, 4));
  // On the same day the 2023/4 alias equals kAliasQ4, so run 2 finds run 1's filled previous
  // package as its own draft.
  EXPECT_EQ(g2->PackageId(), prev);
  const QVariantMap q3 = fDb.Row(QStringLiteral("SELECT * FROM package WHERE id = %1").arg(g2->PrevPackageId()));
  // Row returns an empty map when no row matches, so this shows the 2023/3 package no longer
  // exists.
  EXPECT_TRUE(q3.isEmpty());  // its own previous quarter (2023/3) stayed empty and went

  // ... and with deletion asked for, deletes it with its rows.
  TTestPU2Generator* g3 = nullptr;
  auto run3 = NewGenerator(&g3);
  run3->SetDeleteExisting(true);
  ASSERT_TRUE(run3->Generate(false, QVariant(), 2023, 4));
  EXPECT_EQ(fDb.Count(QStringLiteral("package"), QStringLiteral("id = %1").arg(prev)), 0);
  EXPECT_EQ(RowsBelow(prev), 0);
  EXPECT_EQ(fDb.Scalar(QStringLiteral("SELECT year || '/' || quarter FROM package WHERE id = %1").arg(g3->PackageId()))
                .toString(),
            QStringLiteral("2023/4"));
}

// A failure part-way through the deletion undoes the statements that already ran, aborts the run
// before any look-up, and leaves no transaction open.
TEST_F(BookkeepingTest, DeletionFailingHalfWayRollsEverythingBack) {
  TTestPU2Generator* g1 = nullptr;
  auto run1 = NewGenerator(&g1);
  g1->OnRecords = [&](TTestPU2Generator& self) {
    FillPackage(self.PackageId());
    return true;
  };
  ASSERT_TRUE(run1->Generate(false, QVariant(), 2024, 1));
  const qint64 pkg = g1->PackageId();
  // The fourth statement (second_pu_r2) fails, after three have run.
  fDb.Exec(QStringLiteral("CREATE TRIGGER no_r2_delete BEFORE DELETE ON second_pu_r2 "
                          "BEGIN SELECT RAISE(ABORT, 'r2 rows are protected'); END;"));

  TTestPU2Generator* g2 = nullptr;
  auto run2 = NewGenerator(&g2);
  bool recordsCalled = false;
  g2->OnRecords = [&](TTestPU2Generator&) {
    recordsCalled = true;
    return true;
  };
  run2->SetDeleteExisting(true);
  EXPECT_THROW(run2->Generate(false, QVariant(), 2024, 1), platform::EAbort);
  // The guard shows the trigger's text after the prefix, then throws EAbort.
  EXPECT_EQ(fApp.Texts(), QStringList{kNotCompleted + QStringLiteral("\nr2 rows are protected")});
  EXPECT_FALSE(recordsCalled);
  // The package and all 7 rows are back, although three deletes had already run before the failing
  // one.
  EXPECT_EQ(fDb.Count(QStringLiteral("package"), QStringLiteral("id = %1").arg(pkg)), 1);
  EXPECT_EQ(RowsBelow(pkg), 7);
  // Deletion comes before the package look-up, so the failure leaves the id at 0.
  EXPECT_EQ(g2->PackageId(), 0);  // no package was looked up
  // The connection is usable again: no transaction was left open.
  EXPECT_FALSE(fDb.Connection()->InTransaction());
}

TEST_F(BookkeepingTest, LockedDatabaseShowsOneMessageThenAbortsSilently) {
  // Another connection holds the write lock: reads pass, the insert waits and fails.
  fDb.Exec(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO organization(id) VALUES (99);"));
  TTestPU2Generator* g = nullptr;
  auto intf = NewGenerator(&g);
  EXPECT_THROW(intf->Generate(false, QVariant(), 2024, 1), platform::EAbort);
  // Rolling back also discards the organisation row used to take the lock.
  fDb.Exec(QStringLiteral("ROLLBACK;"));
  ASSERT_EQ(fApp.Messages().size(), 1);
  EXPECT_EQ(fApp.Messages()[0].Kind, platform::TMsgKind::Error);
  // A lock gets a fixed text with no detail appended.
  EXPECT_EQ(fApp.Messages()[0].Text, QStringLiteral("Скорее всего открыта программа ДПУ"));
  EXPECT_EQ(fDb.Count(QStringLiteral("package")), 0);
}

// Errors thrown from inside the run end in EAbort; the guard chooses what the user sees from the
// error's kind and text.
TEST_F(BookkeepingTest, ErrorsInsideTheRunEndInTheGuard) {
  const auto raise = [](const char* text) {
    return [text] { throw platform::Exception(QString::fromUtf8(text)); };
  };
  struct TCase {
    const char* name;
    std::function<void()> fail;
    QStringList shown;  // what the user sees before the silent abort
  };
  const QString locked = QStringLiteral("Скорее всего открыта программа ДПУ");
  // The two lowercase lock texts get the fixed lock message; any other text, including a lock text
  // in capitals, gets the prefix plus the text; an error that is not a std::exception gets the
  // prefix alone.
  const TCase cases[] = {
      {"database is locked", raise("database is locked"), {locked}},
      {"table is locked", raise("table xyz is locked by another statement"), {locked}},
      {"other error", raise("no such table: second_pu"), {kNotCompleted + QStringLiteral("\nno such table: second_pu")}},
      // compared case-sensitively
      {"Locked in capitals", raise("Database Is Locked"), {kNotCompleted + QStringLiteral("\nDatabase Is Locked")}},
      // a step that has told the user already, or the user's own No
      {"silent abort", [] { platform::Abort(); }, {}},
      {"not a std::exception", [] { throw 42; }, {kNotCompleted}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    fApp.ClearRecords();
    TTestPU2Generator* g = nullptr;
    auto intf = NewGenerator(&g);
    // The lambda captures c by reference; it is only called inside Generate, during this loop
    // iteration.
    g->OnRecords = [&](TTestPU2Generator&) -> bool {
      c.fail();
      return true;
    };
    EXPECT_THROW(intf->Generate(false, QVariant(), 2024, 1), platform::EAbort);
    EXPECT_EQ(fApp.Texts(), c.shown);
    // Every box the guard shows is an error; for the silent abort the loop body never runs.
    for (const platform::TRecordedMessage& m : fApp.Messages()) EXPECT_EQ(m.Kind, platform::TMsgKind::Error);
    // After an error the empty previous quarter's package is not dropped.
    EXPECT_EQ(fDb.Count(QStringLiteral("package"), QStringLiteral("id = %1").arg(g->PrevPackageId())), 1);
  }
}

// Records, for each box, whether the system's connection held a transaction
// (and so the DPU write lock) while the box was on screen.
class TLockWatchingApp : public platform::TScriptedApplicationObject {
 public:
  // Keeps a pointer to the connection under test to query it whenever a box is shown.
  explicit TLockWatchingApp(platform::TDpuConnection* connection) : fConnection(connection) {}
  void MessageBox(platform::TMsgKind kind, const QString& text) override {
    // Recorded before delegating, so the value is the state at the moment the box appears.
    InTransactionAtBox << fConnection->InTransaction();
    TScriptedApplicationObject::MessageBox(kind, text);
  }
  QList<bool> InTransactionAtBox;

 private:
  platform::TDpuConnection* fConnection;
};

// Installed for this test only, this application replaces fApp while scope lives, so its boxes are
// the ones recorded.
TEST_F(BookkeepingTest, ErrorInsideATransactionIsShownAfterTheRollback) {
  TLockWatchingApp app(fDb.Connection());
  platform::TScopedApplication scope(&app);
  for (const char* error : {"disk I/O error", "database is locked"}) {
    SCOPED_TRACE(error);
    app.ClearRecords();
    app.InTransactionAtBox.clear();
    TTestPU2Generator* g = nullptr;
    auto intf = NewGenerator(&g);
    g->OnRecords = [&](TTestPU2Generator& self) -> bool {
      // A transaction is opened on the system's own connection and a row written in it, so the
      // guard finds a transaction open when it handles the error.
      fDb.Connection()->StartTransaction();
      platform::TDpuQuery q(fDb.Connection());
      q.SetSQL(QStringLiteral("INSERT INTO second_pu(package_id, insurance_number) VALUES (:p, 'HALF')"));
      q.SetParam(QStringLiteral("p"), self.PackageId());
      q.ExecSQL();
      throw platform::Exception(QString::fromUtf8(error));
    };
    EXPECT_THROW(intf->Generate(false, QVariant(), 2024, 1), platform::EAbort);
    ASSERT_EQ(app.Messages().size(), 1);
    // Exactly one box, shown with no transaction open, so the rollback ran before the message and
    // the user never waits on a held write lock.
    EXPECT_EQ(app.InTransactionAtBox, QList<bool>{false});
    EXPECT_FALSE(fDb.Connection()->InTransaction());
    // The half-written row was rolled back.
    EXPECT_EQ(fDb.Count(QStringLiteral("second_pu"), QStringLiteral("insurance_number = 'HALF'")), 0);
  }
}

// Denies reading package.status on the system's connection: the draft
// look-up fails, the insert does not.
int DenyStatusRead(void*, int action, const char* table, const char* column, const char*, const char*) {
  // SQLite passes a null table or column for many actions, so both are checked before comparing;
  // SQLITE_DENY makes preparing the statement fail with an error.
  if (action == SQLITE_READ && table && column && QByteArray(table) == "package" && QByteArray(column) == "status")
    return SQLITE_DENY;
  return SQLITE_OK;
}

TEST_F(BookkeepingTest, DraftLookupErrorIsShownAndANewPackageIsMade) {
  // Installed on the system's connection only; the helper's connection used by Count and Row still
  // reads package.status freely.
  sqlite3_set_authorizer(fDb.Connection()->Handle(), &DenyStatusRead, nullptr);
  TTestPU2Generator* g = nullptr;
  auto intf = NewGenerator(&g);
  bool recordsCalled = false;
  g->OnRecords = [&](TTestPU2Generator&) {
    recordsCalled = true;
    return true;
  };
  // The failed look-ups do not end the run: Generate still returns true and the records step runs.
  EXPECT_TRUE(intf->Generate(false, QVariant(), 2024, 1));
  // Removed before the checks so later statements on the system's connection are not denied.
  sqlite3_set_authorizer(fDb.Connection()->Handle(), nullptr, nullptr);
  EXPECT_TRUE(recordsCalled);
  // One box per look-up (the period's and the previous quarter's package).
  ASSERT_EQ(fApp.Messages().size(), 2);
  for (const auto& m : fApp.Messages()) {
    EXPECT_EQ(m.Kind, platform::TMsgKind::Error);
    EXPECT_TRUE(m.Text.startsWith(QStringLiteral("Ошибка создания данных\n"))) << m.Text.toStdString();
    EXPECT_GT(m.Text.size(), QStringLiteral("Ошибка создания данных\n").size());
  }
  EXPECT_NE(g->PackageId(), 0);
  // Only the period's package exists: the previous quarter's new package stayed empty and was
  // dropped.
  EXPECT_EQ(fDb.Count(QStringLiteral("package")), 1);
}

}  // namespace
