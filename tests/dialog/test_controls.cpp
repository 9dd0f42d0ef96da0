// The editor controls on real widgets: values, empty values, display texts
// and the value-changed signal for user and program changes alike.

#include "DialogTestApp.h"

#include "platform/controls/Controls.h"
#include "platform/core/Variant.h"
#include "tests/support/Tooltips.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QListView>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Fixture for every control test here; its only job is to make sure a QApplication exists before
// any widget is built.
class ControlsTest : public ::testing::Test {
 protected:
  // Runs once per suite; EnsureQtApplication returns at once when an application already exists,
  // so all suites in one binary share a single instance.
  static void SetUpTestSuite() { EnsureQtApplication(); }
};

// --- check-list combo -----------------------------------------------------------

TEST_F(ControlsTest, CheckComboShowsEmptyTextOrTickedTextsInListOrder) {
  TCheckComboBox combo;
  // Set before any item exists; while nothing is ticked the display text falls back to this
  // string, as the first expectation checks.
  combo.SetEmptySelectionText(QStringLiteral("Ничего не выбрано"));
  combo.AddItem(QStringLiteral("Штатный"), 10);
  combo.AddItem(QStringLiteral("Совместитель"), -3);
  combo.AddItem(QStringLiteral("Договор"), 42);
  EXPECT_EQ(combo.DisplayText(), QStringLiteral("Ничего не выбрано"));

  // Index 2 is ticked before index 0 so the test shows the display text follows list order, not
  // tick order: items 0 and 2 are joined with "; ".
  combo.SetChecked(2, true);
  combo.SetChecked(0, true);
  EXPECT_EQ(combo.DisplayText(), QStringLiteral("Штатный; Договор"));
  // Tags are kept as given, a negative one included; IndexOfTag gives -1 for a tag that no item
  // carries, such as 7 here.
  EXPECT_EQ(combo.ItemTag(1), -3);
  EXPECT_EQ(combo.IndexOfTag(42), 2);
  EXPECT_EQ(combo.IndexOfTag(7), -1);

  // Unticking the last ticked item must bring back the empty-selection text, not an empty string.
  combo.SetChecked(0, false);
  combo.SetChecked(2, false);
  EXPECT_EQ(combo.DisplayText(), QStringLiteral("Ничего не выбрано"));
}

TEST_F(ControlsTest, CheckComboSignalsEveryTickChangeButNotAddingOrRepeating) {
  TCheckComboBox combo;
  // The spy is attached before any item is added, so a signal from AddItem would be counted and
  // fail the first check.
  QSignalSpy spy(&combo, &TCheckComboBox::EditValueChanged);
  combo.AddItem(QStringLiteral("a"), 1);
  combo.AddItem(QStringLiteral("b"), 2);
  EXPECT_EQ(spy.count(), 0);
  // The repeated tick on the next line changes nothing, so the two calls together must give
  // exactly one signal.
  combo.SetChecked(1, true);
  combo.SetChecked(1, true);  // no change
  EXPECT_EQ(spy.count(), 1);
  combo.SetChecked(1, false);
  EXPECT_EQ(spy.count(), 2);
  // Index 5 lies past the two items; the count staying at 2 shows the call neither signals nor
  // fails.
  combo.SetChecked(5, true);  // no such item: ignored
  EXPECT_EQ(spy.count(), 2);
}

TEST_F(ControlsTest, CheckComboDropDownTicksByClickAndSpaceAndStaysOpen) {
  QWidget window;
  // The combo lives in a real, shown window because the popup, visualRect and the mouse clicks
  // need a laid-out, exposed widget tree.
  auto* combo = new TCheckComboBox(&window);
  combo->setGeometry(10, 10, 200, 22);
  combo->AddItem(QStringLiteral("first"), 1);
  combo->AddItem(QStringLiteral("second"), 2);
  combo->AddItem(QStringLiteral("third"), 3);
  window.resize(300, 200);
  window.show();
  // Blocks until the window is mapped; without it the clicks below could land on a view that has
  // no geometry yet.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  combo->showPopup();
  ASSERT_TRUE(combo->PopupVisible());
  // The drop-down list is found by its object name "CheckList", so renaming that child in the
  // control breaks this lookup.
  auto* list = combo->findChild<QListView*>(QStringLiteral("CheckList"));
  ASSERT_NE(list, nullptr);
  const QRect second = list->visualRect(list->model()->index(1, 0));
  // A click in the centre of row 1 toggles its tick; the popup is expected to stay open so several
  // items can be ticked in one opening.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_TRUE(combo->Checked(1));
  EXPECT_TRUE(combo->PopupVisible());  // more items can be ticked

  // Space toggles the current row, so row 2 is made current first.
  list->setCurrentIndex(list->model()->index(2, 0));
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_TRUE(combo->Checked(2));
  // A second click on row 1 unticks it, which leaves only "third" ticked and therefore alone in
  // the display text.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_FALSE(combo->Checked(1));
  EXPECT_EQ(combo->DisplayText(), QStringLiteral("third"));

  // The drop-down can be resized.
  auto* grip = combo->findChild<QSizeGrip*>();
  // The popup carries a QSizeGrip child that must be visible while the drop-down is open.
  ASSERT_NE(grip, nullptr);
  EXPECT_TRUE(grip->isVisible());
  // Escape is sent to the list itself and must close the popup.
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_FALSE(combo->PopupVisible());
}

// --- image combo ------------------------------------------------------------------

TEST_F(ControlsTest, ImageComboValueIsTheChosenItemsValueOrNull) {
  TImageComboBox combo;
  // Attached before the items are added, so the zero count below proves AddItem emits nothing.
  QSignalSpy spy(&combo, &TImageComboBox::EditValueChanged);
  combo.AddItem(1, QStringLiteral("one"));
  combo.AddItem(2, QStringLiteral("two"));
  combo.AddItem(3, QStringLiteral("three"));
  EXPECT_TRUE(VarIsNull(combo.Value())) << "adding items chooses none";
  EXPECT_EQ(spy.count(), 0);

  // Each case holds the value set, the value expected back, and the caption the combo should show
  // afterwards.
  struct Case {
    QVariant set;
    QVariant expected;
    QString caption;
  };
  // The cases run in order on one combo, each starting from the state the previous one left; every
  // one of the five is a change, the unknown 99 included, because it turns 2 into null.
  const Case cases[] = {
      {QVariant(3), QVariant(3), QStringLiteral("three")},
      {QVariant(qlonglong(2)), QVariant(2), QStringLiteral("two")},  // a number of another type
      {QVariant(99), VarNull(), QString()},                          // no such item
      {QVariant(1), QVariant(1), QStringLiteral("one")},
      {VarNull(), VarNull(), QString()},
  };
  for (const auto& c : cases) {
    combo.SetValue(c.set);
    // Comparing as text lets a qlonglong 2 match the int 2 the item was added with; null-ness is
    // checked on its own in the next line.
    EXPECT_EQ(combo.Value().toString(), c.expected.toString()) << c.set.toString().toStdString();
    EXPECT_EQ(VarIsNull(combo.Value()), VarIsNull(c.expected));
    EXPECT_EQ(combo.currentText(), c.caption);
  }
  EXPECT_EQ(spy.count(), 5);
}

// --- masked edit --------------------------------------------------------------------

TEST_F(ControlsTest, MaskEditTakesOnlyWhatTheMaskAllowsAndIsNullWhenEmpty) {
  TMaskEdit edit;
  // The mask accepts exactly four digits.
  edit.SetEditMask(QStringLiteral("\\d\\d\\d\\d"));
  QSignalSpy spy(&edit, &TMaskEdit::EditValueChanged);
  EXPECT_TRUE(VarIsNull(edit.Value()));

  // Letters are refused, so "2a0x2" leaves "202"; the value is already that text although the mask
  // is not yet filled.
  QTest::keyClicks(&edit, QStringLiteral("2a0x2"));
  EXPECT_EQ(edit.text(), QStringLiteral("202"));
  EXPECT_FALSE(edit.IsComplete());
  EXPECT_EQ(edit.Value().toString(), QStringLiteral("202"));
  QTest::keyClicks(&edit, QStringLiteral("45"));
  EXPECT_EQ(edit.text(), QStringLiteral("2024")) << "a fifth digit is refused";
  EXPECT_TRUE(edit.IsComplete());
  // One signal for each accepted character, 2, 0, 2 and 4; refused letters and the refused fifth
  // digit emit nothing.
  EXPECT_EQ(spy.count(), 4);

  // A text set by the program signals just as typing does.
  edit.setText(QStringLiteral("1999"));  // the program sets the text
  EXPECT_EQ(spy.count(), 5);
  // Setting null empties the edit, makes the value null again and counts as one more change.
  edit.SetValue(VarNull());
  EXPECT_TRUE(VarIsNull(edit.Value()));
  EXPECT_EQ(spy.count(), 6);
}

// --- date edit -----------------------------------------------------------------------

TEST_F(ControlsTest, DateEditMayBeEmptyAndSignalsProgramChanges) {
  TDateEdit edit;
  QSignalSpy spy(&edit, &TDateEdit::EditValueChanged);
  // A new date edit starts empty: a null value and an invalid QDate.
  EXPECT_TRUE(VarIsNull(edit.Value()));
  EXPECT_FALSE(edit.Date().isValid());

  edit.SetDate(QDate(2024, 10, 1));
  // Dates are shown as dd.MM.yyyy with zero-padded day and month.
  EXPECT_EQ(edit.Text(), QStringLiteral("01.10.2024"));
  EXPECT_EQ(edit.Value().toDate(), QDate(2024, 10, 1));
  EXPECT_EQ(spy.count(), 1);
  edit.SetDate(QDate(2024, 10, 1));
  EXPECT_EQ(spy.count(), 1) << "the same date is no change";

  // Clear returns to the empty state (null value, empty text) and signals once.
  edit.Clear();
  EXPECT_TRUE(VarIsNull(edit.Value()));
  EXPECT_EQ(edit.Text(), QString());
  EXPECT_EQ(spy.count(), 2);
}

TEST_F(ControlsTest, DateEditTypedTextIsReadOrPutBack) {
  // Each case gives the text typed, the date expected after editing ends, and the text the edit
  // shows then.
  struct Case {
    QString typed;
    QDate expected;
    QString shownAfterEditing;
  };
  // "5.1.2025" shows one-digit day and month are read and then padded; "31.02.2025" is no real
  // date and "12.20" is incomplete, so both put back the date held before; empty text clears the
  // date.
  const Case cases[] = {
      {QStringLiteral("31.12.2025"), QDate(2025, 12, 31), QStringLiteral("31.12.2025")},
      {QStringLiteral("5.1.2025"), QDate(2025, 1, 5), QStringLiteral("05.01.2025")},
      {QStringLiteral("31.02.2025"), QDate(2024, 3, 1), QStringLiteral("01.03.2024")},  // not a date: put back
      {QStringLiteral("12.20"), QDate(2024, 3, 1), QStringLiteral("01.03.2024")},       // partly typed
      {QString(), QDate(), QString()},                                                  // cleared
  };
  for (const auto& c : cases) {
    // A fresh edit per case, each holding 01.03.2024, so cases cannot affect one another.
    TDateEdit edit;
    edit.SetDate(QDate(2024, 3, 1));
    // Selecting all makes the typed keys replace the whole text; in the empty case Backspace
    // deletes the selection.
    edit.LineEdit()->selectAll();
    if (c.typed.isEmpty())
      QTest::keyClick(edit.LineEdit(), Qt::Key_Backspace);
    else
      QTest::keyClicks(edit.LineEdit(), c.typed);
    // The edit never loses focus in this test, so editingFinished is emitted by hand; that signal
    // is what makes the control read the typed text.
    Q_EMIT edit.LineEdit()->editingFinished();
    EXPECT_EQ(edit.Date(), c.expected) << c.typed.toStdString();
    EXPECT_EQ(edit.Text(), c.shownAfterEditing) << c.typed.toStdString();
  }
}

TEST_F(ControlsTest, DateEditCalendarPicksADate) {
  TDateEdit edit;
  edit.resize(120, 22);
  // Shown first, as the calendar popup opens from a visible edit.
  edit.show();
  edit.ShowCalendar();
  ASSERT_TRUE(edit.CalendarVisible());
  auto* calendar = edit.findChild<QCalendarWidget*>();
  ASSERT_NE(calendar, nullptr);
  // Emitting clicked stands for the user's click on a day: the date is taken and the calendar
  // closes.
  Q_EMIT calendar->clicked(QDate(2025, 6, 30));
  EXPECT_EQ(edit.Date(), QDate(2025, 6, 30));
  EXPECT_FALSE(edit.CalendarVisible());
}

// --- lookup combo ----------------------------------------------------------------------

class LookupTest : public ControlsTest {
 protected:
  void SetUp() override {
    // Key and column fields are given in lower case while Fields() names them in upper case;
    // RowValue with "unp_tax" below finding "UNP_TAX" shows names match without regard to case.
    lookup.SetKeyFieldName(QStringLiteral("id"));
    lookup.AddListColumn(QStringLiteral("name"), QStringLiteral("Наименование"), 200);
    lookup.AddListColumn(QStringLiteral("unp_tax"), QStringLiteral("УНП"), 70);
    lookup.AddListColumn(QStringLiteral("unp_fond"), QStringLiteral("УНПФ"), 70);
  }
  // Field names for SetRows, in the order of each row's values: the key first, then the three list
  // fields.
  static QStringList Fields() {
    return {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("UNP_TAX"), QStringLiteral("UNP_FOND")};
  }
  TLookupComboBox lookup;
};

TEST_F(LookupTest, ValueChoosesTheRowWithThatKeyAndShowsItsName) {
  QSignalSpy spy(&lookup, &TLookupComboBox::EditValueChanged);
  // Keys are qlonglong and the second row has a null fund number.
  lookup.SetRows(Fields(), {{qlonglong(1), QStringLiteral("ООО Альфа"), QStringLiteral("100"), QStringLiteral("9")},
                            {qlonglong(7), QStringLiteral("ЗАО Бета"), QStringLiteral("200"), VarNull()}});
  EXPECT_TRUE(VarIsNull(lookup.Value()));
  EXPECT_EQ(lookup.currentText(), QString());

  // An int 7 must find the qlonglong key 7 in row 1.
  lookup.SetValue(7);  // an int against qint64 keys
  EXPECT_EQ(lookup.CurrentRow(), 1);
  EXPECT_EQ(lookup.currentText(), QStringLiteral("ЗАО Бета"));
  EXPECT_EQ(lookup.RowValue(1, QStringLiteral("unp_tax")).toString(), QStringLiteral("200"));
  EXPECT_EQ(spy.count(), 1);
  lookup.SetValue(qlonglong(7));
  EXPECT_EQ(spy.count(), 1) << "the same key is no change";

  // The user picks a row.
  Q_EMIT lookup.activated(0);
  EXPECT_EQ(lookup.Value().toLongLong(), 1);
  EXPECT_EQ(spy.count(), 2);

  // A null value leaves no current row (-1).
  lookup.SetValue(VarNull());
  EXPECT_TRUE(VarIsNull(lookup.Value()));
  EXPECT_EQ(lookup.CurrentRow(), -1);
}

TEST_F(LookupTest, ValueSurvivesRowsWithoutItsKey) {
  lookup.SetRows(Fields(), {{1, QStringLiteral("ООО Альфа"), QString(), QString()}});
  lookup.SetValue(1);
  // The spy starts after the value is set to 1, so it counts only what the following row changes
  // do.
  QSignalSpy spy(&lookup, &TLookupComboBox::EditValueChanged);

  // New rows without key 1 keep the value 1 but leave no current row and an empty text.
  lookup.SetRows(Fields(), {{2, QStringLiteral("Другая"), QString(), QString()}});
  EXPECT_EQ(lookup.Value().toInt(), 1);
  EXPECT_EQ(lookup.CurrentRow(), -1);
  EXPECT_EQ(lookup.currentText(), QString());

  lookup.SetRows(Fields(), {});
  EXPECT_EQ(lookup.Value().toInt(), 1);

  // Key 1 is now in the second row; the lookup finds it again and shows its name without any value
  // change.
  lookup.SetRows(Fields(), {{2, QStringLiteral("Другая"), QString(), QString()},
                            {1, QStringLiteral("ООО Альфа"), QString(), QString()}});
  EXPECT_EQ(lookup.CurrentRow(), 1);
  EXPECT_EQ(lookup.currentText(), QStringLiteral("ООО Альфа"));
  EXPECT_EQ(spy.count(), 0) << "rows coming and going do not change the value";
}

TEST_F(LookupTest, DropDownShowsTheListColumnsWithCaptionsAndWidths) {
  lookup.SetRows(Fields(), {{1, QStringLiteral("ООО Альфа"), QStringLiteral("100"), QStringLiteral("9")}});
  lookup.resize(150, 22);
  lookup.show();
  lookup.showPopup();
  // The drop-down view of the lookup is a QTableView showing only the list columns, so the key
  // field gives no column.
  auto* view = qobject_cast<QTableView*>(lookup.view());
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->model()->columnCount(), 3);
  const QString captions[] = {QStringLiteral("Наименование"), QStringLiteral("УНП"), QStringLiteral("УНПФ")};
  const int widths[] = {200, 70, 70};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(view->model()->headerData(i, Qt::Horizontal).toString(), captions[i]);
    EXPECT_EQ(view->columnWidth(i), widths[i]);
  }
  // Row 0, column 2 is the third list column, the fund number "9".
  EXPECT_EQ(view->model()->index(0, 2).data().toString(), QStringLiteral("9"));
  // At least the sum of the column widths: 200 + 70 + 70 = 340.
  EXPECT_GE(view->width(), 340) << "the drop-down is wide enough for all columns";
  lookup.hidePopup();
}

// --- cut texts -------------------------------------------------------------------

using testsupport::TipOf;

TEST_F(ControlsTest, EveryComboShowsACutTextWholeAsItsTooltip) {
  const QString text = QStringLiteral("Полное наименование в обратном порядке");
  TCheckComboBox check;
  check.AddItem(text, 1);
  check.SetChecked(0, true);
  TImageComboBox image;
  image.AddItem(4, text);
  image.SetValue(4);
  TLookupComboBox lookup;
  lookup.AddListColumn(QStringLiteral("name"), QStringLiteral("Наименование"), 200);
  lookup.SetRows({QStringLiteral("id"), QStringLiteral("name")}, {{1, text}});
  lookup.SetValue(1);
  // All three controls are used through their common TTextComboBox base, so one loop checks each
  // kind alike.
  const struct {
    const char* kind;
    TTextComboBox* combo;
  } combos[] = {{"check list", &check}, {"valued items", &image}, {"lookup", &lookup}};
  for (const auto& c : combos) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ(c.combo->ShownText(), text);
    c.combo->show();
    // The text's own advance plus 80 pixels is room enough for it to show whole.
    c.combo->resize(c.combo->fontMetrics().horizontalAdvance(text) + 80, c.combo->sizeHint().height());
    EXPECT_FALSE(c.combo->TextCut());
    EXPECT_EQ(TipOf(c.combo), QString()) << "shown whole: no tooltip";
    // At 90 pixels the long text no longer fits and is cut, which makes the whole text appear as
    // the tooltip read by TipOf.
    c.combo->resize(90, c.combo->height());
    EXPECT_TRUE(c.combo->TextCut());
    EXPECT_EQ(TipOf(c.combo), text) << "cut: the whole text as the tooltip";
    // A tooltip set on the combo itself is shown instead of the cut text.
    c.combo->setToolTip(QStringLiteral("своя подсказка"));
    EXPECT_EQ(TipOf(c.combo), QStringLiteral("своя подсказка")) << "a tooltip of its own comes first";
    c.combo->hide();
  }
}

}  // namespace
