#pragma once
// A grid over a client dataset: a table view with a row of band captions above
// the column headers, an optional navigator bar, incremental search and a
// signal for the focused row.
//
//   platform::TBandedGrid grid(parent);
//   grid.Model()->SetColumns({{"LAST_NAME", "Фамилия", 200}, ...});
//   grid.SetBands({{"Сведения о приеме", 3}, {"Сведения об увольнении", 4}});
//   grid.Model()->SetDataSet(&ds);
//
// The focused row of the view and the dataset's cursor follow each other.
// Bands span consecutive visible columns; a grid whose bands have no caption
// (or that has no bands) shows no band row.
//
// The navigator moves the cursor (first, prior, next, last), deletes the
// current row without asking, and starts, posts or cancels the edit of the
// focused cell. It has no insert, refresh, bookmark or filter buttons.
//
// Incremental search (for read-only grids): typed text is looked up from the
// focused row down in the focused column, as a prefix compared without regard
// to case; the matched part is shown on the tooltip background colour.
// Backspace shortens the text, Esc and moving the focus forget it.

#include "platform/grid/DataSetModel.h"

#include <QTableView>
#include <QWidget>

class QToolButton;

namespace platform {

struct TGridBand {
  QString Caption;
  int ColumnCount = 1;  // consecutive columns, in model order
};

class TBandHeader;
class TSearchDelegate;

// The table view of a grid (exposes committing the open cell editor).
class TGridView : public QTableView {
  Q_OBJECT
 public:
  using QTableView::QTableView;
  bool Editing() const { return state() == QAbstractItemView::EditingState; }
  // Writes the open cell editor's text into the model and closes it.
  void CommitEdit();
  // Closes the open cell editor without writing.
  void CancelEdit();

 Q_SIGNALS:
  // A key reached the view; a receiver that uses it sets *handled.
  void SearchKey(QKeyEvent* event, bool* handled);
  void Resized();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

class TDataSetNavigator : public QWidget {
  Q_OBJECT
 public:
  enum TButton { nbFirst, nbPrior, nbNext, nbLast, nbDelete, nbEdit, nbPost, nbCancel };
  explicit TDataSetNavigator(QWidget* parent = nullptr);
  QToolButton* Button(TButton which) const { return fButtons[which]; }
  void UpdateButtons(bool active, bool hasRows, bool atFirst, bool atLast, bool editing, bool readOnly);

 Q_SIGNALS:
  void Clicked(int button);

 private:
  QToolButton* fButtons[8] = {};
};

class TBandedGrid : public QWidget {
  Q_OBJECT
 public:
  explicit TBandedGrid(QWidget* parent = nullptr);
  ~TBandedGrid() override;

  TDataSetModel* Model() const { return fModel; }
  TGridView* View() const { return fView; }
  TDataSetNavigator* Navigator() const { return fNavigator; }
  QWidget* BandHeader() const;

  void SetBands(const QVector<TGridBand>& bands);
  const QVector<TGridBand>& Bands() const { return fBands; }
  // Caption of the band that holds a column ("" when none).
  QString BandOf(int column) const;

  void SetNavigatorVisible(bool value);
  // Columns share the view's width in proportion to their widths (columns
  // that cannot be resized keep theirs).
  void SetAutoWidth(bool value);
  // Rows grow in height to fit wrapped text.
  void SetAutoRowHeight(bool value);
  void SetIncrementalSearch(bool value) { fSearchEnabled = value; }
  QString SearchText() const { return fSearchText; }
  int SearchColumn() const { return fSearchColumn; }

  // Applies the columns' widths, visibility and resize modes (after
  // Model()->SetColumns; again whenever the rows are rebuilt). A column is
  // at least as wide as its content needs (ContentWidth): no word of its
  // caption and no value is cut. A width once grown stays while the columns
  // are the same.
  void ApplyColumns();
  // The width a column's content needs: the widest word of its caption, and
  // the widest text of its cells (their widest word when rows grow to fit
  // wrapped text), with the margins the style draws; the first 1000 rows.
  int ContentWidth(int column) const;

  // Navigator actions (also for callers and tests).
  void DoAction(int button);

 Q_SIGNALS:
  // The focused row changed: the model row, -1 when no row is focused.
  void FocusedRowChanged(int row);

 private:
  void ModelCurrentRowChanged(int row);
  void ViewCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
  void HandleSearchKey(QKeyEvent* event, bool* handled);
  bool Search(const QString& text, int fromRow);
  void ClearSearch();
  void FitColumns();
  void UpdateNavigator();

  TDataSetModel* fModel;
  TGridView* fView;
  TBandHeader* fBandHeader;
  TDataSetNavigator* fNavigator;
  TSearchDelegate* fDelegate;
  QVector<TGridBand> fBands;
  QVector<int> fContentWidths;  // per column, grown by ApplyColumns
  bool fAutoWidth = false;
  bool fAutoRowHeight = false;
  bool fSearchEnabled = false;
  bool fSyncing = false;
  int fFocusedRow = -2;
  QString fSearchText;
  int fSearchRow = -1;
  int fSearchColumn = -1;
  friend class TSearchDelegate;
  friend class TBandHeader;
};

}  // namespace platform
