// The ПУ-2 record generator without the host: period and assignment bounds,
// the previous quarter's last day, the id counters and the completion of the
// host texts.

#include "tests/pu2/Pu2TestSupport.h"

#include "generator/uPU2Queries.h"
#include "platform/core/DateTime.h"

#include <QRegularExpression>

using platform::EncodeDate;
using pu2test::MakeGenerator;
using pu2test::TSequenceDb;

namespace {

// One row of the bounds table. A date of -1 means the date is unset, as a new generator has it.
// The four texts are the expected dd.MM.yyyy results. AssignmentTo is the day before From
// (01.04.2021 gives 31.03.2021), except under the 2019 window, where both assignment bounds are
// 01.07.2019.
struct TBoundsCase {
  int Year;
  int Quarter;
  double DateFrom;
  double DateTo;
  bool Include2019;
  const char* From;
  const char* To;
  const char* AssignmentFrom;
  const char* AssignmentTo;
};

// Carries no state; each case builds its own generator from MakeGenerator.
class PeriodBounds : public ::testing::TestWithParam<TBoundsCase> {};

// No connection and no server are needed, since only the bound getters run and no Prepare is
// called.
TEST_P(PeriodBounds, DatesInShortFormat) {
  const TBoundsCase& c = GetParam();
  auto g = MakeGenerator(nullptr, nullptr);
  g->SetYear(c.Year);
  g->SetQuarter(c.Quarter);
  g->SetDateFrom(c.DateFrom);
  g->SetDateTo(c.DateTo);
  g->SetInclude2019(c.Include2019);
  EXPECT_EQ(g->GetFromDate(), QString::fromLatin1(c.From));
  EXPECT_EQ(g->GetToDate(), QString::fromLatin1(c.To));
  EXPECT_EQ(g->GetAssignmentFrom(), QString::fromLatin1(c.AssignmentFrom));
  EXPECT_EQ(g->GetAssignmentTo(), QString::fromLatin1(c.AssignmentTo));
}

// In the leap-year case, From comes from the set date 01.03.2024 + 0.75 and drops the time, so the
// day before it is 29.02.2024. In the next case only DateFrom is set, so To still comes from
// quarter 1: 31.03.2021.
INSTANTIATE_TEST_SUITE_P(
    Quarters, PeriodBounds,
    ::testing::Values(
        TBoundsCase{2021, 1, -1, -1, false, "01.01.2021", "31.03.2021", "01.01.2021", "31.12.2020"},
        TBoundsCase{2021, 2, -1, -1, false, "01.04.2021", "30.06.2021", "01.04.2021", "31.03.2021"},
        TBoundsCase{2021, 3, -1, -1, false, "01.07.2021", "30.09.2021", "01.07.2021", "30.06.2021"},
        TBoundsCase{2021, 4, -1, -1, false, "01.10.2021", "31.12.2021", "01.10.2021", "30.09.2021"},
        // Set dates win over the quarter; a time of day never reaches the text.
        TBoundsCase{2024, 1, EncodeDate(2024, 3, 1) + 0.75, EncodeDate(2024, 3, 31) + 0.5, false, "01.03.2024",
                    "31.03.2024", "01.03.2024", "29.02.2024"},
        TBoundsCase{2021, 1, EncodeDate(2021, 1, 1), -1, false, "01.01.2021", "31.03.2021", "01.01.2021",
                    "31.12.2020"},
        // The 2019 window moves only the assignment bounds.
        TBoundsCase{2021, 2, -1, -1, true, "01.04.2021", "30.06.2021", "01.07.2019", "01.07.2019"},
        TBoundsCase{2023, 4, EncodeDate(2023, 11, 15), -1, true, "15.11.2023", "31.12.2023", "01.07.2019",
                    "01.07.2019"}),
    [](const ::testing::TestParamInfo<TBoundsCase>& info) {
      // Quarters repeat across cases, so the index keeps the names unique, e.g. "Case4_Q1".
      return "Case" + std::to_string(info.index) + "_Q" + std::to_string(info.param.Quarter);
    });

// Dates start at -1, the value the bounds cases use for "unset".
TEST(PU2Generator, NewGeneratorHasBothDatesUnset) {
  auto g = MakeGenerator(nullptr, nullptr);
  EXPECT_EQ(g->DateFrom(), -1);
  EXPECT_EQ(g->DateTo(), -1);
  EXPECT_EQ(g->Main()->Name(), QStringLiteral("Main"));
  EXPECT_EQ(g->HireDismiss()->Name(), QStringLiteral("HireDismiss"));
  EXPECT_EQ(g->Position()->Name(), QStringLiteral("Position"));
  // This is the same writing order that the normalisation tests expect the Position dataset to get
  // back.
  EXPECT_EQ(g->Position()->IndexFieldNames(), QStringLiteral("insurance_number; ID_POST"));
  for (auto* ds : {g->Main(), g->HireDismiss(), g->Position(), g->Qualification(), g->PositionIds()}) {
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(ds->ProviderName(), QStringLiteral("dspQuery"));
  }
}

// The result is true only for the exact last day of the quarter before Year/Quarter. Quarter 1
// wraps to 31 December of the year before, so 2021 Q1 matches 31.12.2020 but not 31.12.2021.
TEST(PU2Generator, PreviousQuarterEnd) {
  struct TCase {
    int Year, Quarter;
    double Date;
    bool Expected;
  } cases[] = {
      {2021, 1, EncodeDate(2020, 12, 31), true},
      {2021, 1, EncodeDate(2020, 12, 30), false},
      {2021, 1, EncodeDate(2021, 12, 31), false},
      {2021, 1, EncodeDate(2020, 12, 31) + 0.25, false},  // a time of day never matches
      {2021, 1, 0, false},                                // a null date reads as 0
      {2021, 2, EncodeDate(2021, 3, 31), true},
      {2021, 3, EncodeDate(2021, 6, 30), true},
      {2021, 3, EncodeDate(2021, 6, 29), false},
      {2021, 3, EncodeDate(2021, 9, 30), false},
      {2024, 4, EncodeDate(2024, 9, 30), true},
  };
  // One generator serves every case, because each case sets both year and quarter before the
  // check.
  auto g = MakeGenerator(nullptr, nullptr);
  for (const TCase& c : cases) {
    g->SetYear(c.Year);
    g->SetQuarter(c.Quarter);
    EXPECT_EQ(g->IsPrevQuarterEnd(c.Date), c.Expected)
        << c.Year << " Q" << c.Quarter << " " << platform::FormatShortDate(c.Date).toStdString();
  }
}

// The stored seq values 100, 40 and 7 come back one higher, one counter per table.
TEST(PU2Generator, CountersFromSequenceTable) {
  TSequenceDb db({{QStringLiteral("second_pu"), 100}, {QStringLiteral("second_pu_r2"), 40},
                  {QStringLiteral("second_pu_hire_dismiss"), 7}});
  auto g = MakeGenerator(db.Connection(), nullptr);
  g->Prepare();
  // The writer increases the second_pu counter before use: first id 102.
  EXPECT_EQ(g->NextSecondPuId(), 101);
  EXPECT_EQ(g->NextR2Id(), 41);
  EXPECT_EQ(g->NextHireDismissId(), 8);
}

// Only second_pu_r2 has a row (5 gives 6); tables without a sequence row count from 1, as if their
// seq were 0.
TEST(PU2Generator, CounterOfTableWithoutSequenceRowStartsAtOne) {
  TSequenceDb db({{QStringLiteral("second_pu_r2"), 5}});
  auto g = MakeGenerator(db.Connection(), nullptr);
  g->Prepare();
  EXPECT_EQ(g->NextSecondPuId(), 1);
  EXPECT_EQ(g->NextR2Id(), 6);
  EXPECT_EQ(g->NextHireDismissId(), 1);
}

// SQLite creates sqlite_sequence only for AUTOINCREMENT tables, so this database has none and
// Prepare throws platform::Exception.
TEST(PU2Generator, DatabaseWithoutSequenceTableFailsInPrepare) {
  TSequenceDb db({}, false);
  auto g = MakeGenerator(db.Connection(), nullptr);
  EXPECT_THROW(g->Prepare(), platform::Exception);
}

// Quarters 0 and 5 with both dates unset give no bounds: Prepare throws EConvertError before any
// text is set, so HireDismiss keeps an empty command text.
TEST(PU2Generator, UnsetDateOutsideQuartersFailsInFirstPrepare) {
  TSequenceDb db;
  for (int quarter : {0, 5}) {
    auto g = MakeGenerator(db.Connection(), nullptr);
    g->SetQuarter(quarter);
    EXPECT_THROW(g->Prepare(), platform::EConvertError) << quarter;
    EXPECT_TRUE(g->HireDismiss()->CommandText().isEmpty());
  }
  // With both dates set the quarter is not needed for the bounds.
  auto g = MakeGenerator(db.Connection(), nullptr);
  g->SetQuarter(0);
  g->SetDateFrom(EncodeDate(2021, 4, 1));
  g->SetDateTo(EncodeDate(2021, 6, 30));
  EXPECT_NO_THROW(g->Prepare());
}

// Dates are replaced quoted and options bare, whatever the case of the name: ":To",
// ":Assignment_To" and both ":from" and ":FROM" are replaced. Worker categories "1" fill
// :workers_ids, and the excluded operations fill :operations.
TEST(PU2Generator, BuildSqlReplacesPlaceholdersWithoutRegardToCase) {
  auto g = MakeGenerator(nullptr, nullptr);
  g->SetIncludeDismiss(QStringLiteral("0"));
  g->SetPositionOutput(1);
  g->SetDivisionOutput(6);
  const QString text = QStringLiteral(
      "a :from b :To c :assignment_from d :Assignment_To e :general_place f :external_worker g :intrernal_worker "
      "h :workers_ids i :operations j :position_output k :division_output l :include_hire m :include_dismiss "
      "n :include_movement o :FROM");
  EXPECT_EQ(g->BuildSQL(text),
            QStringLiteral("a '01.04.2021' b '30.06.2021' c '01.04.2021' d '31.03.2021' e 220 f 222 g 221 h 1 "
                           "i -9876543 j 1 k 6 l 1 m 0 n 1 o '01.04.2021'"));
}

// BuildSQL replaces the placeholders first, then appends the division condition, then the extra
// filter. That order is why ":FROM" in the filter stays unreplaced.
TEST(PU2Generator, DivisionConditionThenExtraFilterUnreplaced) {
  TSequenceDb db;
  auto g = MakeGenerator(db.Connection(), nullptr);
  g->SetFilterByDivisions(true);
  g->SetIds(QVariantList{12, 40});
  g->SetExtraFilter(QStringLiteral(" AND P.WORK_FROM > :FROM"));
  EXPECT_EQ(g->BuildSQL(QStringLiteral("x = :TO")),
            QStringLiteral("x = '30.06.2021' AND (ASSIGNMENT.ID_DIVISION IN (12,40)) AND P.WORK_FROM > :FROM"));

  // Prepare applies the same order to each host text. HireDismiss and Qualification use the alias
  // A, while Position and PositionIds use ASSIGNMENT.
  g->Prepare();
  const QString tail = QStringLiteral(" AND P.WORK_FROM > :FROM");
  EXPECT_TRUE(g->HireDismiss()->CommandText().endsWith(
      QStringLiteral("OR (A.ID_WORK_KIND IS NULL)) AND (A.ID_DIVISION IN (12,40))") + tail));
  EXPECT_TRUE(g->Qualification()->CommandText().endsWith(
      QStringLiteral("BETWEEN '01.04.2021' AND '30.06.2021') AND (A.ID_DIVISION IN (12,40))") + tail));
  EXPECT_TRUE(
      g->Position()->CommandText().endsWith(QStringLiteral(" AND (ASSIGNMENT.ID_DIVISION IN (12,40))") + tail));
  EXPECT_TRUE(
      g->PositionIds()->CommandText().endsWith(QStringLiteral(" AND (ASSIGNMENT.ID_DIVISION IN (12,40))") + tail));
}

// Without SetFilterByDivisions(true), the ids add no IN condition.
TEST(PU2Generator, WithoutDivisionFilterOnlyExtraFilterIsAppended) {
  auto g = MakeGenerator(nullptr, nullptr);
  g->SetIds(QVariantList{12, 40});
  g->SetExtraFilter(QStringLiteral(" AND P.ID > 0"));
  EXPECT_EQ(g->BuildSQL(QStringLiteral("WHERE 1 = 1")), QStringLiteral("WHERE 1 = 1 AND P.ID > 0"));
}

// With seq 3, both Prepare calls leave the second_pu counter at 4, so a repeated Prepare neither
// advances the counter nor changes the texts.
TEST(PU2Generator, SecondPrepareKeepsTextsAndCounters) {
  TSequenceDb db({{QStringLiteral("second_pu"), 3}});
  auto g = MakeGenerator(db.Connection(), nullptr);
  g->Prepare();
  const QString first = g->Position()->CommandText();
  g->Prepare();
  EXPECT_EQ(g->Position()->CommandText(), first);
  EXPECT_EQ(g->NextSecondPuId(), 4);
  // No placeholder is left in any of the texts.
  for (auto* ds : {g->HireDismiss(), g->PositionIds(), g->Position(), g->Qualification()})
    EXPECT_FALSE(ds->CommandText().contains(QRegularExpression(QStringLiteral(":[A-Za-z]")))) << ds->CommandText().toStdString();
}

}  // namespace
