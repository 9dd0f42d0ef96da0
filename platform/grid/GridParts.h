#pragma once
// Inner parts of TBandedGrid: the band caption row and the cell painter that
// marks the incremental search text.

#include "platform/grid/BandedGrid.h"

#include <QStyledItemDelegate>
#include <QWidget>

namespace platform {

class TBandHeader : public QWidget {
 public:
  explicit TBandHeader(TBandedGrid* grid);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TBandedGrid* fGrid;
};

class TSearchDelegate : public QStyledItemDelegate {
 public:
  explicit TSearchDelegate(TBandedGrid* grid) : QStyledItemDelegate(grid), fGrid(grid) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  TBandedGrid* fGrid;
};

}  // namespace platform
