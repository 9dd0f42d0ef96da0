#include "platform/controls/Controls.h"

#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

namespace platform {

TTextComboBox::TTextComboBox(QWidget* parent) : QComboBox(parent) {}

QString TTextComboBox::ShownText() const { return currentText(); }

int TTextComboBox::TextRoom() const {
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  // The style draws the text a pixel in from each side of the edit field.
  return style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this).width() - 2;
}

bool TTextComboBox::TextCut() const { return fontMetrics().horizontalAdvance(ShownText()) > TextRoom(); }

bool TTextComboBox::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    if (TextCut()) {
      QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), ShownText(), this);
    } else {
      QToolTip::hideText();
      e->ignore();
    }
    return true;
  }
  return QComboBox::event(e);
}

void TTextComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  opt.currentText = ShownText();
  opt.currentIcon = QIcon();  // the system's combos show texts only
  painter.drawComplexControl(QStyle::CC_ComboBox, opt);
  // A long text ends in an ellipsis rather than being clipped mid-letter.
  opt.currentText = fontMetrics().elidedText(opt.currentText, Qt::ElideRight, TextRoom());
  painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

}  // namespace platform
