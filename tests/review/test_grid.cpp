// The grid layer over real client datasets: the model follows the cursor
// under filter, index and master link, writes through Edit/Post, and the
// banded grid's navigator and incremental search move the cursor.

#include "platform/app/ScriptedApplication.h"
#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/grid/BandedGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Same loader as the review fixture: one packet gives the fields and the rows, in field order.
void Fill(TClientDataSet& ds, const QVector<TFieldDef>& fields, const QVector<QVector<QVariant>>& rows) {
  TDataPacket p;
  p.Fields = fields;
  p.Rows = rows;
  ds.LoadFromPacket(p);
}

// Reads the field at the row the cursor currently stands on.
QString Cur(TClientDataSet& ds, const char* field) { return ds.FieldByName(field)->AsString(); }

// Types text into a widget key by key (any letters, not only ASCII).
void Type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

// Returns the line edit placed on the current cell. It is null when no editor is open or when the
// editor is not a QLineEdit.
QLineEdit* Editor(TBandedGrid& grid) {
  return qobject_cast<QLineEdit*>(grid.View()->indexWidget(grid.View()->currentIndex()));
}

struct GridFixture : ::testing::Test {
  TScriptedApplicationObject app;
  TScopedApplication scope{&app};
  TClientDataSet persons, rows;

  void SetUp() override {
    // The rows are loaded out of ID order. The ID index then sorts them to IDs 1, 2, 3, 4, and
    // First puts the cursor on ID 1.
    Fill(persons, {{"ID", TFieldType::String, 20}, {"NAME", TFieldType::String, 50}},
         {{"3", "Яковлев"}, {"1", "Андреев"}, {"2", "андронов"}, {"4", "Борисов"}});
    persons.SetIndexFieldNames("ID");
    persons.First();
    // ID 1 appears twice (N 10 and 11), so linking to a master on ID 1 gives two rows, and ID 2
    // gives one.
    Fill(rows, {{"ID", TFieldType::String, 20}, {"N", TFieldType::Integer}, {"D", TFieldType::Date}},
         {{"1", 10, QDate(2025, 4, 1)}, {"2", 20, QVariant()}, {"1", 11, QDate(2025, 5, 2)}, {"3", 30, QVariant()}});
    rows.SetIndexFieldNames("ID");
    // Only the link field is set here. Rows are not restricted until SetMasterSource names a
    // master.
    rows.SetMasterFields("ID");
  }
};

TEST_F(GridFixture, SetRecNoAndRecordValueUseTheCursorsOrderWithoutMoving) {
  persons.First();
  // RecordValue takes a 1-based record number in index order and a 0-based field index, so (3, 1)
  // is NAME of ID 3.
  EXPECT_EQ(persons.RecordValue(3, 1).toString(), "Яковлев");  // third by ID
  EXPECT_EQ(persons.RecNo(), 1);
  // Record 0, record 5 of four, and field 7 of two all fall outside the data and give null.
  EXPECT_TRUE(VarIsNull(persons.RecordValue(0, 1)));
  EXPECT_TRUE(VarIsNull(persons.RecordValue(5, 1)));
  EXPECT_TRUE(VarIsNull(persons.RecordValue(1, 7)));
  persons.SetRecNo(4);
  EXPECT_EQ(Cur(persons, "ID"), "4");
  // Out-of-range record numbers clamp: 99 goes to the last record, 4, and -1 goes to the first,
  // which also sets Bof.
  persons.SetRecNo(99);  // clamped
  EXPECT_EQ(persons.RecNo(), 4);
  persons.SetRecNo(-1);
  EXPECT_EQ(persons.RecNo(), 1);
  EXPECT_TRUE(persons.Bof());
  // The row being edited gives its edit buffer.
  persons.SetRecNo(2);
  persons.Edit();
  persons.FieldByName("NAME")->SetAsString("Новое");
  EXPECT_EQ(persons.RecordValue(2, 1).toString(), "Новое");
  persons.Cancel();
  EXPECT_EQ(persons.RecordValue(2, 1).toString(), "андронов");
}

TEST_F(GridFixture, ModelRowsFollowFilterIndexAndMasterLink) {
  TDataSetModel model;
  model.SetColumns({{"N", "Число"}, {"D", ""}, {"MISSING", "Нет"}});
  model.SetDataSet(&rows);
  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Число");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "D");  // display label
  EXPECT_EQ(model.Text(0, 0), "10");
  // Under the ID index, rows 0 and 1 are the two ID 1 records, so row 1 is the May one, shown as
  // dd.MM.yyyy.
  EXPECT_EQ(model.Text(1, 1), "02.05.2025");  // second row of ID 1, short date format
  EXPECT_EQ(model.Text(0, 2), "");            // a missing field shows nothing

  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  // Each change of master or master row resets the model, which is why at least two resets are
  // counted.
  rows.SetMasterSource(&persons, "ID");  // persons stands on ID 1
  EXPECT_EQ(model.rowCount(), 2);
  persons.Next();  // ID 2
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.Text(0, 0), "20");
  EXPECT_GE(resets.count(), 2);
  rows.SetMasterSource(nullptr, "ID");
  // With no master, the filter keeps N 20 and 30, so two rows are left, in ID order.
  rows.SetFilter("N > 15");
  rows.SetFiltered(true);
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.Text(0, 0), "20");
}

TEST_F(GridFixture, WritingACellPostsAndAValueTheFieldCannotHoldIsRefused) {
  TDataSetModel model;
  model.SetColumns({{"ID", ""}, {"N", ""}, {"D", ""}});
  model.SetDataSet(&rows);
  QSignalSpy failed(&model, &TDataSetModel::EditFailed);
  // Row 2 in ID order is ID 2. setData puts the dataset into Edit and Posts, which moves the
  // cursor to record 3 and leaves the state as Browse.
  ASSERT_TRUE(model.setData(model.index(2, 1), QStringLiteral("99")));
  EXPECT_EQ(rows.State(), TDataSetState::Browse);
  EXPECT_EQ(rows.RecNo(), 3);
  EXPECT_EQ(rows.FieldByName("N")->AsInteger(), 99);
  ASSERT_TRUE(model.setData(model.index(2, 2), QStringLiteral("")));  // empty text clears
  EXPECT_TRUE(rows.FieldByName("D")->IsNull());

  // Text that cannot convert to Integer makes setData fail and emits EditFailed once. The edit is
  // dropped, so the state is Browse and N stays 99.
  EXPECT_FALSE(model.setData(model.index(2, 1), QStringLiteral("много")));
  EXPECT_EQ(failed.count(), 1);
  EXPECT_EQ(rows.State(), TDataSetState::Browse);
  EXPECT_EQ(rows.FieldByName("N")->AsInteger(), 99);

  model.SetReadOnly(true);
  EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("1")));
}

TEST_F(GridFixture, FocusedRowAndCursorFollowEachOther) {
  TBandedGrid grid;
  grid.Model()->SetColumns({{"ID", ""}, {"NAME", ""}});
  grid.ApplyColumns();
  QSignalSpy focus(&grid, &TBandedGrid::FocusedRowChanged);
  grid.Model()->SetDataSet(&persons);
  grid.resize(400, 300);
  grid.show();
  // Setting the dataset or showing the grid reports focus on row 0, the cursor's first record.
  ASSERT_GE(focus.count(), 1);
  EXPECT_EQ(focus.last().at(0).toInt(), 0);

  persons.Last();
  EXPECT_EQ(grid.View()->currentIndex().row(), 3);
  EXPECT_EQ(focus.last().at(0).toInt(), 3);

  grid.View()->setCurrentIndex(grid.Model()->index(1, 1));
  EXPECT_EQ(Cur(persons, "ID"), "2");
  EXPECT_EQ(focus.last().at(0).toInt(), 1);

  // Reading the rows for painting never moves the cursor.
  grid.View()->viewport()->repaint();
  EXPECT_EQ(Cur(persons, "ID"), "2");
}

TEST_F(GridFixture, NavigatorMovesDeletesWithoutAskingAndEditsTheFocusedCell) {
  TBandedGrid grid;
  grid.Model()->SetColumns({{"ID", ""}, {"N", ""}});
  grid.ApplyColumns();
  grid.Model()->SetDataSet(&rows);
  grid.resize(400, 300);
  grid.show();
  TDataSetNavigator* nav = grid.Navigator();
  // The navigator leaves out these buttons, so no child with these names exists.
  for (const char* name : {"Insert", "Refresh", "Bookmark", "Filter"})
    EXPECT_EQ(nav->findChild<QToolButton*>(name), nullptr) << name;
  // First is disabled while the cursor is on the first row, and Post is disabled in Browse.
  EXPECT_FALSE(nav->Button(TDataSetNavigator::nbFirst)->isEnabled());
  EXPECT_FALSE(nav->Button(TDataSetNavigator::nbPost)->isEnabled());

  nav->Button(TDataSetNavigator::nbLast)->click();
  EXPECT_EQ(Cur(rows, "N"), "30");
  EXPECT_FALSE(nav->Button(TDataSetNavigator::nbNext)->isEnabled());
  nav->Button(TDataSetNavigator::nbPrior)->click();
  EXPECT_EQ(Cur(rows, "N"), "20");
  // Delete removes the current record, the N 20 row, with no confirmation, so no message is
  // recorded.
  nav->Button(TDataSetNavigator::nbDelete)->click();
  EXPECT_TRUE(app.Messages().isEmpty());
  EXPECT_EQ(rows.RecordCount(), 3);
  EXPECT_FALSE(rows.Locate("N", {20}));

  // Edit opens the focused cell's editor; Cancel drops the text, Post writes it.
  nav->Button(TDataSetNavigator::nbFirst)->click();
  grid.View()->setCurrentIndex(grid.Model()->index(0, 1));
  nav->Button(TDataSetNavigator::nbEdit)->click();
  ASSERT_TRUE(grid.View()->Editing());
  EXPECT_TRUE(nav->Button(TDataSetNavigator::nbPost)->isEnabled());
  auto* editor = Editor(grid);
  ASSERT_NE(editor, nullptr);
  editor->setText("55");
  nav->Button(TDataSetNavigator::nbCancel)->click();
  EXPECT_FALSE(grid.View()->Editing());
  EXPECT_EQ(Cur(rows, "N"), "10");

  nav->Button(TDataSetNavigator::nbEdit)->click();
  editor = Editor(grid);
  ASSERT_NE(editor, nullptr);
  editor->setText("56");
  nav->Button(TDataSetNavigator::nbPost)->click();
  EXPECT_FALSE(grid.View()->Editing());
  rows.First();
  EXPECT_EQ(Cur(rows, "N"), "56");
}

TEST_F(GridFixture, IncrementalSearchFindsAPrefixInTheFocusedColumn) {
  TBandedGrid grid;
  grid.Model()->SetColumns({{"ID", ""}, {"NAME", ""}});
  grid.Model()->SetReadOnly(true);
  grid.SetIncrementalSearch(true);
  grid.ApplyColumns();
  grid.Model()->SetDataSet(&persons);  // by ID: Андреев, андронов, Яковлев, Борисов
  grid.resize(400, 300);
  grid.show();
  QTableView* view = grid.View();
  view->setFocus();
  view->setCurrentIndex(grid.Model()->index(0, 1));

  struct TStep {
    const char* Keys;
    const char* Id;     // where the cursor stands afterwards
    const char* Text;   // the search text kept
  };
  const TStep steps[] = {
      {"б", "4", "б"},       // lower case finds "Борисов"
      {"\b", "4", ""},       // backspace
      {"АНДР", "1", "АНДР"}, // first match from the focused row down, wrapping
      {"о", "2", "АНДРо"},   // "андронов" (case folded)
      {"x", "2", "АНДРо"},   // no match: the key is not taken
  };
  for (const TStep& s : steps) {
    const QString keys = QString::fromUtf8(s.Keys);
    for (QChar c : keys) {
      if (c == QLatin1Char('\b')) QTest::keyClick(view, Qt::Key_Backspace);
      else Type(view, QString(c));
    }
    EXPECT_EQ(Cur(persons, "ID"), s.Id) << s.Keys;
    EXPECT_EQ(grid.SearchText(), QString::fromUtf8(s.Text)) << s.Keys;
  }
  grid.View()->viewport()->repaint();  // the marked cell paints
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_EQ(grid.SearchText(), "");
  // A moving key forgets the text and moves.
  Type(view, "Я");
  EXPECT_EQ(Cur(persons, "ID"), "3");
  // Down clears the search text and moves the cursor normally, from ID 3 to ID 4.
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(grid.SearchText(), "");
  EXPECT_EQ(Cur(persons, "ID"), "4");
}

TEST_F(GridFixture, BandsSpanColumnsAndABandRowWithoutCaptionsIsHidden) {
  TBandedGrid grid;
  grid.Model()->SetColumns({{"ID", ""}, {"N", ""}, {"D", ""}});
  // Each band spans its count of columns in order: columns 0 and 1, then column 2. Column 3 is
  // beyond every band, so BandOf gives an empty name.
  grid.SetBands({{"Первая", 2}, {"Вторая", 1}});
  grid.Model()->SetDataSet(&rows);
  grid.ApplyColumns();
  grid.show();
  EXPECT_TRUE(grid.BandHeader()->isVisible());
  EXPECT_EQ(grid.BandOf(0), "Первая");
  EXPECT_EQ(grid.BandOf(1), "Первая");
  EXPECT_EQ(grid.BandOf(2), "Вторая");
  EXPECT_EQ(grid.BandOf(3), "");
  // When no band has a caption, the band header row is hidden.
  grid.SetBands({{"", 3}});
  EXPECT_FALSE(grid.BandHeader()->isVisible());
}

TEST_F(GridFixture, AutoWidthFillsTheViewAndKeepsFixedColumns) {
  TBandedGrid grid;
  TGridColumn fixed{"N", "N", 40};  // wide enough for its numbers
  fixed.Resizable = false;
  grid.Model()->SetColumns({{"ID", "", 100}, {"D", "", 300}, fixed});
  grid.Model()->SetDataSet(&rows);
  grid.SetAutoWidth(true);
  grid.resize(600, 300);
  grid.show();
  // Lets the resize and the auto-width layout run before section sizes are measured.
  QApplication::processEvents();
  const int room = grid.View()->viewport()->width();
  const QHeaderView* h = grid.View()->horizontalHeader();
  EXPECT_EQ(h->sectionSize(2), 40);
  EXPECT_EQ(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2), room);
  // The resizable columns share the room in their 100:300 ratio. The 3 px tolerance covers
  // rounding.
  EXPECT_NEAR(h->sectionSize(1), 3 * h->sectionSize(0), 3);
}

}  // namespace
