// Clones, master-detail links, notifications and opening through the server.
#include "DataSetFixtures.h"

#include "platform/core/Interface.h"

#include <gtest/gtest.h>

using namespace dstest;
using platform::EDatabaseError;
using platform::TIntfPtr;

namespace {

std::unique_ptr<TClientDataSet> Persons() {
  return MakeDataSet({{"ID", TFieldType::String, 10}, {"LAST_NAME", TFieldType::String, 40}},
                     {{"30", "C"}, {"10", "A"}, {"20", "B"}});
}

std::unique_ptr<TClientDataSet> Posts() {
  return MakeDataSet({{"TAG", TFieldType::String, 4}, {"ID", TFieldType::String, 10}, {"ID_POST", TFieldType::Integer},
                      {"CURRENT_PERIOD", TFieldType::Integer}, {"ID_DIVISION", TFieldType::Integer}},
                     {{"q1", "10", 3, 0, 12}, {"q2", "20", 3, 0, 12}, {"q3", "10", 4, 1, 12},
                      {"q4", "10", 3, 0, 13}, {"q5", "10", 3, 0, 12}, {"q6", "30", 1, 0, 1}});
}

TEST(Clone, SharesRowsAndKeepsTheSourceRestriction) {
  auto src = Posts();
  src->SetIndexFieldNames("ID_POST");
  src->SetFilter("ID = '10' AND CURRENT_PERIOD = 0");
  src->SetFiltered(true);
  src->Next();

  TClientDataSet group;
  group.CloneCursor(src.get());
  EXPECT_EQ(group.Filter(), src->Filter());
  EXPECT_TRUE(group.Filtered());
  EXPECT_EQ(group.IndexFieldNames(), "ID_POST");
  EXPECT_EQ(group.RecNo(), 1);  // a clone starts on its first row
  EXPECT_EQ(Walk(group, "TAG"), (QStringList{"q1", "q4", "q5"}));

  // A further filter of the clone narrows within the copied restriction.
  group.SetFilter("ID_POST = '3' and ID_DIVISION = '12'");
  EXPECT_EQ(Walk(group, "TAG"), (QStringList{"q1", "q5"}));  // not q2 (other person)

  // An edit through one cursor is seen by the other, also in its filter.
  group.Last();
  group.Edit();
  group.FieldByName("ID_DIVISION")->SetAsInteger(13);
  group.Post();
  EXPECT_EQ(group.RecordCount(), 1);
  EXPECT_TRUE(src->Locate("TAG", {"q5"}));
  EXPECT_EQ(src->FieldByName("ID_DIVISION")->AsInteger(), 13);

  // A delete through the source is seen by the clone.
  src->Locate("TAG", {"q1"});
  src->Delete();
  EXPECT_TRUE(group.IsEmpty());
  EXPECT_EQ(src->RecordCount(), 2);

  // The clone's own restriction is not the source's business.
  EXPECT_EQ(Walk(*src, "TAG"), (QStringList{"q4", "q5"}));
}

// A clone shows the rows its source shows at that moment, in its order:
// after the source's own edits, and after another cursor's changes that
// the source has not looked at yet.
TEST(Clone, ShowsTheRowsTheSourceShowsNow) {
  auto src = Posts();
  TClientDataSet other;
  other.CloneCursor(src.get());
  src->SetIndexFieldNames("ID_POST;ID_DIVISION");
  src->SetFilter("ID = '10'");
  src->SetFiltered(true);
  ASSERT_EQ(Walk(*src, "TAG"), (QStringList{"q1", "q5", "q4", "q3"}));

  src->First();  // q1 moves behind q4, q3 leaves the filter
  src->Edit();
  src->FieldByName("ID_DIVISION")->SetAsInteger(14);
  src->Post();
  src->Locate("TAG", {"q3"});
  src->Edit();
  src->FieldByName("ID")->SetAsString("30");
  src->Post();
  TClientDataSet first;
  first.CloneCursor(src.get());
  EXPECT_EQ(first.RecNo(), 1);
  EXPECT_EQ(Walk(first, "TAG"), (QStringList{"q5", "q4", "q1"}));

  other.Append();  // the source has not looked since
  other.FieldByName("TAG")->SetAsString("q7");
  other.FieldByName("ID")->SetAsString("10");
  other.FieldByName("ID_POST")->SetAsInteger(1);
  other.Post();
  other.Locate("TAG", {"q4"});
  other.Delete();
  TClientDataSet second;
  second.CloneCursor(src.get());
  EXPECT_EQ(second.FieldByName("TAG")->AsString(), "q7");
  EXPECT_EQ(Walk(second, "TAG"), (QStringList{"q7", "q5", "q1"}));
  EXPECT_EQ(Walk(*src, "TAG"), (QStringList{"q7", "q5", "q1"}));
}

TEST(Clone, CursorWhoseRowWasDeletedElsewhereStandsOnTheFollowingRow) {
  auto src = Posts();
  TClientDataSet other;
  other.CloneCursor(src.get());
  src->Locate("TAG", {"q3"});
  other.Locate("TAG", {"q3"});
  other.Delete();
  EXPECT_EQ(src->FieldByName("TAG")->AsString(), "q4");
  EXPECT_EQ(src->RecordCount(), 5);
  src->Last();
  other.Last();
  other.Delete();
  EXPECT_TRUE(src->Eof());
  EXPECT_EQ(src->FieldByName("TAG")->AsString(), "q5");
  // An edit pending on a row deleted elsewhere cannot be posted.
  src->Edit();
  other.Last();
  other.Delete();
  EXPECT_THROW(src->Post(), EDatabaseError);
  EXPECT_EQ(src->State(), platform::TDataSetState::Browse);
  EXPECT_EQ(Walk(*src, "TAG"), (QStringList{"q1", "q2", "q4"}));
}

TEST(Clone, ObserversOfEveryCursorHearOfChangedRows) {
  auto src = Posts();
  TClientDataSet other;
  other.CloneCursor(src.get());
  TRecorder srcRec, otherRec;
  src->AddObserver(&srcRec);
  other.AddObserver(&otherRec);
  other.Edit();
  other.FieldByName("ID_POST")->SetAsInteger(8);
  other.Post();
  EXPECT_EQ(srcRec.Changed, 1);
  EXPECT_EQ(otherRec.Changed, 1);
  src->DisableControls();
  other.Delete();
  EXPECT_EQ(srcRec.Changed, 1);  // disabled: nothing until enabled again
  src->EnableControls();
  EXPECT_EQ(srcRec.Changed, 2);
  other.Close();
  src->Delete();
  EXPECT_EQ(otherRec.Changed, 3);  // post, delete, close: a closed cursor hears nothing more
  src->RemoveObserver(&srcRec);
  other.RemoveObserver(&otherRec);
}

TEST(MasterDetail, DetailFollowsTheMasterAndCountsUnderTheLink) {
  auto master = Persons();
  master->SetIndexFieldNames("ID");
  auto detail = Posts();
  detail->SetIndexFieldNames("ID");
  detail->SetMasterSource(master.get(), "ID");
  TRecorder rec;
  detail->AddObserver(&rec);

  struct Step {
    const char* key;
    QStringList tags;
  } steps[] = {{"10", {"q1", "q3", "q4", "q5"}}, {"20", {"q2"}}, {"30", {"q6"}}};
  master->First();
  for (const auto& s : steps) {
    EXPECT_EQ(master->FieldByName("ID")->AsString(), s.key);
    EXPECT_EQ(detail->RecordCount(), s.tags.size()) << s.key;
    EXPECT_EQ(Walk(*detail, "TAG"), s.tags) << s.key;
    master->Next();
  }
  EXPECT_GE(rec.Changed, 2);

  // Moves of the master made by key search are followed too; a new detail
  // row takes the master's key.
  ASSERT_TRUE(master->FindKey({"20"}));
  detail->Append();
  detail->FieldByName("TAG")->SetAsString("q7");
  detail->Post();
  EXPECT_EQ(Walk(*detail, "TAG"), (QStringList{"q2", "q7"}));

  // Controls disabled on either side: the link still follows.
  master->DisableControls();
  detail->DisableControls();
  master->FindKey({"30"});
  EXPECT_EQ(Walk(*detail, "TAG"), QStringList{"q6"});
  detail->EnableControls();
  master->EnableControls();

  detail->SetMasterSource(nullptr, "");
  EXPECT_EQ(detail->RecordCount(), 7);
  EXPECT_EQ(detail->MasterSource(), nullptr);
  detail->RemoveObserver(&rec);
}

TEST(MasterDetail, ClosedOrDestroyedMaster) {
  auto detail = Posts();
  detail->SetIndexFieldNames("ID");
  {
    auto master = Persons();
    detail->SetMasterSource(master.get(), "ID");
    master->Close();
    EXPECT_EQ(detail->RecordCount(), 0);
    EXPECT_THROW(master->SetMasterSource(detail.get(), "ID"), EDatabaseError);  // no circles
  }
  EXPECT_EQ(detail->MasterSource(), nullptr);
  EXPECT_EQ(detail->RecordCount(), 6);
}

TEST(Notifications, DisabledControlsHearNothingUntilTheLastEnable) {
  auto ds = Posts();
  TRecorder rec;
  ds->AddObserver(&rec);
  ds->Next();
  EXPECT_EQ(rec.Moved, 1);
  ds->SetFilter("ID = '10'");
  ds->SetFiltered(true);
  EXPECT_EQ(rec.Changed, 1);

  rec = TRecorder();
  ds->DisableControls();
  ds->DisableControls();
  EXPECT_TRUE(ds->ControlsDisabled());
  while (!ds->Eof()) {
    ds->Edit();
    ds->FieldByName("CURRENT_PERIOD")->SetAsInteger(5);
    ds->Post();
    ds->Next();
  }
  ds->First();
  ds->Delete();
  ds->EnableControls();
  EXPECT_EQ(rec.Changed + rec.Moved, 0);
  ds->EnableControls();
  EXPECT_EQ(rec.Changed, 1);
  EXPECT_EQ(rec.Moved, 0);
  EXPECT_FALSE(ds->ControlsDisabled());
  ds->Next();
  EXPECT_EQ(rec.Moved, 1);
  ds->RemoveObserver(&rec);
}

// A provider serving one fixed packet and counting the queries it runs.
class TFixedServer : public platform::TInterfacedObject<platform::IAppServer> {
 public:
  void GetRecords(const QString& provider, const QString& command, platform::TDataPacket& packet) override {
    ++Calls;
    LastProvider = provider;
    LastCommand = command;
    if (Fail) throw platform::Exception("engine says no");
    packet.Fields = {{"ID", TFieldType::Integer}, {"NAME", TFieldType::String, 20}, {"BORN", TFieldType::Date}};
    packet.Rows = {{qint64(1), "Ann", QDate(1990, 2, 3)}, {2, Null(), Null()}};
  }
  QVariant Invoke(const QString&, QVariantList&) override { return {}; }
  int Calls = 0;
  bool Fail = false;
  QString LastProvider, LastCommand;
};

TEST(Open, FetchesOnceThroughTheServer) {
  auto* server = new TFixedServer;
  TIntfPtr<platform::IAppServer> keep(server);
  TClientDataSet ds;
  ds.SetRemoteServer(keep);
  ds.SetProviderName("dspQuery");
  ds.SetCommandText("SELECT 1");
  ds.SetIndexFieldNames("name");
  ds.Open();
  EXPECT_EQ(server->Calls, 1);
  EXPECT_EQ(server->LastProvider, "dspQuery");
  EXPECT_EQ(server->LastCommand, "SELECT 1");
  EXPECT_EQ(ds.FieldByName("name")->AsString(), "");  // null sorts first
  ds.Open();
  ds.SetCommandText("SELECT 2");
  EXPECT_EQ(server->Calls, 1);
  EXPECT_TRUE(ds.Active());

  ds.Close();
  server->Fail = true;
  try {
    ds.Open();
    FAIL() << "the server's error was swallowed";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), "engine says no");
  }
  EXPECT_FALSE(ds.Active());
  server->Fail = false;
  ds.SetFilter("ID = 'x'");  // cannot convert: the open fails, the dataset stays closed
  ds.SetFiltered(true);
  EXPECT_THROW(ds.Open(), EDatabaseError);
  EXPECT_FALSE(ds.Active());
  ds.SetFilter("ID = '1'");
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(server->LastCommand, "SELECT 2");
}

TEST(Open, WithoutServerOrFieldsIsAnError) {
  TClientDataSet ds;
  EXPECT_THROW(ds.Open(), EDatabaseError);
  EXPECT_THROW(ds.CreateDataSet(), EDatabaseError);
  ds.FieldDefs() = {{"A", TFieldType::String, 5}};
  ds.CreateDataSet();
  EXPECT_TRUE(ds.IsEmpty());
  EXPECT_TRUE(ds.Eof());
}

}  // namespace
