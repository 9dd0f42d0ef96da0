/*
 * Shows the application object's boxes as Qt message boxes parented to the watched main window.
 * When no QApplication exists, it writes their text to standard error instead. HandleException
 * goes through MessageBox, so it falls back the same way.
 */
#include "platform/app/QtApplication.h"

#include "platform/core/Exceptions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>

#include <cstdio>

namespace platform {

namespace {

// A plain QCoreApplication or no instance at all both give false, since only a QApplication can
// show widgets.
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QMessageBox::Icon IconOf(TMsgKind kind) {
  switch (kind) {
    case TMsgKind::Error: return QMessageBox::Critical;
    case TMsgKind::Warning: return QMessageBox::Warning;
    case TMsgKind::Information: return QMessageBox::Information;
    // Plain boxes fall out of the switch and get no icon.
    case TMsgKind::Plain: break;
  }
  return QMessageBox::NoIcon;
}

void ToStdErr(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toUtf8().constData());
  std::fflush(stderr);
}

int RunBox(QWidget* parent, TMsgKind kind, const QString& text, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton defaultButton) {
  // The caption comes from the application name at the moment the box is shown.
  QMessageBox box(IconOf(kind), TQtApplicationObject::Caption(), text, buttons, parent);
  box.setDefaultButton(defaultButton);
  return box.exec();
}

}  // namespace

QString TQtApplicationObject::Caption() { return QCoreApplication::applicationName(); }

void TQtApplicationObject::MessageBox(TMsgKind kind, const QString& text) {
  if (!HaveWidgets()) {
    ToStdErr(text);
    return;
  }
  RunBox(fMainWindow.data(), kind, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool TQtApplicationObject::AskYesNo(TMsgKind kind, const QString& text) {
  if (!HaveWidgets()) {
    ToStdErr(text);
    // Without widgets the question cannot be asked, so the answer is No.
    return false;
  }
  return RunBox(fMainWindow.data(), kind, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
         QMessageBox::Yes;
}

void TQtApplicationObject::ProcessMessages() {
  // processEvents needs an application instance, so without one this does nothing.
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TQtApplicationObject::HandleException(const std::exception& e) {
  // EAbort is the silent abort and shows no box.
  if (dynamic_cast<const EAbort*>(&e)) return;
  MessageBox(TMsgKind::Error, ExceptionMessage(e));
}

}  // namespace platform
