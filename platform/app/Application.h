#pragma once
// The application object of a binary: message boxes with the system's texts,
// processing of pending events, reporting of an error that escaped a handler,
// and the main window.
//
// Every binary (the host, the plug-in library, a test) has its own current
// application object. The host hands its object to the plug-in at
// initialisation; the plug-in puts it in place with SetApplication and puts
// its own back when it is destroyed.

#include "platform/core/Interface.h"

#include <QString>
#include <exception>

class QWidget;

namespace platform {

enum class TMsgKind { Error, Warning, Information, Plain };

class TApplicationObject {
 public:
  virtual ~TApplicationObject() = default;

  // A modal message box with a single OK button.
  virtual void MessageBox(TMsgKind kind, const QString& text) = 0;
  // A modal message box with the buttons Yes and No; true for Yes.
  virtual bool AskYesNo(TMsgKind kind, const QString& text) = 0;
  // Lets the user interface handle all pending events.
  virtual void ProcessMessages() = 0;
  // Reports an error that escaped an event handler in an error box with its
  // text. The silent abort (EAbort) is not reported.
  virtual void HandleException(const std::exception& e) = 0;
  // The main form as an interface (the host's main form implements the host
  // interfaces); may be null. Not counted: the application object owns it.
  virtual IInterface* MainForm() = 0;
  // The main window, parent of modal dialogs; may be null.
  virtual QWidget* MainWindow() = 0;
};

// The current application object of this binary (never null: a Qt one is made
// on first use when none was set: TQtApplicationObject of
// platform/app/QtApplication.h; tests install TScriptedApplicationObject of
// platform/app/ScriptedApplication.h through TScopedApplication).
TApplicationObject* Application();
// Puts app in place (null puts the built-in default back) and returns the one
// that stood there before.
TApplicationObject* SetApplication(TApplicationObject* app);

// Shortcuts on the current application object.
void ShowError(const QString& text);
void ShowWarning(const QString& text);
void ShowInformation(const QString& text);
void ShowMessage(const QString& text);

}  // namespace platform
