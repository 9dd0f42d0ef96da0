// The review form's controls: the person list, the three pages with their
// banded grids and the buttons.
#include "generator/uDpuEditor.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using platform::TBandedGrid;
using platform::TGridBand;
using platform::TGridColumn;

namespace {

// Cell alignments: left-aligned text is also centred vertically, as the centred flag columns are.
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCenter = Qt::AlignCenter;

// Builds one grid column bound to field, with the given caption, pixel width and alignment (left
// by default); every other column setting keeps the type's default.
TGridColumn Col(const char* field, const QString& caption, int width, Qt::Alignment align = kLeft) {
  TGridColumn c;
  c.FieldName = QString::fromLatin1(field);
  c.Caption = caption;
  c.Width = width;
  c.Align = align;
  return c;
}

// A narrow column for the person list's one-letter flags: 20 pixels wide, centred, read-only and
// of fixed width.
TGridColumn FlagCol(const char* field, const QString& caption) {
  TGridColumn c = Col(field, caption, 20, kCenter);
  c.ReadOnly = true;
  c.Resizable = false;
  return c;
}

// A page grid: editable, rows deleted but never inserted, navigator shown.
TBandedGrid* MakePageGrid(QWidget* page, const char* name, const QVector<TGridColumn>& columns,
                          const QVector<TGridBand>& bands, int headerLines) {
  // The layout is parented to the page, so the grid fills the whole tab inside a 2-pixel margin.
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* grid = new TBandedGrid(page);
  grid->setObjectName(QString::fromLatin1(name));
  // Columns go into the model first, then the bands; ApplyColumns comes only after both are in
  // place.
  grid->Model()->SetColumns(columns);
  grid->SetBands(bands);
  grid->SetAutoRowHeight(true);
  grid->ApplyColumns();
  QHeaderView* header = grid->View()->horizontalHeader();
  // The header is made tall enough for headerLines lines of text plus 8 pixels; at a 13-pixel line
  // height the three-line Position header gets 3 × 13 + 8 = 47 pixels.
  header->setMinimumHeight(headerLines * header->fontMetrics().height() + 8);
  layout->addWidget(grid);
  return grid;
}

}  // namespace

// Builds every control of the form with absolute pixel geometry inside a fixed-size dialog and
// wires the signals; each object name matches the member it is stored in.
void TDpuEditorForm::CreateControls() {
  setObjectName(QStringLiteral("DpuEditorForm"));
  setWindowTitle(QStringLiteral("Редактирование данных для ПУ"));
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  setFont(font);
  // All geometry below is laid out for this size: the person list, the pages and the button row
  // stack from top to bottom within 644 pixels.
  setFixedSize(1038, 644);  // a dialog's fixed border
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

  // --- the person list ---------------------------------------------------------
  Master = new TBandedGrid(this);
  Master->setObjectName(QStringLiteral("Master"));
  // The person list spans y 8 to 353; the pages begin just below it at 357.
  Master->setGeometry(10, 8, 1017, 345);
  MasterTableView = Master->View();
  MasterTableView->setObjectName(QStringLiteral("MasterTableView"));
  MasterDataSource = Master->Model();
  MasterDataSource->setObjectName(QStringLiteral("MasterDataSource"));
  // The person list is kept from editing twice over: the model is read-only, and the view gets no
  // edit triggers below.
  MasterDataSource->SetReadOnly(true);
  // ID is a model column but hidden; like the name columns, it has no caption.
  TGridColumn id = Col("ID", QString(), 60);
  id.Visible = false;
  MasterDataSource->SetColumns({
      id,
      Col("LAST_NAME", QString(), 200),
      Col("FIRST_NAME", QString(), 200),
      Col("MIDDLE_NAME", QString(), 200),
      Col("INSURANCE_NUMBER", QString(), 200),
      FlagCol("H", QStringLiteral("П")),
      FlagCol("D", QStringLiteral("У")),
      FlagCol("POSITION", QStringLiteral("Пв")),
      FlagCol("RAISE_QUAL", QStringLiteral("Кв")),
  });
  MasterTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Master->SetNavigatorVisible(false);
  Master->SetIncrementalSearch(true);
  Master->SetAutoWidth(true);
  // Every change of the focused person calls MasterTableViewFocusedRecordChanged.
  connect(Master, &TBandedGrid::FocusedRowChanged, this, &TDpuEditorForm::MasterTableViewFocusedRecordChanged);

  // --- the pages --------------------------------------------------------------
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  // The pages span y 357 to 606, which leaves room for the button row at 613.
  PageControl->setGeometry(10, 357, 1018, 249);
  PageControl->setTabPosition(QTabWidget::South);

  // The page is created without a parent; addTab makes the tab widget its owner.
  HireDismiss = new QWidget;
  HireDismiss->setObjectName(QStringLiteral("HireDismiss"));
  // The band counts 3 + 4 add up to the seven columns: the three hire columns, then the four
  // dismissal columns.
  HireDismissGrid = MakePageGrid(
      HireDismiss, "HireDismissGrid",
      {Col("hire_emp_date", QStringLiteral("Дата приема"), 110),
       Col("hire_order_date", QStringLiteral("Дата приказа"), 110),
       Col("hire_order_number", QStringLiteral("№ приказа"), 130),
       Col("dismiss_date", QStringLiteral("Дата увольнения"), 120),
       Col("dismiss_grounds_code", QStringLiteral("Код основания увольнения"), 200),
       Col("dismiss_order_date", QStringLiteral("Дата приказа"), 110),
       Col("dismiss_order_number", QStringLiteral("№ приказа"), 130)},
      {{QStringLiteral("Сведения о приеме на работу"), 3}, {QStringLiteral("Сведения об увольнении с работы"), 4}},
      1);
  // Each page's data source is its grid's own model, kept as a member.
  HireDismissDataSource = HireDismissGrid->Model();
  HireDismissDataSource->setObjectName(QStringLiteral("HireDismissDataSource"));
  PageControl->addTab(HireDismiss, QStringLiteral("Прием/Увольнение"));

  // Three bands of 4 + 4 + 4 cover the twelve columns in order; the header gets three lines for
  // the long captions.
  PositionTab = new QWidget;
  PositionTab->setObjectName(QStringLiteral("PositionTab"));
  // The kind of the labour contract: the rows carry it as a code "01".."04".
  PositionGrid = MakePageGrid(
      PositionTab, "PositionGrid",
      {Col("position_code", QStringLiteral("Код должности"), 80),
       Col("NAME_POSITION", QStringLiteral("Наименование"), 150),
       Col("SUBDIVISION_NAME", QStringLiteral("Подразделение"), 150),
       Col("employment_contract_code", QStringLiteral("Код работы"), 60),
       Col("hire_order_date", QStringLiteral("Дата приказа"), 75),
       Col("hire_order_number", QStringLiteral("№ приказа"), 65),
       Col("hire_emp_date", QStringLiteral("Дата приема/ перевода"), 75),
       Col("hire_part_time_job_code", QStringLiteral("Код вида ТД"), 40, kCenter),
       Col("dismiss_date", QStringLiteral("Дата увольнения"), 75),
       Col("dismiss_order_number", QStringLiteral("№ приказа"), 65),
       Col("dismiss_order_date", QStringLiteral("Дата приказа"), 75),
       Col("dismiss_grounds_code", QStringLiteral("Код основания увольнения"), 90)},
      {{QStringLiteral("Данные о должности"), 4},
       {QStringLiteral("Данные о приеме(переводе)"), 4},
       {QStringLiteral("Данные об увольнении"), 4}},
      3);
  PositionDataSource = PositionGrid->Model();
  PositionDataSource->setObjectName(QStringLiteral("PositionDataSource"));
  PageControl->addTab(PositionTab, QStringLiteral("Должности"));

  PartTimeTab = new QWidget;
  // PartTimeTab holds the qualification grid: one band without a caption spans all five columns,
  // under a one-line header.
  PartTimeTab->setObjectName(QStringLiteral("PartTimeTab"));
  // The class: the rows carry it as "discharge".
  QualificationGrid = MakePageGrid(PartTimeTab, "QualificationGrid",
                                   {Col("assignment_date", QStringLiteral("Дата присвоения"), 120),
                                    Col("order_number", QStringLiteral("№ приказа"), 120),
                                    Col("order_date", QStringLiteral("Дата приказа"), 120),
                                    Col("CATEGORY", QStringLiteral("Категория"), 250),
                                    Col("discharge", QStringLiteral("Класс"), 100)},
                                   {{QString(), 5}}, 1);
  QualificationDataSource = QualificationGrid->Model();
  QualificationDataSource->setObjectName(QStringLiteral("QualificationDataSource"));
  PageControl->addTab(PartTimeTab, QStringLiteral("Повышение квалификации"));
  // The first page, hire and dismissal, is the one shown at start.
  PageControl->setCurrentIndex(0);

  // --- the buttons ------------------------------------------------------------
  Print = new QPushButton(QStringLiteral("Печать"), this);
  Print->setObjectName(QStringLiteral("Print"));
  Print->setGeometry(10, 613, 75, 25);
  // With autoDefault off, focusing Print or Cancel does not take the Enter key away from OK.
  Print->setAutoDefault(false);
  connect(Print, &QPushButton::clicked, this, &TDpuEditorForm::PrintClick);

  Cancel = new QPushButton(QStringLiteral("Прервать"), this);
  Cancel->setObjectName(QStringLiteral("Cancel"));
  // Cancel sits against the right margin: x = 1038 − 10 − 83 = 945, so its right edge is at 1028.
  Cancel->setGeometry(1038 - 10 - 83, 613, 83, 25);
  Cancel->setAutoDefault(false);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);

  OK = new QPushButton(QStringLiteral("ОК"), this);
  OK->setObjectName(QStringLiteral("OK"));
  // OK sits 8 pixels to the left of Cancel: x = 945 − 8 − 75 = 862.
  OK->setGeometry(Cancel->x() - 8 - 75, 613, 75, 25);
  // As the default button, OK takes Enter and accepts the dialog.
  OK->setDefault(true);
  connect(OK, &QPushButton::clicked, this, &QDialog::accept);

  // Tab moves from the person list's view to the pages, then to OK, Cancel and Print.
  setTabOrder(MasterTableView, PageControl);
  setTabOrder(PageControl, OK);
  setTabOrder(OK, Cancel);
  setTabOrder(Cancel, Print);
}
