// The five ПУ-2 host texts, completed by BuildSQL, run on the embedded
// Firebird engine over the host schema of host/sql and the rows of
// Pu2HostData.h.

#include "tests/pu2/Pu2HostData.h"
#include "tests/pu2/Pu2TestSupport.h"

#include "generator/uPU2Queries.h"
#include "tests/support/HostDbFixture.h"

#include <algorithm>

using platform::TDataPacket;
using pu2test::MakeGenerator;

namespace {

// Turns a cell into comparable text: a cleared variant becomes "<null>", so a null stays distinct
// from an empty string; a QDate takes ISO form (e.g. "2021-05-10"); anything else goes through
// toString, so text columns keep their host form, such as "15/04/2021".
QString Text(const QVariant& v) {
  if (platform::VarIsClear(v)) return QStringLiteral("<null>");
  if (v.metaType() == QMetaType::fromType<QDate>()) return v.toDate().toString(Qt::ISODate);
  return v.toString();
}

// The values of one column, sorted.
QStringList Sorted(const TDataPacket& p, const QString& column) {
  // Sorting makes the comparisons independent of the row order the host returns. Duplicates are
  // kept, so a value on two rows appears twice, as A7 does.
  QStringList out;
  for (int r = 0; r < p.Rows.size(); ++r) out << Text(testsupport::PacketValue(p, r, column));
  out.sort();
  return out;
}

// The row whose column equals value, as column -> text.
QMap<QString, QString> Row(const TDataPacket& p, const QString& column, const QString& value) {
  // Only the first matching row is returned. Field names are upper-cased, so callers look up
  // columns in upper case whatever case the packet reports.
  for (int r = 0; r < p.Rows.size(); ++r) {
    if (Text(testsupport::PacketValue(p, r, column)) != value) continue;
    QMap<QString, QString> row;
    for (int i = 0; i < p.Fields.size(); ++i) row[p.Fields[i].Name.toUpper()] = Text(p.Rows[r][i]);
    return row;
  }
  // This is a non-fatal failure. The empty map it returns makes every later lookup yield an empty
  // QString, so the test goes on and reports each mismatch.
  ADD_FAILURE() << "no row with " << column.toStdString() << " = " << value.toStdString();
  return {};
}

class PU2Queries : public ::testing::Test {
 protected:
  // Each test gets a fresh fixture, so host rows and generator settings never carry over from one
  // test to the next. The catalog is loaded before the persons. The generator gets a null first
  // argument, because these tests only need it to complete texts through BuildSQL.
  void SetUp() override {
    fDb.Exec(pu2test::HostCatalog());
    fDb.Exec(pu2test::HostPersons());
    fGen = MakeGenerator(nullptr, fDb.AppServer());
  }

  // Each helper completes its text with the generator's settings at the moment of the call, so a
  // setter called in a test affects the next helper call. HireDismiss and Qualification pass "A"
  // as the second BuildSQL argument; the others pass none.
  TDataPacket Main() { return fDb.Select(fGen->BuildSQL(pu2queries::MainSQL())); }
  TDataPacket HireDismiss() { return fDb.Select(fGen->BuildSQL(pu2queries::HireDismissSQL(), QStringLiteral("A"))); }
  TDataPacket PositionIds() { return fDb.Select(fGen->BuildSQL(pu2queries::PositionIdsSQL())); }
  TDataPacket Position() { return fDb.Select(fGen->BuildSQL(pu2queries::PositionSQL())); }
  TDataPacket Qualification() {
    return fDb.Select(fGen->BuildSQL(pu2queries::QualificationSQL(), QStringLiteral("A")));
  }

  testsupport::THostDbFixture fDb{false};
  std::unique_ptr<TPU2Section2RecordGenerator> fGen;
};

TEST_F(PU2Queries, PersonListTakesPersonsActiveInPeriodOncePerNameCombination) {
  const TDataPacket main = Main();
  // Five persons give six rows, because A7 is listed once per surname. The insurance numbers are
  // expected to equal the IDs as sorted multisets.
  EXPECT_EQ(Sorted(main, "ID"), (QStringList{"A1", "A2", "A3", "A4", "A7", "A7"}));
  EXPECT_EQ(Sorted(main, "INSURANCE_NUMBER"), Sorted(main, "ID"));
  // Two surnames under one personal number: listed once with each.
  QStringList a7;
  for (int r = 0; r < main.Rows.size(); ++r)
    if (Text(testsupport::PacketValue(main, r, "ID")) == "A7") a7 << Text(testsupport::PacketValue(main, r, "LAST_NAME"));
  a7.sort();
  EXPECT_EQ(a7, (QStringList{"БЕЛОВ", "БЕЛОВА"}));
  EXPECT_EQ(Row(main, "ID", "A1").value("MIDDLE_NAME"), "ИВАНОВИЧ");
}

// The flags are the "0"/"1" strings handed to the setters. Each list holds the expected sorted
// card ids of one text, with duplicates where a card has several rows.
struct TKindCase {
  const char *Hire, *Dismiss, *Movement;
  QStringList HireDismissCards, PositionIdsCards, PositionCards;
};

TEST_F(PU2Queries, IncludeFlagsSelectTheCards) {
  const TKindCase cases[] = {
      {"0", "0", "0", {}, {}, {}},
      // Transfers only: cards that neither began nor ended work in the period.
      {"0", "0", "1", {}, {"1003", "1003", "1004"}, {"1003", "1003", "1004", "1004"}},
      {"1", "0", "0", {"1001", "1007", "1008"}, {"1001", "1007", "1008"}, {"1001", "1007", "1008"}},
      {"0", "1", "0", {"1002"}, {"1002"}, {"1002"}},
      {"1",
       "1",
       "1",
       {"1001", "1002", "1007", "1008"},
       {"1001", "1002", "1003", "1003", "1004", "1007", "1008"},
       {"1001", "1002", "1003", "1003", "1004", "1004", "1007", "1008"}},
  };
  // These baselines are taken with the fixture's default flags, before any case sets them.
  const QStringList mainAll = Sorted(Main(), "ID");
  const QStringList qualificationAll = Sorted(Qualification(), "ID");
  // One generator serves every case. Each case sets all three flags, so no setting from the
  // previous case survives. The trace label joins the three flags, e.g. "001" for transfers only.
  for (const TKindCase& c : cases) {
    SCOPED_TRACE(std::string(c.Hire) + c.Dismiss + c.Movement);
    fGen->SetIncludeHire(c.Hire);
    fGen->SetIncludeDismiss(c.Dismiss);
    fGen->SetIncludeMovement(c.Movement);
    EXPECT_EQ(Sorted(HireDismiss(), "P_ID"), c.HireDismissCards);
    EXPECT_EQ(Sorted(PositionIds(), "ID_PERSON"), c.PositionIdsCards);
    EXPECT_EQ(Sorted(Position(), "ID_PERSON"), c.PositionCards);
    // The person list and the qualifications do not depend on the flags.
    EXPECT_EQ(Sorted(Main(), "ID"), mainAll);
    EXPECT_EQ(Sorted(Qualification(), "ID"), qualificationAll);
  }
}

// Each row carries only its own side. The hire card 1001 has null dismissal columns, and the
// dismissal card 1002 has null hire columns.
TEST_F(PU2Queries, HireAndDismissalRowsCarryTheCardsOrders) {
  const TDataPacket hd = HireDismiss();
  const auto hire = Row(hd, "P_ID", "1001");
  EXPECT_EQ(hire["ID"], "A1");
  EXPECT_EQ(hire["INSURANCE_NUMBER"], "A1");
  EXPECT_EQ(hire["HIRE_EMP_DATE"], "15/04/2021");
  EXPECT_EQ(hire["HIRE_ORDER_DATE"], "14/04/2021");
  EXPECT_EQ(hire["HIRE_ORDER_NUMBER"], "10-к");
  EXPECT_EQ(hire["DISMISS_DATE"], "<null>");
  EXPECT_EQ(hire["DISMISS_GROUNDS_CODE"], "<null>");
  const auto dismiss = Row(hd, "P_ID", "1002");
  EXPECT_EQ(dismiss["DISMISS_DATE"], "20/05/2021");
  EXPECT_EQ(dismiss["DISMISS_ORDER_DATE"], "19/05/2021");
  EXPECT_EQ(dismiss["DISMISS_ORDER_NUMBER"], "20-у");
  EXPECT_EQ(dismiss["DISMISS_GROUNDS_CODE"], "1.2.3");
  EXPECT_EQ(dismiss["HIRE_EMP_DATE"], "<null>");
  EXPECT_EQ(dismiss["HIRE_ORDER_NUMBER"], "<null>");
}

TEST_F(PU2Queries, DivisionFilterThenExtraFilterRestrictEveryText) {
  // The extra filter starts with " AND " so that it joins the text's existing conditions. With
  // divisions 12 and 40 and P.ID 1003 excluded, Main keeps A1, A2 and A4.
  fGen->SetFilterByDivisions(true);
  fGen->SetIds(QVariantList{12, 40});
  fGen->SetExtraFilter(" AND P.ID <> 1003");
  EXPECT_EQ(Sorted(Main(), "ID"), (QStringList{"A1", "A2", "A4"}));
  EXPECT_EQ(Sorted(HireDismiss(), "P_ID"), (QStringList{"1001", "1002"}));
  EXPECT_EQ(Sorted(PositionIds(), "ID_PERSON"), (QStringList{"1001", "1002", "1004"}));
  EXPECT_EQ(Sorted(Position(), "ASSIGNMENT_ID"), (QStringList{"2001", "2002", "2005", "2006"}));
  EXPECT_EQ(Sorted(Qualification(), "ID"), (QStringList{"A1"}));

  // Both changes are made one after the other before the next query. The division filter stays on,
  // now with the scalar 50 in place of a list. An empty QString removes the extra filter, leaving
  // A3 and A7 (twice) and no qualification rows.
  fGen->SetIds(50);
  fGen->SetExtraFilter(QString());
  EXPECT_EQ(Sorted(Main(), "ID"), (QStringList{"A3", "A7", "A7"}));
  EXPECT_EQ(Sorted(Qualification(), "ID"), QStringList());
}

TEST_F(PU2Queries, WorkKindListsDecideContractCodeAndHireDismissRows) {
  // The lambda builds "assignment=code" pairs in assignment order. It looks each id up in the same
  // packet, so the codes come from a single query.
  auto codes = [&] {
    QStringList out;
    const TDataPacket p = Position();
    for (const QString& id : Sorted(p, "ASSIGNMENT_ID")) out << id + "=" + Row(p, "ASSIGNMENT_ID", id)["EMPLOYMENT_CONTRACT_CODE"];
    return out;
  };
  EXPECT_EQ(codes(), (QStringList{"2001=0", "2002=0", "2003=0", "2004=2", "2005=0", "2006=1", "2011=0", "2012=0"}));

  // With all three work-kind lists set to "-1", every code becomes null except for 2001, 2011 and
  // 2012, which keep 0.
  fGen->SetGeneralPlace("-1");
  fGen->SetInternalWorkers("-1");
  fGen->SetExternalWorkers("-1");
  EXPECT_EQ(codes(), (QStringList{"2001=0", "2002=<null>", "2003=<null>", "2004=<null>", "2005=<null>",
                                  "2006=<null>", "2011=0", "2012=0"}));
  // Only cards whose current assignment has no work kind.
  EXPECT_EQ(Sorted(HireDismiss(), "P_ID"), (QStringList{"1001", "1007", "1008"}));
}

TEST_F(PU2Queries, WorkerCategoriesDecideCategoriesClassAndCategory) {
  EXPECT_EQ(Row(Position(), "ASSIGNMENT_ID", "2001")["CATEGORIES"], "01");
  EXPECT_EQ(Row(Position(), "ASSIGNMENT_ID", "2002")["CATEGORIES"], "02");
  auto q = Row(Qualification(), "ID", "A1");
  EXPECT_EQ(q["DISCHARGE"], "5");
  EXPECT_EQ(q["CATEGORY"], "<null>");
  EXPECT_EQ(q["ASSIGNMENT_DATE"], "01/06/2021");
  EXPECT_EQ(q["ORDER_DATE"], "31/05/2021");
  EXPECT_EQ(q["ORDER_NUMBER"], "77");
  EXPECT_EQ(q["ASSIGNMENT_ID"], "2001");
  EXPECT_EQ(q["POST_CODE"], "12345678901");

  // With the categories set to "-1", all eight position rows get "02". A1's qualification then
  // moves from DISCHARGE "5" to CATEGORY "2к".
  fGen->SetWorkerCategories("-1");
  EXPECT_EQ(Sorted(Position(), "CATEGORIES"), QStringList(8, "02"));
  q = Row(Qualification(), "ID", "A1");
  EXPECT_EQ(q["DISCHARGE"], "<null>");
  EXPECT_EQ(q["CATEGORY"], "2к");
}

TEST_F(PU2Queries, ExcludedOperationsLeaveAssignmentsOut) {
  EXPECT_EQ(Sorted(Position(), "ASSIGNMENT_ID"),
            (QStringList{"2001", "2002", "2003", "2004", "2005", "2006", "2011", "2012"}));
  // Excluding "2" drops assignments 2004 and 2006. A4 leaves the person list as well.
  fGen->SetExcludedOperations("2");
  EXPECT_EQ(Sorted(Position(), "ASSIGNMENT_ID"), (QStringList{"2001", "2002", "2003", "2005", "2011", "2012"}));
  // A4's only assignment in the period came by a transfer.
  EXPECT_EQ(Sorted(Main(), "ID"), (QStringList{"A1", "A2", "A3", "A7", "A7"}));
}

// Modes 0 and 7 both give null for 2002, and modes 3 and 4 give the same path. The doubled
// backslash in the literal stands for a single backslash in the expected name.
TEST_F(PU2Queries, DivisionAndPositionNameModes) {
  struct TCase {
    int Mode;
    const char* Name;
  } cases[] = {{0, "<null>"},
               {1, "ЦЕХ 12"},
               {2, "УЧАСТОК 40"},
               {3, "ЗАВОД\\ЦЕХ 12\\УЧАСТОК 40"},
               {4, "ЗАВОД\\ЦЕХ 12\\УЧАСТОК 40"},
               {5, "У40 ALT"},
               {6, "ЗАВОД"},
               {7, "<null>"}};
  for (const TCase& c : cases) {
    fGen->SetDivisionOutput(c.Mode);
    EXPECT_EQ(Row(Position(), "ASSIGNMENT_ID", "2002")["SUBDIVISION_NAME"], QString::fromUtf8(c.Name)) << c.Mode;
  }
  fGen->SetPositionOutput(0);
  TDataPacket p = Position();
  EXPECT_EQ(Row(p, "ASSIGNMENT_ID", "2001")["NAME_POSITION"], "ТОКАРЬ");
  EXPECT_EQ(Row(p, "ASSIGNMENT_ID", "2002")["NAME_POSITION"], "ИНЖЕНЕР");
  fGen->SetPositionOutput(1);
  p = Position();
  EXPECT_EQ(Row(p, "ASSIGNMENT_ID", "2001")["NAME_POSITION"], "ТОКАРЬ ПО КЛАССИФИКАТОРУ");
  // This is an empty string, not "<null>": in classifier mode, assignment 2002's name is empty
  // text.
  EXPECT_EQ(Row(p, "ASSIGNMENT_ID", "2002")["NAME_POSITION"], "");
}

TEST_F(PU2Queries, SevenCharacterPostCodeGivesNoPositionCode) {
  const TDataPacket ids = PositionIds();
  for (int r = 0; r < ids.Rows.size(); ++r) {
    const QString post = Text(testsupport::PacketValue(ids, r, "ID_POST"));
    // Only rows on post 100 carry a position code. Every other post, including 2002's in the
    // Position text, gets null.
    EXPECT_EQ(Text(testsupport::PacketValue(ids, r, "POSITION_CODE")), post == "100" ? "12345678901" : "<null>");
  }
  const TDataPacket p = Position();
  EXPECT_EQ(Row(p, "ASSIGNMENT_ID", "2002")["POSITION_CODE"], "<null>");
  EXPECT_EQ(Row(p, "ASSIGNMENT_ID", "2001")["POSITION_CODE"], "12345678901");
}

TEST_F(PU2Queries, PositionRowsCarryStartEndOrdersAndContracts) {
  const TDataPacket p = Position();
  auto r = Row(p, "ASSIGNMENT_ID", "2001");  // starts with the card
  EXPECT_EQ(r["ID"], "A1");
  EXPECT_EQ(r["HIRE_EMP_DATE"], "15/04/2021");
  EXPECT_EQ(r["HIRE_ORDER_DATE"], "14/04/2021");
  EXPECT_EQ(r["HIRE_ORDER_NUMBER"], "10-к");
  EXPECT_EQ(r["CLASS"], "3");
  EXPECT_EQ(r["OK_QUALIFICATION"], "3");
  EXPECT_EQ(r["CONTRACT_TYPE"], "04");
  EXPECT_EQ(r["HIRE_PART_TIME_JOB_CODE"], "04");
  EXPECT_EQ(r["CURRENT_PERIOD"], "1");
  EXPECT_EQ(r["ID_OPERATION"], "1");

  // Assignments 2003 and 2004 share order 30-п. The order that ended one is the order that began
  // the next.
  r = Row(p, "ASSIGNMENT_ID", "2003");  // ended by the transfer that followed it
  EXPECT_EQ(r["HIRE_EMP_DATE"], "<null>");
  EXPECT_EQ(r["DISMISS_DATE"], "09/05/2021");
  EXPECT_EQ(r["DISMISS_ORDER_DATE"], "07/05/2021");
  EXPECT_EQ(r["DISMISS_ORDER_NUMBER"], "30-п");
  EXPECT_EQ(r["DISMISS_GROUNDS_CODE"], "<null>");
  EXPECT_EQ(r["HIRE_PART_TIME_JOB_CODE"], "<null>");
  EXPECT_EQ(r["CLASS"], "0");
  EXPECT_EQ(r["OK_QUALIFICATION"], "0");

  r = Row(p, "ASSIGNMENT_ID", "2004");  // the transfer, under a fixed-term contract with an end
  EXPECT_EQ(r["HIRE_EMP_DATE"], "10/05/2021");
  EXPECT_EQ(r["HIRE_ORDER_DATE"], "07/05/2021");
  EXPECT_EQ(r["HIRE_ORDER_NUMBER"], "30-п");
  EXPECT_EQ(r["CONTRACT_TYPE"], "03");
  EXPECT_EQ(r["HIRE_PART_TIME_JOB_CODE"], "03");
  // DATA_ASSIGNMENT arrives as a date, so Text gives it ISO form. The order and dismissal dates
  // above arrive as dd/MM/yyyy text.
  EXPECT_EQ(r["DATA_ASSIGNMENT"], "2021-05-10");
  EXPECT_EQ(r["DATA_ASSIGNMENT_TO"], "<null>");

  r = Row(p, "ASSIGNMENT_ID", "2002");  // ended with the card
  EXPECT_EQ(r["DISMISS_DATE"], "20/05/2021");
  EXPECT_EQ(r["DISMISS_ORDER_DATE"], "19/05/2021");
  EXPECT_EQ(r["DISMISS_ORDER_NUMBER"], "20-у");
  EXPECT_EQ(r["DISMISS_GROUNDS_CODE"], "1.2.3");
}

TEST_F(PU2Queries, AssignmentEndedOnPreviousQuarterEndIsTakenWithoutDismissalData) {
  // The raw text leaves 2005's dismissal columns null. The run test shows Load filling them in
  // afterwards (DISMISS_DATE "31/03/2021").
  const auto r = Row(Position(), "ASSIGNMENT_ID", "2005");
  EXPECT_EQ(r["DATA_ASSIGNMENT_TO"], "2021-03-31");
  EXPECT_EQ(r["DISMISS_DATE"], "<null>");
  EXPECT_EQ(r["DISMISS_ORDER_DATE"], "<null>");
  EXPECT_EQ(r["DISMISS_ORDER_NUMBER"], "<null>");
  EXPECT_EQ(r["HIRE_EMP_DATE"], "<null>");
  // The card list does not take it: card 1004 comes only with post 101.
  const TDataPacket ids = PositionIds();
  for (int i = 0; i < ids.Rows.size(); ++i)
    if (Text(testsupport::PacketValue(ids, i, "ID_PERSON")) == "1004") {
      EXPECT_EQ(Text(testsupport::PacketValue(ids, i, "ID_POST")), "101");
    }
}

TEST_F(PU2Queries, Window2019TakesAssignmentsFromJuly2019) {
  auto a6 = [&] {
    QStringList out;
    const TDataPacket p = Position();
    for (int r = 0; r < p.Rows.size(); ++r)
      if (Text(testsupport::PacketValue(p, r, "ID")) == "A6")
        out << Text(testsupport::PacketValue(p, r, "ASSIGNMENT_ID"));
    out.sort();
    return out;
  };
  // A6 has no rows by default. Only SetInclude2019(true) brings in its assignments 2007 and 2008,
  // whose dates begin in 2019 and 2021.
  EXPECT_EQ(a6(), QStringList());
  fGen->SetInclude2019(true);
  EXPECT_EQ(a6(), (QStringList{"2007", "2008"}));
  const TDataPacket p = Position();
  auto r = Row(p, "ASSIGNMENT_ID", "2007");
  EXPECT_EQ(r["HIRE_EMP_DATE"], "01/08/2019");
  EXPECT_EQ(r["DISMISS_DATE"], "31/12/2020");
  EXPECT_EQ(Row(p, "ASSIGNMENT_ID", "2008")["HIRE_EMP_DATE"], "01/01/2021");
}

}  // namespace
