/*
 * Paints the two custom parts of a banded grid: a caption row that spans each band over its
 * columns, and a cell delegate that highlights the incremental search text. Both read the grid's
 * current state on every paint and keep none of their own. The header follows column widths,
 * hiding and scrolling through the view's horizontal header. The delegate paints every cell but
 * one the default way.
 */
#include "platform/grid/GridParts.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

namespace platform {

// --- TBandHeader -----------------------------------------------------------------

TBandHeader::TBandHeader(TBandedGrid* grid) : QWidget(grid), fGrid(grid) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TBandHeader::sizeHint() const { return QSize(100, fontMetrics().height() + 8); }

void TBandHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const TGridView* view = fGrid->View();
  const QHeaderView* header = view->horizontalHeader();
  // The header's sections start at the view's frame.
  // Both are children of the grid; the sections start at the header's left
  // edge inside the view's frame.
  const int origin = view->geometry().left() - geometry().left() + header->geometry().left();
  int first = 0;
  for (const TGridBand& band : fGrid->Bands()) {
    int left = -1, right = -1;
    for (int c = first; c < first + band.ColumnCount && c < header->count(); ++c) {
      if (header->isSectionHidden(c)) continue;
      const int x = header->sectionViewportPosition(c);
      if (left < 0) left = x;
      right = x + header->sectionSize(c);
    }
    first += band.ColumnCount;
    // A band whose columns are all hidden or absent draws nothing, but first has already moved
    // past it, so later bands keep their own columns.
    if (left < 0) continue;
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.rect = QRect(origin + left, 0, right - left, height());
    opt.text = band.Caption;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    opt.orientation = Qt::Horizontal;
    painter.save();
    painter.setClipRect(QRect(origin, 0, view->viewport()->width(), height()));
    style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
    painter.restore();
  }
}

// --- TSearchDelegate ---------------------------------------------------------------

void TSearchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QString search = fGrid->SearchText();
  if (search.isEmpty() || index.column() != fGrid->SearchColumn() || index.row() != fGrid->Model()->CurrentRow()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QString text = opt.text;
  opt.text.clear();
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  textRect.adjust(margin, 0, -margin, 0);
  const QFontMetrics& fm = opt.fontMetrics;
  const QString shown = fm.elidedText(text, opt.textElideMode, textRect.width());
  const int textWidth = fm.horizontalAdvance(shown);
  int x = textRect.left();
  if (opt.displayAlignment & Qt::AlignHCenter) x += (textRect.width() - textWidth) / 2;
  else if (opt.displayAlignment & Qt::AlignRight) x = textRect.right() - textWidth;
  const QRect full(x, textRect.top(), textWidth, textRect.height());
  // Marks the first n shown characters, n being the search text's length capped at the shown
  // text's. Example: search "ab" over shown "abcdef" gives n 2 and a mark as wide as "ab".
  const int n = int(std::min(search.size(), shown.size()));
  const QRect mark(x, textRect.top(), fm.horizontalAdvance(shown.left(n)), textRect.height());

  const bool selected = opt.state & QStyle::State_Selected;
  const QPalette& pal = opt.palette;
  painter->save();
  painter->setFont(opt.font);
  painter->fillRect(mark, pal.color(QPalette::ToolTipBase));
  painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
  // Drawn twice: whole in the normal or selected colour, then clipped to the mark in the tooltip
  // text colour, so only the prefix changes colour.
  painter->drawText(full, Qt::AlignLeft | Qt::AlignVCenter, shown);
  painter->setClipRect(mark);
  painter->setPen(pal.color(QPalette::ToolTipText));
  painter->drawText(full, Qt::AlignLeft | Qt::AlignVCenter, shown);
  painter->restore();
}

}  // namespace platform
