// The review form over datasets shaped like a ПУ-2 run's: the person list and
// its flags, the page chosen for the focused person, the failures of the
// fill, the results of closing, and what the caller's datasets look like
// afterwards.

#include "tests/review/ReviewFixtures.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace reviewtest;
using platform::TClientDataSet;
using platform::VarNull;

namespace {

const QVariant N = VarNull();

// Focuses a row of the person list as the user would (through the view).
void Focus(TDpuEditorForm& form, int row) {
  // Setting the view's current index, not the data source's row directly, sends focus through the
  // same path a click takes, so the form's page choice and detail filtering run as they would for
  // the user.
  form.MasterTableView->setCurrentIndex(form.MasterDataSource->index(row, 1));
}

// Builds a four-character summary of the H, D, POSITION and RAISE_QUAL cells in that order, with
// "." for each empty cell; for example, a person whose only flag is POSITION gives "..+.".
QString Flags(TDpuEditorForm& form, int row) {
  QString out;
  for (const char* f : {"H", "D", "POSITION", "RAISE_QUAL"}) {
    const QString t = form.MasterDataSource->Text(row, form.MasterDataSource->ColumnOf(f));
    out += t.isEmpty() ? QStringLiteral(".") : t;
  }
  return out;
}

using ReviewForm = ReviewFixture;

TEST_F(ReviewForm, LayoutCaptionsAndColumns) {
  Run([](TDpuEditorForm& form) {
    EXPECT_EQ(form.objectName(), "DpuEditorForm");
    EXPECT_EQ(form.windowTitle(), "Редактирование данных для ПУ");
    EXPECT_EQ(form.size(), QSize(1038, 644));
    // Equal minimum and maximum sizes mean the form cannot be resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.Master->size(), QSize(1017, 345));
    EXPECT_EQ(form.PageControl->size(), QSize(1018, 249));
    EXPECT_EQ(form.PageControl->tabPosition(), QTabWidget::South);
    EXPECT_EQ(form.Print->size(), QSize(75, 25));
    EXPECT_EQ(form.OK->size(), QSize(75, 25));
    EXPECT_EQ(form.Cancel->size(), QSize(83, 25));
    EXPECT_TRUE(form.OK->isDefault());
    EXPECT_EQ(form.Print->text(), "Печать");
    EXPECT_EQ(form.OK->text(), "ОК");
    EXPECT_EQ(form.Cancel->text(), "Прервать");
    QStringList tabs;
    // Tab captions are collected in order, and index 1 must be the positions tab, because the
    // page-choice tests below compare against indices 0 to 2.
    for (int i = 0; i < form.PageControl->count(); ++i) tabs << form.PageControl->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Прием/Увольнение", "Должности", "Повышение квалификации"}));
    EXPECT_EQ(form.PageControl->widget(1), form.PositionTab);

    // The person list: ID hidden, captions from the display labels, flags narrow.
    QStringList captions;
    const auto* model = form.MasterDataSource;
    // Only visible columns are collected, so the expected list omits the hidden ID column; the
    // single-letter captions are the flag columns.
    for (int c = 0; c < model->columnCount(); ++c)
      if (!form.MasterTableView->isColumnHidden(c)) captions << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"Фамилия", "Имя", "Отчество", "Страховой номер", "П", "У", "Пв", "Кв"}));
    EXPECT_TRUE(form.MasterTableView->isColumnHidden(model->ColumnOf("ID")));
    EXPECT_EQ(form.MasterTableView->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(form.Master->Navigator()->isVisible());
    // RAISE_QUAL is the one flag column whose narrow width is checked, at 20 pixels.
    EXPECT_EQ(form.MasterTableView->horizontalHeader()->sectionSize(model->ColumnOf("RAISE_QUAL")), 20);

    // The pages' bands and columns.
    struct TPage {
      platform::TBandedGrid* Grid;
      QStringList Bands;
      QStringList Captions;
    };
    // Each entry pairs a banded grid with its expected band captions and its column captions, both
    // left to right.
    const TPage pages[] = {
        {form.HireDismissGrid,
         {"Сведения о приеме на работу", "Сведения об увольнении с работы"},
         {"Дата приема", "Дата приказа", "№ приказа", "Дата увольнения", "Код основания увольнения", "Дата приказа",
          "№ приказа"}},
        {form.PositionGrid,
         {"Данные о должности", "Данные о приеме(переводе)", "Данные об увольнении"},
         {"Код должности", "Наименование", "Подразделение", "Код работы", "Дата приказа", "№ приказа",
          "Дата приема/ перевода", "Код вида ТД", "Дата увольнения", "№ приказа", "Дата приказа",
          "Код основания увольнения"}},
        {form.QualificationGrid, {""}, {"Дата присвоения", "№ приказа", "Дата приказа", "Категория", "Класс"}},
    };
    for (const TPage& p : pages) {
      QStringList bands, caps;
      for (const auto& b : p.Grid->Bands()) bands << b.Caption;
      for (int c = 0; c < p.Grid->Model()->columnCount(); ++c)
        caps << p.Grid->Model()->headerData(c, Qt::Horizontal).toString();
      EXPECT_EQ(bands, p.Bands);
      EXPECT_EQ(caps, p.Captions);
      // isVisibleTo is measured relative to the grid, so the check holds whichever tab is
      // currently shown.
      EXPECT_TRUE(p.Grid->Navigator()->isVisibleTo(p.Grid));
    }
    // The qualification grid has a single band with an empty caption, and its band header is
    // hidden.
    EXPECT_FALSE(form.QualificationGrid->BandHeader()->isVisibleTo(form.QualificationGrid));
  });
}

TEST_F(ReviewForm, PersonsWithoutDetailsAreListedByIdWithoutFlagsAndShowTheLastPage) {
  // Rows go in out of ID order, and ID 10 has a null insurance number.
  FillMain(main, {{"30", "Сидоров", "Сидор", "Сидорович", "3000"},
                  {"10", "Иванов", "Иван", "Иванович", N},
                  {"20", "Петров", "Пётр", "Петрович", "2000"}});
  const bool ok = Run([](TDpuEditorForm& form) {
    // The list is sorted by ID ascending rather than in fill order, and the null insurance number
    // reads back as empty text.
    EXPECT_EQ(ModelColumn(*form.MasterDataSource, "ID"), (QStringList{"10", "20", "30"}));
    EXPECT_EQ(ModelColumn(*form.MasterDataSource, "LAST_NAME"), (QStringList{"Иванов", "Петров", "Сидоров"}));
    EXPECT_EQ(ModelColumn(*form.MasterDataSource, "INSURANCE_NUMBER"), (QStringList{"", "2000", "3000"}));
    // The first person is focused when the form opens.
    EXPECT_EQ(form.MasterDataSource->CurrentRow(), 0);
    // With no detail rows at all, the qualification page at index 2 is chosen.
    EXPECT_EQ(form.PageControl->currentIndex(), 2);
    // Moving to page 0 before each focus change shows that the form chooses page 2 again every
    // time, rather than keeping the page it was on.
    for (int row : {1, 2, 0}) {
      form.PageControl->setCurrentIndex(0);
      Focus(form, row);
      EXPECT_EQ(Flags(form, row), "....");
      EXPECT_EQ(form.PageControl->currentIndex(), 2) << row;
    }
  });
  // The default closing used by Run does not confirm, so Run returns false.
  EXPECT_FALSE(ok);
  // The caller's person list is left in ascending ID order, also after "Прервать".
  EXPECT_EQ(Column(main, "ID"), (QStringList{"10", "20", "30"}));
}

TEST_F(ReviewForm, FlagsAndThePageChosenForEachPerson) {
  // The rows go in descending order, but the list shows them ascending, so row r holds ID
  // (r+1)*10.
  FillMain(main, {{"50", "Е", "", "", ""}, {"40", "Г", "", "", ""}, {"30", "В", "", "", ""}, {"20", "Б", "", "", ""},
                  {"10", "А", "", "", ""}});
  // ID, hire_emp_date, hire_order_date, hire_order_number, dismiss_date, ...
  FillHireDismiss(hireDismiss, {{"10", N, N, N, "30/06/2025", "п.1", N, N},
                                {"50", "01/04/2025", N, "12-к", N, N, N, N}});
  // ID, names, INSURANCE_NUMBER, hire_emp_date, dismiss_date, NAME_POSITION, code
  FillPosition(position, {{"20", "Б", "", "", "", "01/04/2025", N, "инженер", "01"},
                          {"40", "Г", "", "", "", N, N, "техник", "02"},
                          {"40", "Г", "", "", "", N, "15/05/2025", "мастер", "01"}});
  // ID 30's row has a null category and "5" in the last column, which is read back below as
  // discharge.
  FillQualification(qualification, {{"20", "10/04/2025", "1", "вторая", N}, {"30", "11/04/2025", "2", N, "5"}});
  struct TCase {
    const char* Id;
    const char* Flags;  // H D POSITION RAISE_QUAL, "." for none
    int Page;
  };
  // Cases are indexed by list row. A hire or dismissal row picks page 0, and any position row
  // picks page 1. A qualification row alone also picks page 1, so page 2 is left for persons with
  // no details.
  const TCase cases[] = {
      {"10", ".+..", 0},  // dismissal only
      {"20", "..++", 1},  // position and qualification
      {"30", "...+", 1},  // qualification only: the positions page
      {"40", "..+.", 1},  // two position rows, one with a date
      {"50", "+...", 0},  // hire only
  };
  Run([&](TDpuEditorForm& form) {
    ASSERT_EQ(ModelColumn(*form.MasterDataSource, "ID"), (QStringList{"10", "20", "30", "40", "50"}));
    // The walk goes from the last row to the first, so each Focus is a real change of the current
    // row.
    for (int row = 4; row >= 0; --row) {
      const TCase& c = cases[row];
      Focus(form, row);
      EXPECT_EQ(Flags(form, row), c.Flags) << c.Id;
      EXPECT_EQ(form.PageControl->currentIndex(), c.Page) << c.Id;
    }
    // Each page shows the focused person's rows only.
    Focus(form, 3);
    // Person 40's two position rows appear in stored order, and the hire page is empty because 40
    // has no hire or dismissal rows.
    EXPECT_EQ(ModelColumn(*form.PositionDataSource, "NAME_POSITION"), (QStringList{"техник", "мастер"}));
    EXPECT_EQ(ModelColumn(*form.PositionDataSource, "hire_part_time_job_code"), (QStringList{"02", "01"}));
    EXPECT_EQ(form.HireDismissDataSource->rowCount(), 0);
    Focus(form, 2);
    EXPECT_EQ(ModelColumn(*form.QualificationDataSource, "discharge"), (QStringList{"5"}));
  });
  // No message box is expected when every detail row's ID is already in the person list.
  EXPECT_TRUE(app.Messages().isEmpty()) << app.Texts().join(" | ").toStdString();
}

TEST_F(ReviewForm, PersonsMissingFromTheListAreAddedFromPositionsOrReportedRowByRow) {
  FillMain(main, {{"10", "Иванов", "Иван", "Иванович", "100"}});
  // "99" is only in the hire and dismissal rows (two rows), "88" only in the
  // qualification rows: neither carries names.
  FillHireDismiss(hireDismiss, {{"99", "01/04/2025", N, N, N, N, N, N}, {"99", N, N, N, "02/05/2025", N, N, N}});
  // ID 77 is not in the person list, but its position row carries names and an insurance number,
  // so the form adds it to the list.
  FillPosition(position, {{"77", "Петров", "Пётр", N, "700", "01/04/2025", N, "инженер", "01"}});
  FillQualification(qualification, {{"88", "03/04/2025", N, N, N}});
  bool shown = false;
  Run(
      [](TDpuEditorForm& form) {
        // The added person comes after 10 in ID order, with names and insurance number taken from
        // the position row.
        EXPECT_EQ(ModelColumn(*form.MasterDataSource, "ID"), (QStringList{"10", "77"}));
        EXPECT_EQ(ModelColumn(*form.MasterDataSource, "LAST_NAME"), (QStringList{"Иванов", "Петров"}));
        EXPECT_EQ(ModelColumn(*form.MasterDataSource, "FIRST_NAME"), (QStringList{"Иван", "Пётр"}));
        EXPECT_EQ(ModelColumn(*form.MasterDataSource, "INSURANCE_NUMBER"), (QStringList{"100", "700"}));
        EXPECT_EQ(Flags(form, 1), "..+.");
      },
      TClose::Cancel, VarNull(), &shown);
  EXPECT_TRUE(shown);
  // One plain box per row in each of the two passes over the hire and
  // dismissal rows, and one for the qualification row (a dataset without name).
  const QStringList texts = app.Texts(platform::TMsgKind::Plain);
  // Four boxes are for ID 99 (two rows times two passes) and the fifth is for ID 88.
  ASSERT_EQ(texts.size(), 5) << texts.join(" | ").toStdString();
  // Each text starts with the ID and the dataset's name, each followed by a line break; the
  // qualification dataset has an empty name, which gives "88\n\n" below.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(texts[i].startsWith("99\nHireDismiss\n")) << texts[i].toStdString();
  EXPECT_TRUE(texts[4].startsWith("88\n\n")) << texts[4].toStdString();
  EXPECT_TRUE(texts[4].contains("LAST_NAME")) << texts[4].toStdString();
}

TEST_F(ReviewForm, FilteredDetailsAreSeenWholeAndLeftUnfilteredAndUnlinked) {
  FillMain(main, {{"10", "А", "", "", ""}, {"20", "Б", "", "", ""}});
  FillHireDismiss(hireDismiss, {{"10", "01/04/2025", N, N, N, N, N, N}, {"20", N, N, N, "05/05/2025", N, N, N},
                                {"20", "06/05/2025", N, "2-к", N, N, N, N}});
  FillPosition(position, {{"20", "Б", "", "", "", "01/04/2025", N, "инженер", "01"}});
  // The filter hides all of person 20's rows in the caller's hire/dismissal and position datasets
  // before the form opens.
  for (TClientDataSet* ds : {&hireDismiss, &position}) {
    ds->SetFilter("ID = '10'");
    ds->SetFiltered(true);
  }
  Run([](TDpuEditorForm& form) {
    // The flags are computed over every row despite the filter: person 20 gets H, D and POSITION.
    EXPECT_EQ(Flags(form, 0), "+...");
    EXPECT_EQ(Flags(form, 1), "+++.");
    Focus(form, 1);
    // Person 20's two hire/dismissal rows appear in stored order, and the second has no dismissal
    // date.
    EXPECT_EQ(ModelColumn(*form.HireDismissDataSource, "dismiss_date"), (QStringList{"05/05/2025", ""}));
    EXPECT_EQ(ModelColumn(*form.PositionDataSource, "NAME_POSITION"), (QStringList{"инженер"}));
    Focus(form, 0);
    EXPECT_EQ(ModelColumn(*form.HireDismissDataSource, "hire_emp_date"), (QStringList{"01/04/2025"}));
  });
  // After the form closes, every caller dataset is indexed on ID, keeps MasterFields "ID" with no
  // master source, and is still open.
  for (TClientDataSet* ds : {&main, &hireDismiss, &position, &qualification}) {
    EXPECT_EQ(ds->IndexFieldNames(), "ID");
    EXPECT_EQ(ds->MasterFields(), "ID");
    EXPECT_EQ(ds->MasterSource(), nullptr);
    EXPECT_TRUE(ds->Active());
  }
  // The filter stays off afterwards, and all three rows are visible.
  EXPECT_FALSE(hireDismiss.Filtered());
  EXPECT_EQ(hireDismiss.RecordCount(), 3);
  EXPECT_EQ(Column(main, "ID"), (QStringList{"10", "20"}));
}

TEST_F(ReviewForm, OnlyOkConfirms) {
  FillMain(main, {{"10", "А", "", "", ""}});
  const struct {
    TClose How;
    bool Result;
  } cases[] = {{TClose::Ok, true}, {TClose::Cancel, false}, {TClose::Escape, false}, {TClose::CloseBox, false}};
  for (const auto& c : cases) {
    bool shown = false;
    // An empty action just opens the form and closes it the way c.How names.
    EXPECT_EQ(Run({}, c.How, VarNull(), &shown), c.Result) << int(c.How);
    EXPECT_TRUE(shown);
  }
  // Enter on the person list presses the default button.
  EXPECT_TRUE(Run([](TDpuEditorForm& form) {
    form.MasterTableView->setFocus();
    QTest::keyClick(form.MasterTableView, Qt::Key_Return);
  }, TClose::None));
}

TEST_F(ReviewForm, CorrectionsAndDeletionsInThePagesReachTheCallersDatasets) {
  FillMain(main, {{"10", "А", "", "", ""}, {"20", "Б", "", "", ""}});
  // Each person has one hire row, and person 20's order number is "2-к".
  FillHireDismiss(hireDismiss, {{"10", "01/04/2025", N, "1-к", N, N, N, N}, {"20", "02/04/2025", N, "2-к", N, N, N, N}});
  FillQualification(qualification, {{"10", "03/04/2025", "5", N, N}, {"20", "04/04/2025", "6", N, N}});
  const bool ok = Run(
      [](TDpuEditorForm& form) {
        Focus(form, 1);
        // Type a new order number into the hire row of person 20.
        platform::TBandedGrid* grid = form.HireDismissGrid;
        form.PageControl->setCurrentIndex(0);
        // The edit goes through the navigator: Edit opens an editor in the current cell, and Post
        // writes the value back.
        const int column = grid->Model()->ColumnOf("hire_order_number");
        grid->View()->setCurrentIndex(grid->Model()->index(0, column));
        grid->Navigator()->Button(platform::TDataSetNavigator::nbEdit)->click();
        // The cell editor must be a QLineEdit at the current index; ASSERT_NE leaves the lambda
        // early if it is not.
        auto* editor = qobject_cast<QLineEdit*>(grid->View()->indexWidget(grid->View()->currentIndex()));
        ASSERT_NE(editor, nullptr);
        // Selecting the whole text first makes the typed value replace "2-к" instead of being
        // inserted into it.
        editor->selectAll();
        TypeText(editor, "22-к");
        grid->Navigator()->Button(platform::TDataSetNavigator::nbPost)->click();
        // Delete the qualification row of person 10: no question asked.
        Focus(form, 0);
        form.PageControl->setCurrentIndex(2);
        // The delete is not confirmed by any dialog, so the row count drops to zero at once and no
        // modal box blocks the test.
        form.QualificationGrid->Navigator()->Button(platform::TDataSetNavigator::nbDelete)->click();
        EXPECT_EQ(form.QualificationDataSource->rowCount(), 0);
      },
      TClose::Ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(app.Messages().isEmpty()) << app.Texts().join(" | ").toStdString();
  // After OK, only person 20's order number has changed in the caller's dataset, and only person
  // 10's qualification row is gone.
  EXPECT_EQ(Column(hireDismiss, "hire_order_number"), (QStringList{"1-к", "22-к"}));
  EXPECT_EQ(Column(qualification, "ID"), (QStringList{"20"}));
}

TEST_F(ReviewForm, IncrementalSearchInThePersonList) {
  FillMain(main, {{"10", "Иванов", "", "", ""}, {"20", "Петров", "", "", ""}, {"30", "Сидоров", "", "", ""}});
  Run([](TDpuEditorForm& form) {
    form.MasterTableView->setFocus();
    Focus(form, 0);
    // Lower-case "си" lands on "Сидоров" (ID 30), so the match ignores case.
    TypeText(form.MasterTableView, "си");
    EXPECT_EQ(form.MasterDataSet->FieldByName("ID")->AsString(), "30");
    EXPECT_EQ(form.Master->SearchText(), "си");
    // Esc first forgets the search text; the form stays open.
    QTest::keyClick(form.MasterTableView, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
  });
}

}  // namespace
