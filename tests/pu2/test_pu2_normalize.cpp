// Normalisation of the assignment history on datasets shaped like the host
// texts' results: the quarter of each row, the chaining of a card's
// assignments, the removal of persons, and the merge of qualifications.

#include "tests/pu2/Pu2TestSupport.h"

#include "platform/core/DateTime.h"

using platform::TClientDataSet;
using platform::VarNull;
using pu2test::Column;
using pu2test::MakeGenerator;
using pu2test::Packet;

namespace {

const QStringList kMainColumns{"ID", "LAST_NAME", "FIRST_NAME", "MIDDLE_NAME", "INSURANCE_NUMBER"};
const QStringList kIdsColumns{"ID_PERSON:i", "ID", "POSITION_CODE", "ID_POST:i", "ID_DIVISION:i"};
const QStringList kHireDismissColumns{"P_ID:i", "INSURANCE_NUMBER", "ID", "DISMISS_DATE", "HIRE_EMP_DATE"};
const QStringList kPositionColumns{"ID_PERSON:i",         "INSURANCE_NUMBER",     "ID",
                                   "ID_POST:i",           "ID_DIVISION:i",        "CLASS",
                                   "OK_QUALIFICATION",    "HIRE_EMP_DATE",        "HIRE_ORDER_DATE",
                                   "HIRE_ORDER_NUMBER",   "DISMISS_DATE",         "DISMISS_ORDER_DATE",
                                   "DISMISS_ORDER_NUMBER", "DISMISS_GROUNDS_CODE", "DATA_ASSIGNMENT:d",
                                   "DATA_ASSIGNMENT_TO:d", "CURRENT_PERIOD:i",     "ASSIGNMENT_ID:i"};
const QStringList kQualificationColumns{"INSURANCE_NUMBER", "ID", "ASSIGNMENT_DATE", "DISCHARGE", "CATEGORY"};

QVariant Day(int y, int m, int d) { return QDate(y, m, d); }

// One position row; the hire and dismissal texts as the host gives them.
QVector<QVariant> Pos(int card, const QString& id, int assignment, const QVariant& from, const QVariant& to,
                      const QVariant& hire = VarNull(), const QVariant& hireOrderDate = VarNull(),
                      const QVariant& hireOrderNumber = VarNull(), const QVariant& dismiss = VarNull(), int post = 100) {
  return {card,     id,       id,      post,    12,      "3",     "0",    hire, hireOrderDate,
          hireOrderNumber, dismiss, VarNull(), VarNull(), VarNull(), from, to, 1, assignment};
}

QVector<QVariant> Person(const QString& id) { return {id, "N" + id, "F", "M", id}; }

class PU2Normalize : public ::testing::Test {
 protected:
  // Quarter 2 of 2021 unless a test says otherwise.
  void Load(const QVector<QVector<QVariant>>& main, const QVector<QVector<QVariant>>& ids,
            const QVector<QVector<QVariant>>& hireDismiss, const QVector<QVector<QVariant>>& position,
            const QVector<QVector<QVariant>>& qualification = {}) {
    fGen->Main()->LoadFromPacket(Packet(kMainColumns, main));
    fGen->PositionIds()->LoadFromPacket(Packet(kIdsColumns, ids));
    fGen->HireDismiss()->LoadFromPacket(Packet(kHireDismissColumns, hireDismiss));
    fGen->Position()->LoadFromPacket(Packet(kPositionColumns, position));
    fGen->Qualification()->LoadFromPacket(Packet(kQualificationColumns, qualification));
  }

  // Position rows of one assignment, all restrictions off.
  QString PositionValue(int assignment, const QString& field) {
    TClientDataSet* p = fGen->Position();
    p->SetFiltered(false);
    EXPECT_TRUE(p->Locate("ASSIGNMENT_ID", {assignment})) << assignment;
    platform::TField* f = p->FieldByName(field);
    if (f->IsNull()) return "<null>";
    if (f->DataType() == platform::TFieldType::Date) return platform::FormatShortDate(f->AsDateTime());
    return f->AsString();
  }

  QStringList MainIds() { return Column(fGen->Main(), "ID"); }

  std::unique_ptr<TPU2Section2RecordGenerator> fGen = MakeGenerator(nullptr, nullptr);
};

TEST_F(PU2Normalize, MarksRowsByThePreviousQuarterEnd) {
  struct TCase {
    int Quarter;
    QVariant To;
    int Expected;
  } cases[] = {
      {1, Day(2020, 12, 31), 1}, {1, Day(2020, 12, 30), 0}, {1, Day(2021, 12, 31), 0}, {1, VarNull(), 0},
      {3, Day(2021, 6, 30), 1},  {3, Day(2021, 3, 31), 0},  {3, Day(2021, 9, 30), 0},
  };
  for (const TCase& c : cases) {
    fGen->SetQuarter(c.Quarter);
    Load({Person("A")}, {{1, "A", VarNull(), 100, 12}}, {}, {Pos(1, "A", 1, Day(2019, 1, 1), c.To)});
    fGen->NormalizePositions();
    EXPECT_EQ(PositionValue(1, "CURRENT_PERIOD").toInt(), c.Expected)
        << "Q" << c.Quarter << " " << c.To.toDate().toString(Qt::ISODate).toStdString();
  }
}

TEST_F(PU2Normalize, ChainsEachAssignmentToTheNextHire) {
  Load({Person("A")}, {{1, "A", VarNull(), 100, 12}}, {},
       {
           // Given out of order: the pass orders by start date.
           Pos(1, "A", 3, Day(2021, 4, 15), Day(2021, 5, 31), "15/04/2021", "14/04/2021", "7-п"),
           Pos(1, "A", 1, Day(2020, 1, 1), Day(2020, 6, 1)),
           Pos(1, "A", 4, Day(2021, 6, 1), VarNull(), "01/06/2021", "30/05/2021", VarNull()),
           Pos(1, "A", 2, Day(2020, 6, 2), VarNull()),
       });
  fGen->NormalizePositions();
  // R1 is followed by R2 without a hire date: unchanged.
  EXPECT_EQ(PositionValue(1, "DISMISS_DATE"), "<null>");
  EXPECT_EQ(PositionValue(1, "DATA_ASSIGNMENT_TO"), "01.06.2020");
  // R2 ends the day before R3's hire, with R3's order.
  EXPECT_EQ(PositionValue(2, "DISMISS_DATE"), "14/04/2021");
  EXPECT_EQ(PositionValue(2, "DATA_ASSIGNMENT_TO"), "14.04.2021");
  EXPECT_EQ(PositionValue(2, "DISMISS_ORDER_DATE"), "14/04/2021");
  EXPECT_EQ(PositionValue(2, "DISMISS_ORDER_NUMBER"), "7-п");
  // R3 ends before R4; R4 has no order number, so R3 gets none.
  EXPECT_EQ(PositionValue(3, "DISMISS_DATE"), "31/05/2021");
  EXPECT_EQ(PositionValue(3, "DISMISS_ORDER_DATE"), "30/05/2021");
  EXPECT_EQ(PositionValue(3, "DISMISS_ORDER_NUMBER"), "<null>");
  EXPECT_EQ(PositionValue(4, "DISMISS_DATE"), "<null>");
  // The position dataset gets its writing order back.
  EXPECT_EQ(fGen->Position()->IndexFieldNames(), "insurance_number; ID_POST");
  EXPECT_EQ(MainIds(), QStringList{"A"});
}

TEST_F(PU2Normalize, ChainingAcrossLeapDay) {
  fGen->SetQuarter(1);
  fGen->SetYear(2024);
  Load({Person("A")}, {{1, "A", VarNull(), 100, 12}}, {},
       {Pos(1, "A", 1, Day(2020, 1, 1), VarNull()),
        Pos(1, "A", 2, Day(2024, 3, 1), VarNull(), "01/03/2024", "29/02/2024", "5")});
  fGen->NormalizePositions();
  EXPECT_EQ(PositionValue(1, "DISMISS_DATE"), "29/02/2024");
  EXPECT_EQ(PositionValue(1, "DATA_ASSIGNMENT_TO"), "29.02.2024");
}

// Hire texts in the forms the host gives: two-digit parts, one-digit parts,
// blanks around; a day that does not exist is an error.
TEST_F(PU2Normalize, HireTextsInEveryFormChainTheSameDay) {
  const char* texts[] = {"01/03/2024", " 01/03/2024 ", "1/3/2024", "1/03/2024", "01/3/2024"};
  for (const char* text : texts) {
    fGen->SetQuarter(1);
    fGen->SetYear(2024);
    Load({Person("A")}, {{1, "A", VarNull(), 100, 12}}, {},
         {Pos(1, "A", 1, Day(2020, 1, 1), VarNull()), Pos(1, "A", 2, Day(2024, 3, 1), VarNull(), text)});
    fGen->NormalizePositions();
    EXPECT_EQ(PositionValue(1, "DISMISS_DATE"), "29/02/2024") << text;
  }
  for (const char* text : {"30/02/2024", "01/13/2024", "0a/03/2024", "01-03-2024"}) {
    Load({Person("A")}, {{1, "A", VarNull(), 100, 12}}, {},
         {Pos(1, "A", 1, Day(2020, 1, 1), VarNull()), Pos(1, "A", 2, Day(2024, 3, 1), VarNull(), text)});
    EXPECT_THROW(fGen->NormalizePositions(), platform::EConvertError) << text;
  }
}

TEST_F(PU2Normalize, UnreadableHireDateFails) {
  Load({Person("A")}, {{1, "A", VarNull(), 100, 12}}, {},
       {Pos(1, "A", 1, Day(2020, 1, 1), VarNull()), Pos(1, "A", 2, Day(2021, 5, 1), VarNull(), "31/02/2021")});
  EXPECT_THROW(fGen->NormalizePositions(), platform::EConvertError);
}

TEST_F(PU2Normalize, RemovesPersonsWhoseRowsDoNotFit) {
  Load({Person("A"), Person("B"), Person("C"), Person("D"), Person("E")},
       {{1, "A", VarNull(), 100, 12},
        {2, "B", VarNull(), 100, 12},
        {3, "C", VarNull(), 100, 12},
        {5, "E", VarNull(), 100, 12}},
       // B and C: a dismissal on the only position row that the card's
       // hire and dismissal row does not confirm.
       {{2, "B", "B", VarNull(), "01/04/2021"}, {3, "C", "C", VarNull(), "02/04/2021"}},
       {Pos(1, "A", 1, Day(2021, 4, 1), VarNull(), "01/04/2021"),
        Pos(2, "B", 2, Day(2021, 4, 1), Day(2021, 5, 5), "01/04/2021", VarNull(), VarNull(), "05/05/2021"),
        Pos(3, "C", 3, Day(2021, 4, 2), Day(2021, 5, 6), "02/04/2021", VarNull(), VarNull(), "06/05/2021"),
        Pos(5, "E", 5, Day(2021, 4, 2), Day(2021, 4, 20), VarNull(), VarNull(), VarNull(), "20/04/2021")});
  fGen->NormalizePositions();
  // D has no card at all; E's dismissal has no hire and dismissal row to
  // contradict it and stays.
  EXPECT_EQ(MainIds(), (QStringList{"A", "E"}));
  fGen->Position()->SetFiltered(false);
  EXPECT_EQ(Column(fGen->Position(), "ASSIGNMENT_ID"), (QStringList{"1", "5"}));
  // The person after the removed ones was normalised.
  EXPECT_EQ(PositionValue(5, "CURRENT_PERIOD"), "0");
}

TEST_F(PU2Normalize, PersonWhoseLastListedCardHasNoPositionRowsIsRemoved) {
  Load({Person("A"), Person("B")},
       {{1, "A", VarNull(), 100, 12}, {2, "A", VarNull(), 101, 12}, {3, "B", VarNull(), 100, 12}}, {},
       {Pos(1, "A", 1, Day(2021, 4, 1), VarNull(), "01/04/2021"),
        Pos(3, "B", 3, Day(2021, 4, 1), VarNull(), "01/04/2021")});
  fGen->NormalizePositions();
  EXPECT_EQ(MainIds(), QStringList{"B"});
  // A's other card was still marked.
  EXPECT_EQ(PositionValue(1, "CURRENT_PERIOD"), "0");
}

TEST_F(PU2Normalize, CardListedTwiceIsWorkedTwiceWithTheSameResult) {
  Load({Person("A")}, {{1, "A", VarNull(), 100, 12}, {1, "A", VarNull(), 101, 12}}, {},
       {Pos(1, "A", 1, Day(2021, 1, 10), Day(2021, 3, 31)),
        Pos(1, "A", 2, Day(2021, 4, 15), VarNull(), "15/04/2021", "14/04/2021", "9", VarNull(), 101)});
  fGen->NormalizePositions();
  // The first pass keeps R1 in the previous quarter and then chains its end
  // to 14 April; the second pass over the same card sees that end.
  EXPECT_EQ(PositionValue(1, "DATA_ASSIGNMENT_TO"), "14.04.2021");
  EXPECT_EQ(PositionValue(1, "DISMISS_DATE"), "14/04/2021");
  EXPECT_EQ(PositionValue(1, "DISMISS_ORDER_NUMBER"), "9");
  EXPECT_EQ(PositionValue(1, "CURRENT_PERIOD"), "0");
  EXPECT_EQ(PositionValue(2, "CURRENT_PERIOD"), "0");
  EXPECT_EQ(MainIds(), QStringList{"A"});
}

TEST_F(PU2Normalize, CardListedOnceKeepsPreviousQuarterMarkUntilTheSecondPass) {
  Load({Person("A")}, {{1, "A", VarNull(), 100, 12}}, {},
       {Pos(1, "A", 1, Day(2021, 1, 10), Day(2021, 3, 31)),
        Pos(1, "A", 2, Day(2021, 4, 15), VarNull(), "15/04/2021", "14/04/2021", "9", VarNull(), 101)});
  fGen->NormalizePositions();
  EXPECT_EQ(PositionValue(1, "DATA_ASSIGNMENT_TO"), "14.04.2021");
  EXPECT_EQ(PositionValue(1, "CURRENT_PERIOD"), "1");
  // The second pass of a run (after the review) marks the rows as the first
  // one chained them: the end no longer lies on 31 March.
  fGen->NormalizePositions();
  EXPECT_EQ(PositionValue(1, "CURRENT_PERIOD"), "0");
  EXPECT_EQ(PositionValue(1, "DISMISS_DATE"), "14/04/2021");
  EXPECT_EQ(PositionValue(2, "CURRENT_PERIOD"), "0");
  EXPECT_EQ(MainIds(), QStringList{"A"});
}

TEST_F(PU2Normalize, CardNotInCardListKeepsItsRows) {
  Load({Person("A")}, {{1, "A", VarNull(), 101, 12}}, {},
       {Pos(1, "A", 1, Day(2021, 4, 1), VarNull(), "01/04/2021", VarNull(), VarNull(), VarNull(), 101),
        Pos(7, "A", 7, Day(2020, 1, 1), Day(2021, 3, 31))});
  fGen->NormalizePositions();
  EXPECT_EQ(PositionValue(7, "CURRENT_PERIOD"), "1");
  EXPECT_EQ(PositionValue(7, "DATA_ASSIGNMENT_TO"), "31.03.2021");
}

TEST_F(PU2Normalize, PersonalNumberWithApostropheSelectsItsOwnRows) {
  Load({Person("O'B"), Person("X")}, {{1, "O'B", VarNull(), 100, 12}, {2, "X", VarNull(), 100, 12}}, {},
       {Pos(1, "O'B", 1, Day(2021, 4, 1), VarNull(), "01/04/2021"),
        Pos(2, "X", 2, Day(2021, 4, 1), VarNull(), "01/04/2021")},
       {{"O'B", "O'B", "01/05/2021", "4", VarNull()}});
  fGen->NormalizePositions();
  fGen->MergeQualifications();
  EXPECT_EQ(MainIds(), (QStringList{"O'B", "X"}));
  EXPECT_EQ(PositionValue(1, "CLASS"), "4");
  EXPECT_EQ(PositionValue(2, "CLASS"), "3");
}

TEST_F(PU2Normalize, MergeGivesASinglePositionRowTheFirstQualification) {
  Load({Person("A"), Person("B"), Person("C")},
       {{1, "A", VarNull(), 100, 12}, {2, "B", VarNull(), 100, 12}, {3, "C", VarNull(), 100, 12}}, {},
       {Pos(1, "A", 1, Day(2021, 4, 1), VarNull(), "01/04/2021"),
        Pos(2, "B", 2, Day(2021, 4, 1), Day(2021, 4, 30), "01/04/2021"),
        Pos(2, "B", 3, Day(2021, 5, 1), VarNull(), "01/05/2021"),
        Pos(3, "C", 4, Day(2021, 4, 1), VarNull(), "01/04/2021")},
       {{"A", "A", "10/05/2021", "5", VarNull()},
        {"A", "A", "20/05/2021", "6", "1к"},
        {"B", "B", "10/05/2021", "5", VarNull()}});
  fGen->NormalizePositions();
  fGen->MergeQualifications();
  // One position row: class from the first qualification, its null category too.
  EXPECT_EQ(PositionValue(1, "CLASS"), "5");
  EXPECT_EQ(PositionValue(1, "OK_QUALIFICATION"), "<null>");
  // Two position rows, or no qualification: the host's values stay.
  EXPECT_EQ(PositionValue(2, "CLASS"), "3");
  EXPECT_EQ(PositionValue(3, "CLASS"), "3");
  EXPECT_EQ(PositionValue(4, "CLASS"), "3");
  EXPECT_EQ(PositionValue(4, "OK_QUALIFICATION"), "0");
}

TEST_F(PU2Normalize, ClosedPersonListFails) {
  fGen->PositionIds()->LoadFromPacket(Packet(kIdsColumns, {}));
  fGen->HireDismiss()->LoadFromPacket(Packet(kHireDismissColumns, {}));
  fGen->Position()->LoadFromPacket(Packet(kPositionColumns, {}));
  EXPECT_THROW(fGen->NormalizePositions(), platform::Exception);
}

}  // namespace
