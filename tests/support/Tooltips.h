#pragma once
// The tooltip a widget shows when the mouse rests on it.

#include <QApplication>
#include <QHelpEvent>
#include <QString>
#include <QToolTip>
#include <QWidget>

namespace testsupport {

// The text of the tooltip that widget shows for a rest of the mouse at its
// top left corner; empty for none.
inline QString TipOf(QWidget* widget) {
  // Gone at once (QToolTip::hideText lets a tooltip linger for a while).
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel")) w->hide();
  const QPoint at(5, 5);
  QHelpEvent e(QEvent::ToolTip, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &e);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace testsupport
