/*
 * A QStandardItemModel holds each item's text, tag and check state, and its itemChanged signal is
 * how a tick change repaints the control and emits EditValueChanged. The drop-down is a separate
 * Qt::Popup frame with a QListView over that same model. It is built on the first showPopup and
 * then kept. An event filter on the list and its viewport turns clicks and Space into ToggleItem,
 * so the frame stays open while items are ticked. hidePopup, or the list being hidden, stores the
 * frame's size, and the next showPopup reuses it instead of computing one.
 */
#include "platform/controls/Controls.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace platform {

namespace {
constexpr int kTagRole = Qt::UserRole + 1;
}

TCheckComboBox::TCheckComboBox(QWidget* parent) : TTextComboBox(parent), fItems(new QStandardItemModel(this)) {
  // The combo's own item list stays empty, since the items live in fItems, so its width comes from
  // the 8-character minimum.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(8);
  // Fires for check-state changes made through SetChecked; AddItem blocks the model while
  // appending, so adding items emits nothing.
  connect(fItems, &QStandardItemModel::itemChanged, this, [this](QStandardItem*) {
    UpdateDisplay();
    Q_EMIT EditValueChanged();
  });
  UpdateDisplay();
}

TCheckComboBox::~TCheckComboBox() = default;

int TCheckComboBox::AddItem(const QString& text, int tag) {
  auto* item = new QStandardItem(text);
  // Drawn with a check box; ticking is handled here so that a click anywhere
  // on the row toggles it.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setData(Qt::Unchecked, Qt::CheckStateRole);
  item->setData(tag, kTagRole);
  {
    const QSignalBlocker block(fItems);
    fItems->appendRow(item);
  }
  UpdateDisplay();
  // The new row is last, so the third item added returns 2.
  return fItems->rowCount() - 1;
}

void TCheckComboBox::ClearItems() {
  // Ticks are detected through the shown text; clear() emits no itemChanged, so the signal is sent
  // here by hand.
  const bool hadTicks = DisplayText() != fEmptySelectionText;
  fItems->clear();
  UpdateDisplay();
  if (hadTicks) Q_EMIT EditValueChanged();
}

int TCheckComboBox::Count() const { return fItems->rowCount(); }

QString TCheckComboBox::ItemText(int index) const {
  const auto* item = fItems->item(index);
  return item ? item->text() : QString();
}

int TCheckComboBox::ItemTag(int index) const {
  const auto* item = fItems->item(index);
  return item ? item->data(kTagRole).toInt() : 0;
}

bool TCheckComboBox::Checked(int index) const {
  const auto* item = fItems->item(index);
  return item && item->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TCheckComboBox::SetChecked(int index, bool checked) {
  auto* item = fItems->item(index);
  // Returns early on an unchanged state, so EditValueChanged marks real changes only.
  if (!item || Checked(index) == checked) return;
  item->setData(checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);  // itemChanged -> signal
}

int TCheckComboBox::IndexOfTag(int tag) const {
  for (int i = 0; i < Count(); ++i)
    if (ItemTag(i) == tag) return i;
  return -1;
}

void TCheckComboBox::SetEmptySelectionText(const QString& text) {
  fEmptySelectionText = text;
  UpdateDisplay();
}

void TCheckComboBox::SetDelimiter(const QString& delimiter) {
  fDelimiter = delimiter;
  UpdateDisplay();
}

// Ticked texts are joined in item order: ticks on items A and C with the default delimiter give
// "A; C".
QString TCheckComboBox::DisplayText() const {
  QStringList ticked;
  for (int i = 0; i < Count(); ++i)
    if (Checked(i)) ticked << ItemText(i);
  return ticked.isEmpty() ? fEmptySelectionText : ticked.join(fDelimiter);
}

void TCheckComboBox::SetPopupSizeable(bool value) {
  fPopupSizeable = value;
  // The grip exists only after the first showPopup, which reads fPopupSizeable when it creates it.
  if (fGrip) fGrip->setVisible(value);
}

// Only schedules a repaint; paintEvent asks ShownText, so DisplayText is rebuilt on each paint.
void TCheckComboBox::UpdateDisplay() { update(); }

void TCheckComboBox::ToggleItem(int row) {
  if (row >= 0 && row < Count()) SetChecked(row, !Checked(row));
}

void TCheckComboBox::showPopup() {
  if (!fPopup) {
    fPopup = new QFrame(this, Qt::Popup);
    fPopup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(fPopup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    fPopup->setObjectName(QStringLiteral("CheckListPopup"));
    fList = new QListView(fPopup);
    fList->setObjectName(QStringLiteral("CheckList"));
    fList->setModel(fItems);
    fList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fList->setUniformItemSizes(true);
    // Mouse releases arrive at the viewport and key presses at the list, so both are filtered.
    fList->viewport()->installEventFilter(this);
    fList->installEventFilter(this);
    layout->addWidget(fList);
    auto* grip = new QSizeGrip(fPopup);
    fGrip = grip;
    layout->addWidget(grip, 0, Qt::AlignRight | Qt::AlignBottom);
    fGrip->setVisible(fPopupSizeable);
  }
  QSize size = fPopupSize;
  if (!size.isValid()) {
    // Between 1 and 12 rows: 20 items give 12 rows plus a scroll bar, and no items still give one
    // row.
    const int rows = qBound(1, Count(), 12);
    // sizeHintForRow is -1 for an empty list, so the font height plus 4 is the floor.
    const int rowHeight = qMax(fList->sizeHintForRow(0), fontMetrics().height() + 4);
    // As wide as the longest item with its check box, as the list draws it
    // (in the font it has once polished as a window of its own).
    fPopup->ensurePolished();
    fList->ensurePolished();
    // The list's frame, the layout's margins and the drop-down's own frame.
    int listWidth = fList->sizeHintForColumn(0) + 2 * fList->frameWidth() + 2 + 2 * fPopup->frameWidth();
    if (Count() > rows) listWidth += fList->verticalScrollBar()->sizeHint().width();
    size = QSize(qMax(width(), listWidth), rows * rowHeight + 6 + (fPopupSizeable ? 14 : 0));
  }
  QPoint pos = mapToGlobal(QPoint(0, height()));
  if (const QScreen* s = screen()) {
    const QRect avail = s->availableGeometry();
    size = size.boundedTo(avail.size());
    // Flipped above the control when it would pass the screen's bottom, and shifted left when it
    // would pass the right edge.
    if (pos.y() + size.height() > avail.bottom()) pos.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
    if (pos.x() + size.width() > avail.right()) pos.setX(qMax(avail.left(), avail.right() - size.width()));
  }
  fPopup->resize(size);
  fPopup->move(pos);
  fPopup->show();
  fList->setFocus();
  // A current row gives Space a row to toggle.
  if (Count() > 0 && !fList->currentIndex().isValid()) fList->setCurrentIndex(fItems->index(0, 0));
}

void TCheckComboBox::hidePopup() {
  if (fPopup && fPopup->isVisible()) {
    fPopupSize = fPopup->size();
    fPopup->hide();
  }
  TTextComboBox::hidePopup();
}

bool TCheckComboBox::PopupVisible() const { return fPopup && fPopup->isVisible(); }

bool TCheckComboBox::eventFilter(QObject* watched, QEvent* e) {
  if (fList && watched == fList->viewport() && e->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(e);
    const QModelIndex index = fList->indexAt(me->position().toPoint());
    if (index.isValid()) ToggleItem(index.row());
    return true;  // the drop-down stays open
  }
  if (fList && watched == fList && e->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(e);
    switch (ke->key()) {
      case Qt::Key_Space:
        ToggleItem(fList->currentIndex().row());
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape:
      case Qt::Key_F4:
        hidePopup();
        return true;
      default:
        break;
    }
  }
  // A Qt::Popup also closes on an outside click without hidePopup, so its size is saved here as
  // well.
  if (fPopup && watched == fList && e->type() == QEvent::Hide) fPopupSize = fPopup->size();
  return TTextComboBox::eventFilter(watched, e);
}

// Ignored so the wheel neither changes the ticks nor is swallowed; the event goes on to the
// parent.
void TCheckComboBox::wheelEvent(QWheelEvent* e) { e->ignore(); }

}  // namespace platform
