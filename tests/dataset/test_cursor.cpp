// Cursor moves, index order, editing and deleting under filter and index.
#include "DataSetFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dstest;
using platform::EDatabaseError;
using platform::TField;

namespace {

// Positions: tag, person number, post, assignment dates.
std::unique_ptr<TClientDataSet> Positions() {
  // Six rows arrive in order p1 to p6, with deliberate ties: p2 and p4 share ("111", 7), and p1
  // and p6 share ("222", 5). Both date columns hold some nulls.
  return MakeDataSet({{"TAG", TFieldType::String, 4},
                      {"insurance_number", TFieldType::String, 14},
                      {"ID_POST", TFieldType::Integer},
                      {"DATA_ASSIGNMENT", TFieldType::Date},
                      {"DATA_ASSIGNMENT_TO", TFieldType::Date}},
                     {{"p1", "222", 5, QDate(2021, 3, 1), QDate(2021, 5, 31)},
                      {"p2", "111", 7, QDate(2021, 1, 10), Null()},
                      {"p3", "222", 3, Null(), QDate(2021, 1, 1)},
                      {"p4", "111", 7, QDate(2021, 1, 10), QDate(2021, 2, 1)},
                      {"p5", "111", 2, QDate(2021, 3, 1), Null()},
                      {"p6", "222", 5, QDate(2021, 1, 10), Null()}});
}

// Tracing the date case: p3 has the only null DATA_ASSIGNMENT, so it leads. Of the 10 Jan rows, p2
// and p6 tie on a null end date and keep their arrival order, then p4 follows. Of the 1 Mar rows,
// p5's null end date goes before p1's date. The last case shows that names are trimmed and matched
// without regard to case, and that an empty part after ';' is ignored.
TEST(Index, OrdersByEveryFieldStablyWithNullsFirst) {
  struct Case {
    const char* index;
    QStringList tags;
  } cases[] = {
      {"", {"p1", "p2", "p3", "p4", "p5", "p6"}},
      // ties (p2/p4, p1/p6) keep the order of arrival
      {"insurance_number; ID_POST", {"p5", "p2", "p4", "p3", "p1", "p6"}},
      {"DATA_ASSIGNMENT;DATA_ASSIGNMENT_TO", {"p3", "p2", "p6", "p4", "p5", "p1"}},
      {" id_post ;", {"p5", "p3", "p1", "p6", "p2", "p4"}},
  };
  for (const auto& c : cases) {
    auto ds = Positions();
    ds->SetIndexFieldNames(c.index);
    EXPECT_EQ(Walk(*ds, "TAG"), c.tags) << c.index;
  }
}

// RecNo counts in the current order, so p4 is third, after p5 and p2. A failed SetIndexFieldNames
// leaves the earlier index text in place.
TEST(Index, KeepsTheCurrentRowAndRejectsUnknownFields) {
  auto ds = Positions();
  ASSERT_TRUE(ds->Locate("TAG", {"p4"}));
  ds->SetIndexFieldNames("insurance_number; ID_POST");
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p4");
  EXPECT_EQ(ds->RecNo(), 3);
  EXPECT_THROW(ds->SetIndexFieldNames("ID_POST;NOPE"), EDatabaseError);
  EXPECT_EQ(ds->IndexFieldNames(), "insurance_number; ID_POST");
}

// Bof holds on a freshly opened dataset, and RecNo starts at 1.
TEST(Navigation, EofBofAndRecNo) {
  auto ds = Positions();
  EXPECT_TRUE(ds->Bof());
  EXPECT_EQ(ds->RecNo(), 1);
  for (int i = 0; i < 5; ++i) ds->Next();
  EXPECT_FALSE(ds->Eof());
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p6");
  ds->Next();
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p6");  // stays on the last row
  ds->Prior();
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p5");
  ds->First();
  ds->Prior();
  EXPECT_TRUE(ds->Bof());
  ds->Last();
  EXPECT_EQ(ds->RecNo(), 6);
}

TEST(Navigation, RecNoMovesAndRecordValueReadsWithoutMoving) {
  auto ds = Positions();
  ds->SetIndexFieldNames("ID_POST");  // p5 p3 p1 p6 p2 p4, still on p1
  const int tag = ds->FieldByName("TAG")->Index();
  // RecordValue takes a 1-based row number in the current order and a field index. Row 4 here is
  // p6, and reading it leaves the cursor on p1 at row 3.
  EXPECT_EQ(ds->RecordValue(4, tag).toString(), "p6");
  EXPECT_EQ(ds->RecNo(), 3);
  ds->SetRecNo(1);
  ds->SetRecNo(3);
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p1");
  ds->Edit();
  ds->FieldByName("TAG")->SetAsString("x1");
  EXPECT_EQ(ds->RecordValue(3, tag).toString(), "x1");  // the edit buffer
  ds->SetRecNo(99);                                      // posts, then the last row
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p4");
  EXPECT_EQ(ds->RecordValue(3, tag).toString(), "x1");
  // Row 7 is past the six rows, so the value read is null.
  EXPECT_TRUE(platform::VarIsNull(ds->RecordValue(7, tag)));
}

// Under the filter the date order is p2, p4, p5. Moving p2's start date to 1 Jun 2021 sends it
// last, and the cursor follows it to row 3 rather than staying at row 1.
TEST(Editing, PostedRowThatMovesInTheIndexStaysCurrent) {
  auto ds = Positions();
  ds->SetIndexFieldNames("DATA_ASSIGNMENT;DATA_ASSIGNMENT_TO");
  ds->SetFilter("insurance_number = '111'");
  ds->SetFiltered(true);
  ASSERT_EQ(Walk(*ds, "TAG"), (QStringList{"p2", "p4", "p5"}));
  ds->First();  // p2
  ds->Edit();
  ds->FieldByName("DATA_ASSIGNMENT")->SetAsString("01.06.2021");
  ds->Post();
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p2");
  EXPECT_EQ(ds->RecNo(), 3);
  EXPECT_TRUE(ds->Bof() == false);
  ds->Next();
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(Walk(*ds, "TAG"), (QStringList{"p4", "p5", "p2"}));
}

// A posted row stands where a fresh build of the view would put it, and
// stays the current row, whether it keeps its place, moves, or ties with a
// neighbour (ties go by order of arrival).
TEST(Editing, PostedRowTakesThePlaceAFreshViewGivesIt) {
  // Each case sets one row's ID_POST and posts, and the expected order comes from a clone taken
  // after the post. Under the second filter p3 (222, post 3) is hidden, so it is skipped. A row
  // that the edit drops from the filter, such as p1 set to post 2, has no place, so only the walk
  // is compared.
  struct Case {
    const char* tag;
    int post;
  };
  const Case cases[] = {{"p5", 4}, {"p5", 5}, {"p5", 7}, {"p5", 1}, {"p1", 2}, {"p1", 9},
                        {"p3", 3}, {"p3", 6}, {"p6", 5}, {"p6", 0}, {"p2", 7}, {"p4", 2}};
  for (const char* filter : {"", "insurance_number = '111' or ID_POST > 3"}) {
    for (const Case& c : cases) {
      auto ds = Positions();
      ds->SetIndexFieldNames("ID_POST");
      ds->SetFilter(filter);
      ds->SetFiltered(true);
      if (!ds->Locate("TAG", {c.tag})) continue;  // hidden by the filter
      ds->Edit();
      ds->FieldByName("ID_POST")->SetAsInteger(c.post);
      ds->Post();
      const QString where = QStringLiteral("%1 -> %2 under '%3'").arg(c.tag).arg(c.post).arg(filter);
      TClientDataSet fresh;
      fresh.CloneCursor(ds.get());
      const QStringList expected = Walk(fresh, "TAG");
      const int place = int(expected.indexOf(c.tag));
      if (place >= 0) {
        EXPECT_EQ(ds->FieldByName("TAG")->AsString(), c.tag) << qPrintable(where);
        EXPECT_EQ(ds->RecNo(), place + 1) << qPrintable(where);
        EXPECT_FALSE(ds->Eof()) << qPrintable(where);
      }
      EXPECT_EQ(Walk(*ds, "TAG"), expected) << qPrintable(where);
    }
  }
}

// The visible rows are p2, p4 and p5. Once a posted row no longer matches the filter, the cursor
// goes to the next visible row. When no row follows, it sets Eof, and only p2 is left in the
// count.
TEST(Editing, PostedRowThatLeavesTheFilterGivesWayToTheNextRow) {
  auto ds = Positions();
  ds->SetFilter("insurance_number = '111'");
  ds->SetFiltered(true);
  ds->Next();  // p4
  ds->Edit();
  ds->FieldByName("insurance_number")->SetAsString("333");
  ds->Post();
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p5");
  EXPECT_FALSE(ds->Eof());
  ds->Edit();  // the last row leaves too: Eof
  ds->FieldByName("insurance_number")->Clear();
  ds->Post();
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(ds->RecordCount(), 1);
}

// SetValue converts the text "9" for the integer field. Moving with Next posts the pending edit,
// and Cancel drops the later change, going back to the posted 9.
TEST(Editing, NavigationPostsAndCancelRestores) {
  auto ds = Positions();
  ds->Edit();
  ds->FieldByName("ID_POST")->SetValue("9");
  EXPECT_EQ(ds->FieldByName("ID_POST")->AsInteger(), 9);  // the edit buffer
  ds->Next();
  ds->First();
  EXPECT_EQ(ds->FieldByName("ID_POST")->AsInteger(), 9);
  ds->Edit();
  ds->FieldByName("ID_POST")->SetAsInteger(1);
  ds->Cancel();
  EXPECT_EQ(ds->FieldByName("ID_POST")->AsInteger(), 9);
  EXPECT_EQ(ds->State(), platform::TDataSetState::Browse);
}

// Cancelling an Append returns to the row that was current before it. The posted p7 ties with p2
// and p4 on ("111", 7) and, being the newest, goes after them.
TEST(Editing, AppendTakesItsPlaceInTheIndexAndCancelReturns) {
  auto ds = Positions();
  ds->SetIndexFieldNames("insurance_number; ID_POST");
  ds->Locate("TAG", {"p3"});
  ds->Append();
  EXPECT_EQ(ds->State(), platform::TDataSetState::Insert);
  ds->Cancel();
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p3");
  EXPECT_EQ(ds->RecordCount(), 6);
  ds->Append();
  ds->FieldByName("TAG")->SetAsString("p7");
  ds->FieldByName("insurance_number")->SetAsString("111");
  ds->FieldByName("ID_POST")->SetAsInteger(7);
  ds->Post();
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p7");
  EXPECT_EQ(Walk(*ds, "TAG"), (QStringList{"p5", "p2", "p4", "p7", "p3", "p1", "p6"}));
}

// while (!Eof) { if (x) Delete(); else Next(); } visits every row once.
TEST(Deleting, WhileWalkingVisitsEveryRowOnce) {
  struct Case {
    const char* name;
    std::function<bool(const QString&)> drop;
    QStringList left;
  } cases[] = {
      {"none", [](const QString&) { return false; }, {"p1", "p2", "p3", "p4", "p5", "p6"}},
      {"all", [](const QString&) { return true; }, {}},
      {"first", [](const QString& t) { return t == "p1"; }, {"p2", "p3", "p4", "p5", "p6"}},
      {"last", [](const QString& t) { return t == "p6"; }, {"p1", "p2", "p3", "p4", "p5"}},
      {"two in a row", [](const QString& t) { return t == "p3" || t == "p4"; }, {"p1", "p2", "p5", "p6"}},
      {"last two", [](const QString& t) { return t == "p5" || t == "p6"; }, {"p1", "p2", "p3", "p4"}},
      {"every other", [](const QString& t) { return t.back().digitValue() % 2 == 0; }, {"p1", "p3", "p5"}},
  };
  for (const auto& c : cases) {
    auto ds = Positions();
    QStringList visited;
    ds->First();
    while (!ds->Eof()) {
      const QString tag = ds->FieldByName("TAG")->AsString();
      visited << tag;
      if (c.drop(tag))
        ds->Delete();
      else
        ds->Next();
    }
    EXPECT_EQ(visited, (QStringList{"p1", "p2", "p3", "p4", "p5", "p6"})) << c.name;
    EXPECT_EQ(Walk(*ds, "TAG"), c.left) << c.name;
    EXPECT_EQ(ds->RecordCount(), c.left.size()) << c.name;
  }
}

// The visible rows in ID_POST order are p3, p1, p6. Deleting p1 moves to p6, and deleting that
// last row leaves Eof. A third Delete still removes p3 and empties the view, after which Delete
// and Edit throw. Turning the filter off shows the three 111 rows again.
TEST(Deleting, UnderFilterAndIndexMovesToTheFollowingRow) {
  auto ds = Positions();
  ds->SetIndexFieldNames("ID_POST");
  ds->SetFilter("insurance_number = '222'");
  ds->SetFiltered(true);
  ASSERT_EQ(Walk(*ds, "TAG"), (QStringList{"p3", "p1", "p6"}));
  ds->First();
  ds->Next();
  ds->Delete();
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p6");
  ds->Delete();
  EXPECT_TRUE(ds->Eof());
  ds->Delete();
  EXPECT_TRUE(ds->IsEmpty());
  EXPECT_THROW(ds->Delete(), EDatabaseError);
  EXPECT_THROW(ds->Edit(), EDatabaseError);
  ds->SetFiltered(false);
  EXPECT_EQ(ds->RecordCount(), 3);
}

// A shorter key matches the first row in index order with that prefix, and the text "7" matches
// the integer post. A failed FindKey keeps the cursor where it was. Locate works on any fields,
// and a null value matches nulls: of p2, p5 and p6, which have no end date, p5 comes first in this
// index.
TEST(Search, FindKeyAndLocate) {
  auto ds = Positions();
  ds->SetIndexFieldNames("insurance_number; ID_POST");
  EXPECT_TRUE(ds->FindKey({"222"}));
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p3");  // first of the key
  EXPECT_TRUE(ds->FindKey({"111", "7"}));
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p2");
  EXPECT_FALSE(ds->FindKey({"111", 4}));
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p2");  // stays
  EXPECT_FALSE(ds->FindKey({"000"}));

  EXPECT_TRUE(ds->Locate("insurance_number;DATA_ASSIGNMENT", {"222", QDate(2021, 1, 10)}));
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p6");
  EXPECT_TRUE(ds->Locate("data_assignment_to", {Null()}));
  EXPECT_EQ(ds->FieldByName("TAG")->AsString(), "p5");  // first in index order
  EXPECT_FALSE(ds->Locate("TAG", {"p9"}));
  ds->SetFilter("ID_POST = 7");
  ds->SetFiltered(true);
  EXPECT_FALSE(ds->Locate("TAG", {"p1"}));  // hidden by the filter

  TClientDataSet plain;
  // FindKey needs an index, so the clone given an empty index text throws.
  plain.CloneCursor(ds.get());
  plain.SetIndexFieldNames("");
  EXPECT_THROW(plain.FindKey({"111"}), EDatabaseError);
}

TEST(Closed, OperationsRaiseTheClosedDatasetError) {
  std::function<void(TClientDataSet&)> ops[] = {
      [](TClientDataSet& ds) { ds.First(); },
      [](TClientDataSet& ds) { ds.Next(); },
      [](TClientDataSet& ds) { (void)ds.Eof(); },
      [](TClientDataSet& ds) { (void)ds.RecordCount(); },
      [](TClientDataSet& ds) { ds.FieldByName("TAG"); },
      [](TClientDataSet& ds) { ds.Edit(); },
      [](TClientDataSet& ds) { ds.Append(); },
      [](TClientDataSet& ds) { ds.Delete(); },
      [](TClientDataSet& ds) { ds.FindKey({"1"}); },
      [](TClientDataSet& ds) { ds.Locate("TAG", {"p1"}); },
  };
  // Every operation must throw the closed-dataset error, both on a dataset that was never opened
  // and on one that was opened and then closed.
  TClientDataSet never;
  auto closed = Positions();
  TField* tag = closed->FieldByName("TAG");
  closed->Close();
  for (auto* ds : {&never, closed.get()}) {
    for (size_t i = 0; i < std::size(ops); ++i) {
      try {
        ops[i](*ds);
        ADD_FAILURE() << "operation " << i << " ran on a closed dataset";
      } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Cannot perform this operation on a closed dataset");
      }
    }
  }
  // A field taken before Close throws when read, and lookups by name find nothing while the
  // dataset is closed.
  EXPECT_THROW(tag->AsString(), EDatabaseError);
  EXPECT_EQ(closed->FindField("TAG"), nullptr);
  // Filter and index texts wait for the next open.
  closed->SetIndexFieldNames("ID_POST");
  closed->SetFilter("insurance_number = '222'");
  closed->SetFiltered(true);
  EXPECT_FALSE(closed->Active());
}

}  // namespace
