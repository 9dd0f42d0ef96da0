/*
 * Builds a grid widget from a table view, a band caption row and a navigator bar over a
 * TDataSetModel. It keeps the view's current row and the dataset cursor in step in both
 * directions. The model's CurrentRowChanged moves the view, and the view's currentChanged moves
 * the cursor, with fSyncing stopping each from echoing the other. Both paths announce
 * FocusedRowChanged and refresh the navigator's buttons. Column widths come from ApplyColumns,
 * which grows the remembered content widths, and from FitColumns, which spreads the viewport width
 * when auto width is on. Keys reach HandleSearchKey through TGridView::SearchKey before the table
 * view handles them, so incremental search can take them first.
 */
#include "platform/grid/BandedGrid.h"

#include "platform/grid/GridParts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

// --- TGridView -------------------------------------------------------------------

void TGridView::CommitEdit() {
  // Nothing happens unless a cell editor is open; CancelEdit makes the same check.
  if (!Editing()) return;
  const QModelIndex index = currentIndex();
  // Held in a QPointer because commitData writes through the model, and a model reset during that
  // write can delete the editor; the pointer then reads null instead of dangling.
  QPointer<QWidget> editor = indexWidget(index);
  if (!editor) return;
  commitData(editor);
  // Writing may have rebuilt the rows, which closes the editor already.
  if (editor && state() == QAbstractItemView::EditingState && indexWidget(index) == editor)
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TGridView::CancelEdit() {
  if (!Editing()) return;
  // RevertModelCache discards the editor's text, so nothing reaches setData.
  if (QWidget* editor = indexWidget(currentIndex())) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void TGridView::keyPressEvent(QKeyEvent* event) {
  bool handled = false;
  // Directly connected receivers run before the emit returns, so handled is final when read here;
  // an unused key falls through to the table's own navigation and edit triggers.
  Q_EMIT SearchKey(event, &handled);
  if (handled) {
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void TGridView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // Emitted after the base class has laid out the viewport, so FitColumns reads the new viewport
  // width.
  Q_EMIT Resized();
}

// --- TDataSetNavigator -----------------------------------------------------------

TDataSetNavigator::TDataSetNavigator(QWidget* parent) : QWidget(parent) {
  struct TInfo {
    const char* Name;
    QString Text, Hint;
  };
  // The order matches TButton: index i here is the value Clicked(i) sends and the slot in fButtons
  // that UpdateButtons reaches through nbFirst to nbCancel.
  const TInfo infos[8] = {
      {"First", QStringLiteral("|◀"), QStringLiteral("Первая запись")},
      {"Prior", QStringLiteral("◀"), QStringLiteral("Предыдущая запись")},
      {"Next", QStringLiteral("▶"), QStringLiteral("Следующая запись")},
      {"Last", QStringLiteral("▶|"), QStringLiteral("Последняя запись")},
      {"Delete", QStringLiteral("−"), QStringLiteral("Удалить запись")},
      {"Edit", QStringLiteral("✎"), QStringLiteral("Изменить запись")},
      {"Post", QStringLiteral("✓"), QStringLiteral("Сохранить изменения")},
      {"Cancel", QStringLiteral("✕"), QStringLiteral("Отменить изменения")},
  };
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  for (int i = 0; i < 8; ++i) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(infos[i].Name));
    b->setText(infos[i].Text);
    b->setToolTip(infos[i].Hint);
    b->setAutoRaise(true);
    // The buttons take no focus, so that an open cell editor stays open
    // until Post or Cancel decides about it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(24, 20);
    // i is captured by value, so each button reports its own index.
    connect(b, &QToolButton::clicked, this, [this, i] { Q_EMIT Clicked(i); });
    layout->addWidget(b);
    fButtons[i] = b;
  }
  layout->addStretch(1);
}

void TDataSetNavigator::UpdateButtons(bool active, bool hasRows, bool atFirst, bool atLast, bool editing,
                                      bool readOnly) {
  // Moving, deleting and starting an edit need an active dataset with rows; Post and Cancel depend
  // only on editing. For example, on the first of three rows First and Prior are off while Next
  // and Last are on.
  const bool browse = active && hasRows;
  fButtons[nbFirst]->setEnabled(browse && !atFirst);
  fButtons[nbPrior]->setEnabled(browse && !atFirst);
  fButtons[nbNext]->setEnabled(browse && !atLast);
  fButtons[nbLast]->setEnabled(browse && !atLast);
  fButtons[nbDelete]->setEnabled(browse && !readOnly);
  fButtons[nbEdit]->setEnabled(browse && !readOnly && !editing);
  fButtons[nbPost]->setEnabled(editing);
  fButtons[nbCancel]->setEnabled(editing);
}

// --- TBandedGrid ----------------------------------------------------------------

TBandedGrid::TBandedGrid(QWidget* parent) : QWidget(parent) {
  fModel = new TDataSetModel(this);
  fView = new TGridView(this);
  fView->setObjectName(QStringLiteral("TableView"));
  fBandHeader = new TBandHeader(this);
  fNavigator = new TDataSetNavigator(this);
  fNavigator->setObjectName(QStringLiteral("Navigator"));
  fDelegate = new TSearchDelegate(this);

  fView->setModel(fModel);
  fView->setItemDelegate(fDelegate);
  fView->setSelectionBehavior(QAbstractItemView::SelectRows);
  fView->setSelectionMode(QAbstractItemView::SingleSelection);
  // AnyKeyPressed opens an editor when a key is typed, but keyPressEvent offers every key to the
  // search first, and only keys it leaves unhandled reach these triggers.
  fView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  fView->verticalHeader()->hide();
  fView->setTextElideMode(Qt::ElideRight);
  fView->setWordWrap(false);
  fView->horizontalHeader()->setSectionsMovable(false);
  fView->horizontalHeader()->setMinimumSectionSize(8);
  fView->horizontalHeader()->setHighlightSections(false);
  fView->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter | Qt::AlignmentFlag(Qt::TextWordWrap));
  // One text line plus 6 pixels per row; SetAutoRowHeight can switch rows to fit their contents
  // instead.
  fView->verticalHeader()->setDefaultSectionSize(fView->fontMetrics().height() + 6);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(fBandHeader);
  layout->addWidget(fView, 1);
  layout->addWidget(fNavigator);
  // Stays hidden until SetBands receives a band with a caption.
  fBandHeader->hide();

  connect(fModel, &TDataSetModel::CurrentRowChanged, this, &TBandedGrid::ModelCurrentRowChanged);
  // After a reset the search is dropped and widths are reapplied, so the new rows can widen
  // columns. The value -2 matches neither a row nor -1, so the next report always emits
  // FocusedRowChanged.
  connect(fModel, &QAbstractItemModel::modelReset, this, [this] {
    fFocusedRow = -2;  // the rows may be other records now
    ClearSearch();
    ApplyColumns();
  });
  // A refused write has already cancelled the dataset's edit, so the buttons are recomputed.
  connect(fModel, &TDataSetModel::EditFailed, this, [this](const QString&) { UpdateNavigator(); });
  connect(fView->selectionModel(), &QItemSelectionModel::currentChanged, this, &TBandedGrid::ViewCurrentChanged);
  connect(fView, &TGridView::SearchKey, this, &TBandedGrid::HandleSearchKey);
  connect(fView, &TGridView::Resized, this, &TBandedGrid::FitColumns);
  connect(fNavigator, &TDataSetNavigator::Clicked, this, &TBandedGrid::DoAction);
  // Post and Cancel depend on the view's editing state, which closing an editor ends.
  connect(fDelegate, &QAbstractItemDelegate::closeEditor, this, [this] { UpdateNavigator(); });

  QHeaderView* header = fView->horizontalHeader();
  // The band row is the context: the header and the scroll bar still signal
  // while the grid's children are being destroyed.
  QWidget* bands = fBandHeader;
  // Captures the band widget rather than this, so the repaint touches nothing else of the grid.
  auto repaintBands = [bands] { bands->update(); };
  connect(header, &QHeaderView::sectionResized, bands, repaintBands);
  connect(header, &QHeaderView::geometriesChanged, bands, repaintBands);
  connect(fView->horizontalScrollBar(), &QScrollBar::valueChanged, bands, repaintBands);
  // No dataset is set yet and no editor is open, so every button starts disabled.
  UpdateNavigator();
}

TBandedGrid::~TBandedGrid() {
  // Stop following the dataset before the view goes.
  fModel->SetDataSet(nullptr);
  // The children are destroyed after this object's own part: whatever they
  // signal on the way (resized sections, a moved scroll bar) must not reach
  // handlers of a grid that is gone.
  for (QObject* child : findChildren<QObject*>()) child->blockSignals(true);
}

QWidget* TBandedGrid::BandHeader() const { return fBandHeader; }

void TBandedGrid::SetBands(const QVector<TGridBand>& bands) {
  fBands = bands;
  bool captions = false;
  // A single non-empty caption is enough to show the band row.
  for (const TGridBand& b : fBands) captions = captions || !b.Caption.isEmpty();
  fBandHeader->setVisible(captions);
  fBandHeader->update();
}

QString TBandedGrid::BandOf(int column) const {
  int first = 0;
  for (const TGridBand& b : fBands) {
    // Bands are walked in order, each covering ColumnCount columns after the previous ones. With
    // bands of 3 and 4 columns, column 4 gets the second caption, and column 7 or later gets an
    // empty string.
    if (column >= first && column < first + b.ColumnCount) return b.Caption;
    first += b.ColumnCount;
  }
  return QString();
}

void TBandedGrid::SetNavigatorVisible(bool value) { fNavigator->setVisible(value); }

void TBandedGrid::SetAutoWidth(bool value) {
  fAutoWidth = value;
  // With auto width the columns are fitted to the viewport, so no horizontal scroll bar is shown;
  // ApplyColumns then resets the resize modes and refits.
  fView->setHorizontalScrollBarPolicy(value ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  ApplyColumns();
}

void TBandedGrid::SetAutoRowHeight(bool value) {
  fAutoRowHeight = value;
  fView->setWordWrap(value);
  // ResizeToContents lets wrapped text set each row's height; Interactive goes back to the default
  // section height.
  fView->verticalHeader()->setSectionResizeMode(value ? QHeaderView::ResizeToContents : QHeaderView::Interactive);
}

namespace {

// Rows looked at for the width of a column's data.
constexpr int kMeasuredRows = 1000;

// Splits on runs of whitespace and returns the advance of the widest word, or 0 for empty or blank
// text.
int WidestWord(const QFontMetrics& fm, const QString& text) {
  int widest = 0;
  for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    widest = std::max(widest, fm.horizontalAdvance(word));
  return widest;
}

}  // namespace

int TBandedGrid::ContentWidth(int column) const {
  // The caption wraps between words: its widest word, with the section's
  // margins as the style draws them.
  const QHeaderView* header = fView->horizontalHeader();
  QStyleOptionHeader opt;
  opt.initFrom(header);
  // The size is arbitrary: only the difference between this rect and the label rect inside it, the
  // header's margins, is used.
  opt.rect = QRect(0, 0, 1000, 40);
  const int headerMargins =
      opt.rect.width() - header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header).width();
  const QString caption = fModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  int width = WidestWord(header->fontMetrics(), caption) + headerMargins;

  // The cells: their text, or its widest word where rows grow to fit.
  const QFontMetrics fm = fView->fontMetrics();
  const int cellMargins = 2 * (fView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fView) + 1) + 2;
  // Only the first kMeasuredRows rows are measured, which bounds the cost on large datasets.
  const int rows = std::min(fModel->rowCount(), kMeasuredRows);
  for (int r = 0; r < rows; ++r) {
    const QString text = fModel->Text(r, column);
    if (text.isEmpty()) continue;
    // When rows grow to fit, text wraps, so only its longest word must fit; otherwise the whole
    // line must.
    width = std::max(width, (fAutoRowHeight ? WidestWord(fm, text) : fm.horizontalAdvance(text)) + cellMargins);
  }
  return width;
}

void TBandedGrid::ApplyColumns() {
  QHeaderView* header = fView->horizontalHeader();
  const auto& cols = fModel->Columns();
  // A column only grows: the width its content asked for once stays, so the
  // columns keep still while the rows change.
  if (fContentWidths.size() != cols.size()) fContentWidths.fill(0, cols.size());
  for (int c = 0; c < cols.size(); ++c) {
    fView->setColumnHidden(c, !cols[c].Visible);
    // Auto width fixes every section so that dragging cannot fight FitColumns.
    header->setSectionResizeMode(c, cols[c].Resizable && !fAutoWidth ? QHeaderView::Interactive : QHeaderView::Fixed);
    // Hidden columns are not measured and keep their recorded width.
    if (cols[c].Visible) fContentWidths[c] = std::max(fContentWidths[c], ContentWidth(c));
    // The configured Width acts as a floor: a Width of 100 with content needing 130 gives 130, and
    // needing 60 gives 100.
    fView->setColumnWidth(c, std::max(cols[c].Width, fContentWidths[c]));
  }
  FitColumns();
  fBandHeader->update();
}

void TBandedGrid::FitColumns() {
  if (!fAutoWidth) return;
  const auto& cols = fModel->Columns();
  // A fixed column takes its configured Width or its content width, whichever is larger.
  auto least = [&](int c) { return std::max(cols[c].Width, fContentWidths.value(c)); };
  int fixed = 0, flexible = 0, last = -1;
  for (int c = 0; c < cols.size(); ++c) {
    if (!cols[c].Visible) continue;
    if (cols[c].Resizable) {
      flexible += cols[c].Width;
      last = c;
    } else {
      fixed += least(c);
    }
  }
  // There is nothing to share when no visible column is resizable.
  if (flexible <= 0) return;
  const int room = std::max(0, fView->viewport()->width() - fixed);
  int used = 0;
  for (int c = 0; c < cols.size(); ++c) {
    if (!cols[c].Visible || !cols[c].Resizable) continue;
    // Shares in proportion to the widths, but never below what the content needs.
    const int w = std::max(fContentWidths.value(c), c == last ? room - used : room * cols[c].Width / flexible);
    // Sections never go below 8 pixels, but used counts w before that clamp.
    fView->setColumnWidth(c, std::max(8, w));
    used += w;
  }
  fBandHeader->update();
}

// --- focus and cursor -----------------------------------------------------------

void TBandedGrid::ModelCurrentRowChanged(int row) {
  // fSyncing is set while this moves the view, or while ViewCurrentChanged moves the cursor, so
  // the view's currentChanged does not write the cursor back.
  if (!fSyncing) {
    fSyncing = true;
    const QModelIndex cur = fView->currentIndex();
    int column = cur.isValid() ? cur.column() : -1;
    // Keeps the column the user was on; if there is none or it is hidden, the first visible column
    // is taken.
    if (column < 0 || fView->isColumnHidden(column)) {
      for (int c = 0; c < fModel->columnCount(); ++c)
        if (!fView->isColumnHidden(c)) {
          column = c;
          break;
        }
    }
    if (row >= 0 && row < fModel->rowCount() && column >= 0) {
      const QModelIndex idx = fModel->index(row, column);
      fView->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      fView->scrollTo(idx);
    } else {
      // With no row (-1 or out of range) or no visible column, the selection is cleared.
      fView->selectionModel()->clear();
    }
    fSyncing = false;
  }
  // A row reached by Search keeps its search text, and any other move forgets it.
  if (row != fSearchRow) ClearSearch();
  // FocusedRowChanged fires only when the row really differs.
  if (row != fFocusedRow) {
    fFocusedRow = row;
    Q_EMIT FocusedRowChanged(row);
  }
  UpdateNavigator();
}

void TBandedGrid::ViewCurrentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // Moving to another column forgets the search, unless it moves into the search column.
  if (current.column() != previous.column() && current.column() != fSearchColumn) ClearSearch();
  if (fSyncing || !current.isValid()) return;
  // Moving the cursor sends CurrentRowChanged, which announces the focus.
  fSyncing = true;
  // The flag is reset before rethrowing, so a failed move does not leave the grid ignoring later
  // cursor moves.
  try {
    fModel->SetCurrentRow(current.row());
  } catch (...) {
    fSyncing = false;
    throw;
  }
  fSyncing = false;
  // The row is read back from the model because SetCurrentRow ignores out-of-range rows. If
  // CurrentRowChanged already announced it, fFocusedRow matches and no second signal goes out.
  const int row = fModel->CurrentRow();
  if (row != fFocusedRow) {
    fFocusedRow = row;
    Q_EMIT FocusedRowChanged(row);
  }
  UpdateNavigator();
}

void TBandedGrid::UpdateNavigator() {
  TClientDataSet* ds = fModel->DataSet();
  const bool active = ds && ds->Active();
  // RecNo counts from 1, so RecNo 1 means the first row and RecNo equal to the count means the
  // last; at 3 of 3, Next and Last are disabled.
  const int rows = active ? ds->RecordCount() : 0;
  const int recNo = active ? ds->RecNo() : 0;
  // Editing means either an open cell editor or a dataset edit in progress.
  const bool editing = fView->Editing() || (active && ds->State() == TDataSetState::Edit);
  fNavigator->UpdateButtons(active, rows > 0, recNo <= 1, recNo >= rows, editing, fModel->ReadOnly());
}

void TBandedGrid::DoAction(int button) {
  TClientDataSet* ds = fModel->DataSet();
  if (!ds || !ds->Active()) return;
  switch (button) {
    case TDataSetNavigator::nbFirst:
      // An open editor is written before the cursor moves, so its text goes to the row it was
      // opened on.
      fView->CommitEdit();
      ds->First();
      break;
    case TDataSetNavigator::nbPrior:
      fView->CommitEdit();
      ds->Prior();
      break;
    case TDataSetNavigator::nbNext:
      fView->CommitEdit();
      ds->Next();
      break;
    case TDataSetNavigator::nbLast:
      fView->CommitEdit();
      ds->Last();
      break;
    case TDataSetNavigator::nbDelete:
      if (fModel->ReadOnly()) break;
      // The open editor is dropped rather than written, since its row is being deleted.
      fView->CancelEdit();
      fModel->DeleteCurrent();
      break;
    case TDataSetNavigator::nbEdit: {
      if (fModel->ReadOnly() || ds->IsEmpty()) break;
      QModelIndex idx = fView->currentIndex();
      // If the focused cell cannot be edited, the first visible editable column of the current row
      // is used; if there is none, no editor opens.
      if (!idx.isValid() || !(fModel->flags(idx) & Qt::ItemIsEditable)) {
        const int row = std::max(0, fModel->CurrentRow());
        for (int c = 0; c < fModel->columnCount(); ++c) {
          const QModelIndex i = fModel->index(row, c);
          if (!fView->isColumnHidden(c) && (fModel->flags(i) & Qt::ItemIsEditable)) {
            idx = i;
            break;
          }
        }
      }
      if (idx.isValid()) {
        fView->setCurrentIndex(idx);
        // Focus moves to the view because the navigator buttons take none.
        fView->setFocus();
        fView->edit(idx);
      }
      break;
    }
    case TDataSetNavigator::nbPost:
      // An open editor is committed through setData, which posts by itself; otherwise a pending
      // dataset edit is posted.
      if (fView->Editing()) fView->CommitEdit();
      else if (ds->State() == TDataSetState::Edit) ds->Post();
      break;
    case TDataSetNavigator::nbCancel:
      if (fView->Editing()) fView->CancelEdit();
      else ds->Cancel();
      break;
    default:
      break;
  }
  // The buttons are recomputed after every action, including ignored ones.
  UpdateNavigator();
}

// --- incremental search -----------------------------------------------------------

void TBandedGrid::HandleSearchKey(QKeyEvent* event, bool* handled) {
  if (!fSearchEnabled) return;
  // Shift and keypad are ignored, so capitals and keypad digits still search; any other modifier
  // ends the search, and the key goes on to the view.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  if (event->key() == Qt::Key_Backspace) {
    // With no search text, Backspace is left to the view. Shortening the text does not move the
    // cursor back.
    if (!fSearchText.isEmpty()) {
      fSearchText.chop(1);
      fView->viewport()->update();
      *handled = true;
    }
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    if (!fSearchText.isEmpty()) {
      ClearSearch();
      *handled = true;
    }
    return;
  }
  const QString text = event->text();
  // Keys without printable text, such as arrows, also clear the search and pass through.
  if (mods != Qt::NoModifier || text.isEmpty() || !text.at(0).isPrint()) {
    ClearSearch();
    return;
  }
  *handled = true;
  const QModelIndex cur = fView->currentIndex();
  const int column = cur.isValid() ? cur.column() : -1;
  if (column < 0) return;
  // The search starts at the current row itself, so a longer prefix that still matches that row
  // keeps the cursor there.
  const int row = std::max(0, fModel->CurrentRow());
  // Moving to another cell since the last key starts a fresh text.
  if (column != fSearchColumn || row != fSearchRow) fSearchText.clear();
  fSearchColumn = column;
  // A text that matches nothing is not taken: the search stays where it was.
  if (Search(fSearchText + text, row)) fView->viewport()->update();
}

bool TBandedGrid::Search(const QString& text, int fromRow) {
  const int rows = fModel->rowCount();
  for (int i = 0; i < rows; ++i) {
    // Wraps around: from row 3 of 5, rows 3, 4, 0, 1 and 2 are tried. With no rows the loop is
    // skipped and false is returned.
    const int r = (fromRow + i) % rows;
    if (fModel->Text(r, fSearchColumn).startsWith(text, Qt::CaseInsensitive)) {
      fSearchRow = r;
      fSearchText = text;
      // fSearchRow is set before the cursor moves, so when CurrentRowChanged reports this row,
      // ModelCurrentRowChanged keeps the search.
      fModel->SetCurrentRow(r);
      return true;
    }
  }
  return false;
}

void TBandedGrid::ClearSearch() {
  // Repaints only when there was something to forget.
  if (fSearchText.isEmpty() && fSearchRow < 0) return;
  fSearchText.clear();
  fSearchRow = -1;
  // Repaints so that the highlighted match disappears from the cells.
  fView->viewport()->update();
}

}  // namespace platform
