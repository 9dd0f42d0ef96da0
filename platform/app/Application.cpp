#include "platform/app/Application.h"

#include "platform/app/QtApplication.h"

namespace platform {

namespace {

// The built-in object lives as long as the binary; it is made on first use so
// that a binary that installs its own never creates it.
TApplicationObject* BuiltIn() {
  static TQtApplicationObject object;
  return &object;
}

TApplicationObject* gCurrent = nullptr;

}  // namespace

TApplicationObject* Application() {
  if (!gCurrent) gCurrent = BuiltIn();
  return gCurrent;
}

TApplicationObject* SetApplication(TApplicationObject* app) {
  TApplicationObject* previous = Application();
  gCurrent = app ? app : BuiltIn();
  return previous;
}

void ShowError(const QString& text) { Application()->MessageBox(TMsgKind::Error, text); }
void ShowWarning(const QString& text) { Application()->MessageBox(TMsgKind::Warning, text); }
void ShowInformation(const QString& text) { Application()->MessageBox(TMsgKind::Information, text); }
void ShowMessage(const QString& text) { Application()->MessageBox(TMsgKind::Plain, text); }

}  // namespace platform
