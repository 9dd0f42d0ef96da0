#pragma once
// The application object of a binary with a Qt user interface: message boxes
// are QMessageBox dialogs captioned with the application name, pending events
// are processed by QCoreApplication::processEvents. The main form and the main
// window are set by the binary (the stand-in host sets its main window and the
// interface its main form implements).
//
// Without a QApplication instance (a console binary) boxes cannot be shown:
// their text goes to standard error, and AskYesNo answers No.

#include "platform/app/Application.h"

#include <QPointer>
#include <QWidget>

namespace platform {

class TQtApplicationObject : public TApplicationObject {
 public:
  TQtApplicationObject() = default;

  void MessageBox(TMsgKind kind, const QString& text) override;
  bool AskYesNo(TMsgKind kind, const QString& text) override;
  void ProcessMessages() override;
  void HandleException(const std::exception& e) override;
  IInterface* MainForm() override { return fMainForm; }
  QWidget* MainWindow() override { return fMainWindow.data(); }

  // Not counted: the caller keeps the object alive while it is set.
  void SetMainForm(IInterface* form) { fMainForm = form; }
  // Watched: a window that is destroyed reads back as null.
  void SetMainWindow(QWidget* window) { fMainWindow = window; }

  // The caption of every box: the application name.
  static QString Caption();

 private:
  IInterface* fMainForm = nullptr;
  QPointer<QWidget> fMainWindow;
};

}  // namespace platform
