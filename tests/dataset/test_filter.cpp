// Filter texts: literals, null and empty text, conversion to the field's
// type, logic, errors, and the hash indexes behind equality filters.
#include "DataSetFixtures.h"
#include "platform/dataset/DataFilter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace dstest;
using platform::EDatabaseError;
using platform::TFieldDef;

namespace {

std::unique_ptr<TClientDataSet> People() {
  return MakeDataSet(
      {{"ID", TFieldType::String, 10}, {"ID_PERSON", TFieldType::Integer}, {"NAME", TFieldType::String, 40},
       {"BORN", TFieldType::Date}, {"CATEGORY", TFieldType::String, 5}, {"SCORE", TFieldType::Float}},
      {{"A1", 17, "O'Brien", QDate(1980, 5, 1), Null(), 1.5},
       {"A2", 18, "Smith", Null(), "", 2.0},
       {"A3", 17, "smith", QDate(1990, 1, 31), "X", -3.25},
       {"A4", Null(), QString::fromUtf8("Иванов"), QDate(1975, 12, 31), "Y", Null()}});
}

QStringList Ids(TClientDataSet& ds) { return Walk(ds, "ID"); }

// Through a cursor over People(): a new row A5 of person 17, and A1 deleted.
void AppendA5DeleteA1(TClientDataSet& cursor) {
  cursor.Append();
  cursor.FieldByName("ID")->SetAsString("A5");
  cursor.FieldByName("ID_PERSON")->SetAsInteger(17);
  cursor.Post();
  cursor.Locate("ID", {"A1"});
  cursor.Delete();
}

struct FilterCase {
  const char* filter;
  QStringList ids;
};

class FilterSelects : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterSelects, RowsInArrivalOrder) {
  auto ds = People();
  ds->SetFilter(QString::fromUtf8(GetParam().filter));
  ds->SetFiltered(true);
  EXPECT_EQ(Ids(*ds), GetParam().ids) << GetParam().filter;
  EXPECT_EQ(ds->RecordCount(), GetParam().ids.size());
}

// Several texts differ only in their literals, so that a text is also read
// after one of its shape (see SameShapeWithOtherLiteralsSelectsAsAFreshText).
const FilterCase kFilterCases[] = {
    FilterCase{"NAME = 'O''Brien'", {"A1"}},
    FilterCase{"ID_PERSON = '17'", {"A1", "A3"}},          // quoted literal into an integer
    FilterCase{"id_person = 17", {"A1", "A3"}},            // field names without regard to case
    FilterCase{"ID_PERSON = ''", {"A4"}},                  // empty text against a number is null
    FilterCase{"ID_PERSON <> 17", {"A2"}},                 // a null number never compares
    FilterCase{"ID_PERSON = NULL", {"A4"}},
    FilterCase{"CATEGORY = ''", {"A1", "A2"}},             // null and '' are one text value
    FilterCase{"CATEGORY IS NULL", {"A1", "A2"}},
    FilterCase{"CATEGORY <> ''", {"A3", "A4"}},
    FilterCase{"CATEGORY is not null", {"A3", "A4"}},
    FilterCase{"NAME = 'Smith'", {"A2"}},                  // texts compare exactly
    FilterCase{"NAME = 'Иванов'", {"A4"}},
    FilterCase{"BORN = '31.01.1990'", {"A3"}},             // literal read as a date
    FilterCase{"BORN < '01.01.1985'", {"A1", "A4"}},       // dates as dates, null left out
    FilterCase{"BORN IS NULL", {"A2"}},
    FilterCase{"SCORE >= -3.25 AND SCORE < 2", {"A1", "A3"}},
    FilterCase{"SCORE > '1,5'", {"A2"}},
    FilterCase{"ID = 'A1' OR ID = 'A4'", {"A1", "A4"}},
    FilterCase{"NOT (ID = 'A1') AND ID_PERSON = 17", {"A3"}},
    FilterCase{"ID = 'A1' AND ( (CATEGORY = '') or (NAME = 'Smith'))", {"A1"}},
    FilterCase{"(ID_PERSON = '17' AND CATEGORY = 'X') OR ID = 'A2'", {"A2", "A3"}},
    FilterCase{"'A2' = ID", {"A2"}},                       // literal on the left
    FilterCase{"17 > ID_PERSON", {}},
    FilterCase{"   ", {"A1", "A2", "A3", "A4"}},           // blank filter: no filter
    FilterCase{"ID_PERSON = '18'", {"A2"}},
    FilterCase{"NAME = 'smith'", {"A3"}},
    FilterCase{"SCORE >= -2 AND SCORE < 2", {"A1"}},
    FilterCase{"ID = 'A3' OR ID = 'A2'", {"A2", "A3"}},
    FilterCase{"18 > ID_PERSON", {"A1", "A3"}},
    FilterCase{"'A3' = ID", {"A3"}},
    FilterCase{"CATEGORY = 'X'", {"A3"}},
    FilterCase{"BORN < '01.01.1979'", {"A4"}},
    FilterCase{"NAME = 'Smith' OR NAME = 'O''Brien'", {"A1", "A2"}},
    FilterCase{"NAME <> '''' AND NAME <> 'O''Brien'", {"A2", "A3", "A4"}},
    FilterCase{"NAME <> 'O''Brien' AND NAME <> ''''", {"A2", "A3", "A4"}},
    // More literals than a filter keeps without the heap, the second text's
    // last one blank.
    FilterCase{"ID <> 'A9' AND ID <> 'A8' AND ID <> 'A7' AND ID <> 'A6' AND CATEGORY = 'X'", {"A3"}},
    FilterCase{"ID <> 'A3' AND ID <> 'A8' AND ID <> 'A7' AND ID <> 'A6' AND CATEGORY = ''", {"A1", "A2"}}};

INSTANTIATE_TEST_SUITE_P(Cases, FilterSelects, ::testing::ValuesIn(kFilterCases));

// One cursor reads every text of the table, forwards and backwards: a text
// whose shape is known from another one (other values, a blank value that
// reads as null, a quote doubled) selects exactly what a fresh one does.
TEST(Filter, SameShapeWithOtherLiteralsSelectsAsAFreshText) {
  auto ds = People();
  ds->SetFiltered(true);
  for (const bool backwards : {false, true}) {
    for (size_t i = 0; i < std::size(kFilterCases); ++i) {
      const FilterCase& c = kFilterCases[backwards ? std::size(kFilterCases) - 1 - i : i];
      ds->SetFilter(QString::fromUtf8(c.filter));
      EXPECT_EQ(Ids(*ds), c.ids) << c.filter << (backwards ? " (backwards)" : "");
    }
  }
}

struct BadFilter {
  const char* filter;
  const char* mentions;  // besides the filter text itself
};

class FilterRejects : public ::testing::TestWithParam<BadFilter> {};

TEST_P(FilterRejects, WithTheTextInTheMessageAndTheOldFilterKept) {
  auto ds = People();
  ds->SetFiltered(true);
  // Good texts of the shapes of bad ones first: a known shape lets no bad
  // literal through.
  for (const char* good : {"ID_PERSON = '17'", "BORN = '31.01.1990'", "ID = 'A1' AND ID = 'A1'"})
    ds->SetFilter(QString::fromUtf8(good));
  ds->SetFilter("ID = 'A2'");
  const QString bad = QString::fromUtf8(GetParam().filter);
  try {
    ds->SetFilter(bad);
    FAIL() << "accepted: " << GetParam().filter;
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(bad)) << e.what();
    EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().mentions))) << e.what();
  }
  EXPECT_EQ(ds->Filter(), "ID = 'A2'");
  EXPECT_EQ(Ids(*ds), QStringList{"A2"});
}

INSTANTIATE_TEST_SUITE_P(Cases, FilterRejects,
                         ::testing::Values(BadFilter{"ID = ", ""}, BadFilter{"ID = 'A1", ""},
                                           BadFilter{"ID 'A1'", ""}, BadFilter{"(ID = 'A1'", ""},
                                           BadFilter{"ID = 'A1' AND", ""}, BadFilter{"ID = 'A1' XOR ID = 'A2'", ""},
                                           BadFilter{"ID_PERSON = 'abc'", "abc"}, BadFilter{"BORN = '32.13.2020'", ""},
                                           BadFilter{"NOSUCH = 1", "NOSUCH"}, BadFilter{"ID == 'A1'", ""},
                                           // a value holding %n is quoted as it stands
                                           BadFilter{"ID = %1", "unexpected '%' at position 6"},
                                           BadFilter{"ID = 'x%2%1' AND", "at position 17"}));

// Nesting is bounded so that a hostile text cannot exhaust the stack; chains
// of AND and OR of any length are matched without deep recursion.
QString Repeated(const QString& part, int times) {
  QString s;
  for (int i = 0; i < times; ++i) s += part;
  return s;
}

QString Nested(int depth, const QString& inner) {
  return Repeated("(", depth) + inner + Repeated(")", depth);
}

TEST(Filter, NestingUpToTheLimitWorksAndDeeperIsRefused) {
  const int limit = platform::dataset::TFilter::MaxNesting;
  const QString tooDeep = QString("nested deeper than %1 levels").arg(limit);
  struct Case {
    QString filter;
    QStringList ids;   // the rows selected when accepted
    QString refusal;   // a part of the error text when refused
  };
  const Case cases[] = {
      {Nested(limit, "ID = 'A3'"), {"A3"}, {}},
      {Repeated("NOT ", limit) + "ID = 'A3'", {"A3"}, {}},
      {Repeated("NOT (", limit / 2) + "ID <> 'A3'" + Repeated(")", limit / 2), {"A1", "A2", "A4"}, {}},
      {Nested(limit + 1, "ID = 'A3'"), {}, tooDeep},
      {Repeated("NOT ", limit + 1) + "ID = 'A3'", {}, tooDeep},
      {Nested(20000, "ID = 'A3'"), {}, tooDeep},
      {Repeated("NOT ", 50000) + "ID = 'A3'", {}, tooDeep},
      {Repeated("(", 20000), {}, tooDeep},
      {Repeated("NOT AND ", 50000), {}, "unexpected 'AND'"},
  };
  for (const Case& c : cases) {
    auto ds = People();
    try {
      ds->SetFilter(c.filter);
      ds->SetFiltered(true);
      EXPECT_TRUE(c.refusal.isEmpty()) << "accepted: " << c.filter.left(60).toStdString();
      EXPECT_EQ(Ids(*ds), c.ids) << c.filter.left(60).toStdString();
    } catch (const EDatabaseError& e) {
      EXPECT_FALSE(c.refusal.isEmpty()) << e.what();
      EXPECT_TRUE(e.Message().contains(c.refusal)) << e.Message().right(120).toStdString();
    }
  }
}

TEST(Filter, LongChainsOfAndAndOrMatch) {
  struct Case {
    QString filter;
    QStringList ids;
  };
  const Case cases[] = {
      {Repeated("ID_PERSON = 17 AND ", 50000) + "ID = 'A3'", {"A3"}},
      {Repeated("ID = 'none' OR ", 50000) + "ID = 'A2'", {"A2"}},
      {Repeated("NOT ID = 'A1' AND ", 50000) + "NOT ID = 'A4'", {"A2", "A3"}},
      {Repeated("ID = 'A1' AND ID_PERSON = 18 OR ", 30000) + "(ID = 'A4' OR ID = 'A2') AND NOT (ID = 'A4')", {"A2"}},
      {Repeated("(ID = 'none') OR ", 30000) + Nested(50, "ID = 'A1' OR ID = 'A3'"), {"A1", "A3"}},
  };
  for (const Case& c : cases) {
    auto ds = People();
    ds->SetFilter(c.filter);
    ds->SetFiltered(true);
    EXPECT_EQ(Ids(*ds), c.ids) << c.filter.right(60).toStdString();
  }
}

// Found by fuzzing: a number far outside the calendar compared with a date
// field was converted through an integer it does not fit.
TEST(Filter, DateFieldAgainstANumberOutsideTheCalendarHoldsNoRow) {
  auto ds = MakeDataSet({{"ID", TFieldType::String, 10}, {"D", TFieldType::Date}, {"F", TFieldType::Float}},
                        {{"A1", QDate(1980, 5, 1), -1e308},
                         {"A2", QDate(1980, 5, 1), 1e300},
                         {"A3", QDate(1980, 5, 1), std::numeric_limits<double>::infinity()},
                         {"A4", QDate(1980, 5, 1), 30000.0}});
  for (const char* filter : {"D < F", "D > F", "D = F", "D <> F"}) {
    ds->SetFilter(filter);
    ds->SetFiltered(true);
    const QStringList expected = QString(filter) == "D < F" || QString(filter) == "D <> F" ? QStringList{"A4"} : QStringList{};
    EXPECT_EQ(Ids(*ds), expected) << filter;
  }
}

TEST(Filter, SwitchingOnMovesToTheFirstRowAndTextWhileOffWaits) {
  auto ds = People();
  ds->SetFilter("ID_PERSON = 17");
  EXPECT_EQ(ds->RecordCount(), 4);  // not in force yet
  ds->Last();
  ds->SetFiltered(true);
  EXPECT_EQ(ds->FieldByName("ID")->AsString(), "A1");
  EXPECT_FALSE(ds->Eof());
  ds->Next();
  ds->SetFilter("ID_PERSON = 18");
  EXPECT_EQ(ds->FieldByName("ID")->AsString(), "A2");
  ds->SetFilter("ID_PERSON = 99");
  EXPECT_TRUE(ds->Eof());
  EXPECT_TRUE(ds->IsEmpty());
  EXPECT_EQ(ds->RecNo(), 0);
  ds->SetFiltered(false);
  EXPECT_EQ(ds->RecordCount(), 4);
}

// The hash index behind an equality filter must follow every change of the
// rows, whichever cursor made it.
// The index remembers the bucket it gave last: a key asked for again after
// rows came, went or grew the index answers with the rows as they are now.
TEST(Filter, AKeyAskedForAgainSeesTheRowsAsTheyAreNow) {
  auto ds = People();
  TClientDataSet other;
  other.CloneCursor(ds.get());
  ds->SetFiltered(true);
  ds->SetFilter("ID = 'A9'");
  EXPECT_EQ(Ids(*ds), QStringList{});
  for (int i = 0; i < 300; ++i) {  // enough new keys to make the index grow
    other.Append();
    other.FieldByName("ID")->SetAsString(i == 150 ? QStringLiteral("A9") : QStringLiteral("N%1").arg(i));
    other.Post();
  }
  EXPECT_EQ(Ids(*ds), QStringList{"A9"});

  ds->SetFilter("ID = 'A2'");
  ASSERT_EQ(Ids(*ds), QStringList{"A2"});
  other.Locate("ID", {"A2"});
  other.Edit();
  other.FieldByName("ID")->SetAsString("A7");  // the key's only row leaves it
  other.Post();
  EXPECT_EQ(Ids(*ds), QStringList{});
  other.Edit();
  other.FieldByName("ID")->SetAsString("A2");  // and comes back
  other.Post();
  EXPECT_EQ(Ids(*ds), QStringList{"A2"});
}

TEST(Filter, EqualityFiltersSeeEditsAppendsAndDeletes) {
  auto ds = People();
  TClientDataSet other;
  other.CloneCursor(ds.get());
  ds->SetFilter("ID_PERSON = 17");
  ds->SetFiltered(true);
  ASSERT_EQ(Ids(*ds), (QStringList{"A1", "A3"}));  // index on ID_PERSON built

  other.Locate("ID", {"A2"});
  other.Edit();
  other.FieldByName("ID_PERSON")->SetAsString("17");
  other.Post();
  AppendA5DeleteA1(other);

  EXPECT_EQ(Ids(*ds), (QStringList{"A2", "A3", "A5"}));
  ds->SetFilter("ID_PERSON = 18");
  EXPECT_EQ(Ids(*ds), QStringList{});
  ds->SetFilter("ID = 'A5' AND ID_PERSON = 17");
  EXPECT_EQ(Ids(*ds), QStringList{"A5"});
}

// Setting the filter text in force again must show the rows as they are
// now, whoever changed them since, and stand on the first of them (also
// when a row now sorts before the one that was first).
TEST(Filter, SameTextAgainShowsTheRowsAsTheyAreNow) {
  struct Case {
    const char* what;
    std::function<void(TClientDataSet& own, TClientDataSet& other)> change;
    QStringList ids;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](TClientDataSet&, TClientDataSet&) {}, {"A1", "A3"}},
      {"own edit leaves the filter",
       [](TClientDataSet& own, TClientDataSet&) {
         own.First();
         own.Edit();
         own.FieldByName("ID_PERSON")->SetAsInteger(18);
         own.Post();
       },
       {"A3"}},
      {"own edit keeps the row",
       [](TClientDataSet& own, TClientDataSet&) {
         own.Last();
         own.Edit();
         own.FieldByName("NAME")->SetAsString("Jones");
         own.Post();
       },
       {"A3", "A1"}},
      {"other cursor's edit enters the filter",
       [](TClientDataSet&, TClientDataSet& other) {
         other.Locate("ID", {"A4"});
         other.Edit();
         other.FieldByName("ID_PERSON")->SetAsInteger(17);
         other.FieldByName("NAME")->SetAsString("Adams");
         other.Post();
       },
       {"A4", "A1", "A3"}},
      {"other cursor's append and delete",
       [](TClientDataSet&, TClientDataSet& other) { AppendA5DeleteA1(other); },
       {"A5", "A3"}},  // a null name sorts first
  };
  for (const char* text : {"ID_PERSON = 17", "ID_PERSON = 17 AND ID <> 'A9'", "ID_PERSON >= 17 AND ID_PERSON <= 17"}) {
    for (const Case& c : cases) {
      auto ds = People();
      TClientDataSet other;
      other.CloneCursor(ds.get());
      ds->SetIndexFieldNames("NAME");
      ds->SetFilter(text);
      ds->SetFiltered(true);
      ASSERT_EQ(Ids(*ds), (QStringList{"A1", "A3"}));
      ds->Last();
      c.change(*ds, other);  // the other cursor's changes reach ds only now
      TRecorder recorder;
      ds->AddObserver(&recorder);
      ds->SetFilter(text);
      EXPECT_EQ(recorder.Changed, 1) << c.what;
      ds->RemoveObserver(&recorder);
      EXPECT_EQ(ds->RecNo(), c.ids.isEmpty() ? 0 : 1) << text << ": " << c.what;
      EXPECT_EQ(ds->FieldByName("ID")->AsString(), c.ids.value(0)) << text << ": " << c.what;
      EXPECT_EQ(ds->RecordCount(), c.ids.size()) << text << ": " << c.what;
      EXPECT_EQ(Ids(*ds), c.ids) << text << ": " << c.what;
    }
  }
}

// An AND of equalities is answered from the hash index of one of its
// fields; the rows and their order must be those a scan of every row gives
// (the NOT NOT form cannot use an index), with and without an index order,
// also after edits moved rows between the buckets.
TEST(Filter, AndOfEqualitiesGivesTheRowsAndOrderOfAScan) {
  QVector<QVector<QVariant>> rows;
  quint32 x = 12345;
  auto next = [&x](int n) {
    x = x * 1103515245u + 12345u;
    return int((x >> 16) % quint32(n));
  };
  for (int i = 0; i < 300; ++i) {
    const int k = next(4);
    rows.push_back({QStringLiteral("R%1").arg(i), next(5), k == 0 ? Null() : QVariant(QStringLiteral("c%1").arg(k)),
                    QDate(2021, 1, 1 + next(3)), next(7) * 0.5});
  }
  // A few rows with buckets small enough that the first one found is taken.
  rows.push_back({"S1", 9, "c9", QDate(2021, 1, 1), 1.0});
  rows.push_back({"S2", 9, Null(), QDate(2021, 1, 2), 1.0});
  rows.push_back({"S3", 9, "c9", QDate(2021, 1, 2), 2.0});
  rows.push_back({"S4", 8, "c9", QDate(2021, 1, 3), 1.0});
  // A few rows with buckets small enough that the first one found is taken.
  rows.push_back({"S1", 9, "c9", QDate(2021, 1, 1), 1.0});
  rows.push_back({"S2", 9, Null(), QDate(2021, 1, 2), 1.0});
  rows.push_back({"S3", 9, "c9", QDate(2021, 1, 2), 2.0});
  rows.push_back({"S4", 8, "c9", QDate(2021, 1, 3), 1.0});
  auto ds = MakeDataSet({{"ID", TFieldType::String, 10},
                         {"ID_PERSON", TFieldType::Integer},
                         {"CATEGORY", TFieldType::String, 5},
                         {"BORN", TFieldType::Date},
                         {"SCORE", TFieldType::Float}},
                        rows);
  TClientDataSet scan;
  scan.CloneCursor(ds.get());
  const char* filters[] = {"ID_PERSON = 3 AND CATEGORY = 'c2'",
                           "CATEGORY = '' AND ID_PERSON = 1 AND BORN = '02.01.2021'",
                           "ID_PERSON = 4 AND CATEGORY IS NULL AND SCORE = 1.5",
                           "(ID_PERSON = 0 AND CATEGORY = 'c1') AND (BORN = '03.01.2021' or SCORE = 0)",
                           "ID_PERSON = 2 AND ID_PERSON = 3",
                           "ID_PERSON = 9 AND CATEGORY = 'c9'",
                           "CATEGORY = 'c9' AND ID_PERSON = 9 AND SCORE = 1"};
  auto compare = [&](const char* stage) {
    for (const char* index : {"", "SCORE;BORN", "CATEGORY"}) {
      ds->SetIndexFieldNames(index);
      scan.SetIndexFieldNames(index);
      for (const char* f : filters) {
        ds->SetFilter(f);
        ds->SetFiltered(true);
        scan.SetFilter(QStringLiteral("NOT (NOT (%1))").arg(QLatin1String(f)));
        scan.SetFiltered(true);
        const QStringList expected = Ids(scan);
        EXPECT_EQ(Ids(*ds), expected) << stage << " / " << index << " / " << f;
        EXPECT_FALSE(expected.isEmpty() && QLatin1String(f) != QLatin1String("ID_PERSON = 2 AND ID_PERSON = 3"))
            << "the case selects nothing: " << f;
      }
    }
  };
  compare("as loaded");
  // Edits through a third cursor move rows between buckets.
  TClientDataSet editor;
  editor.CloneCursor(ds.get());
  editor.SetFiltered(false);
  int i = 0;
  for (editor.First(); !editor.Eof(); editor.Next(), ++i) {
    if (i % 3 != 0) continue;
    editor.Edit();
    editor.FieldByName("ID_PERSON")->SetAsInteger((i / 3) % 5);
    editor.FieldByName("CATEGORY")->SetAsString(i % 2 ? "c2" : "");
    editor.Post();
  }
  compare("after edits");
}

}  // namespace
