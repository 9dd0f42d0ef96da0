/*
 * Checks the application object that message boxes, questions, event pumping and error handling go
 * through. The free functions and Application() reach whichever object SetApplication or a
 * TScopedApplication installed last, and fall back to a built-in Qt object when none is set. The
 * scripted object records each box and answers questions from a queue first, then from a default.
 * The Qt test shows real boxes and closes them from a zero-delay timer that fires inside the box's
 * own modal loop.
 */
#include "platform/app/Application.h"
#include "platform/app/QtApplication.h"
#include "platform/app/ScriptedApplication.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <stdexcept>

using namespace platform;

namespace {

// Reuses any QApplication already running, or else creates one once. argc and argv are static
// because QApplication keeps references to them for as long as it lives.
QApplication* EnsureQApp() {
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return a;
  static int argc = 1;
  static char name[] = "test_app";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

}  // namespace

// The two questions use up the queued answers in order (true, then false), so none are left. Each
// of the six calls is recorded with its kind and whether it asked. Texts(TMsgKind::Warning) gives
// only "warn" even though q2 was asked as a Warning, so the per-kind list leaves questions out.
TEST(ScriptedApplication, RecordsBoxesInOrderAndAnswersFromQueue) {
  TScriptedApplicationObject app;
  TScopedApplication scope(&app);
  app.QueueAnswers({true, false});

  ShowError(QStringLiteral("Ошибка"));
  ShowWarning(QStringLiteral("warn"));
  EXPECT_TRUE(Application()->AskYesNo(TMsgKind::Plain, QStringLiteral("q1")));
  ShowInformation(QStringLiteral("info"));
  EXPECT_FALSE(Application()->AskYesNo(TMsgKind::Warning, QStringLiteral("q2")));
  ShowMessage(QStringLiteral("plain"));

  ASSERT_EQ(app.Messages().size(), 6);
  EXPECT_EQ(app.Texts(), (QStringList{"Ошибка", "warn", "q1", "info", "q2", "plain"}));
  const TMsgKind kinds[] = {TMsgKind::Error, TMsgKind::Warning, TMsgKind::Plain,
                            TMsgKind::Information, TMsgKind::Warning, TMsgKind::Plain};
  const bool questions[] = {false, false, true, false, true, false};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(app.Messages()[i].Kind, kinds[i]) << i;
    EXPECT_EQ(app.Messages()[i].Question, questions[i]) << i;
  }
  EXPECT_EQ(app.Questions(), (QStringList{"q1", "q2"}));
  EXPECT_EQ(app.Texts(TMsgKind::Warning), QStringList{"warn"});
  EXPECT_EQ(app.PendingAnswers(), 0);
}

// No scope is installed here; the object is called directly. With the queue empty and no default
// set, a question throws EScriptedQuestion and its text is kept in Unanswered.
TEST(ScriptedApplication, QuestionWithoutAnswerFailsUnlessDefaultSet) {
  TScriptedApplicationObject app;
  EXPECT_THROW(app.AskYesNo(TMsgKind::Plain, QStringLiteral("Продолжить?")), EScriptedQuestion);
  EXPECT_EQ(app.Unanswered(), QStringList{"Продолжить?"});

  app.SetDefaultAnswer(true);
  EXPECT_TRUE(app.AskYesNo(TMsgKind::Plain, QStringLiteral("again")));
  app.QueueAnswer(false);  // the queue goes before the default
  EXPECT_FALSE(app.AskYesNo(TMsgKind::Plain, QStringLiteral("queued")));
}

// HandleException records the message of an Exception and the what() of a std exception, and skips
// EAbort. It puts up no box, so Messages stays empty.
TEST(ScriptedApplication, CountsProcessMessagesAndRecordsHandledErrorsButNotAbort) {
  TScriptedApplicationObject app;
  TScopedApplication scope(&app);
  Application()->ProcessMessages();
  Application()->ProcessMessages();
  EXPECT_EQ(app.ProcessMessagesCount(), 2);

  Application()->HandleException(Exception(QStringLiteral("database is locked")));
  Application()->HandleException(EAbort());
  Application()->HandleException(std::runtime_error("plain std error"));
  EXPECT_EQ(app.HandledExceptions(), (QStringList{"database is locked", "plain std error"}));
  EXPECT_TRUE(app.Messages().isEmpty());
}

// The built-in object is a TQtApplicationObject. The scope restores the object it found on entry,
// builtIn, even after SetApplication swapped objects inside it, because it keeps its own Previous.
TEST(Application, SetApplicationReturnsPreviousAndScopeRestores) {
  TApplicationObject* builtIn = Application();
  ASSERT_NE(builtIn, nullptr);
  EXPECT_NE(dynamic_cast<TQtApplicationObject*>(builtIn), nullptr);

  TScriptedApplicationObject a, b;
  {
    TScopedApplication outer(&a);
    EXPECT_EQ(outer.Previous(), builtIn);
    EXPECT_EQ(SetApplication(&b), &a);
    EXPECT_EQ(Application(), &b);
    EXPECT_EQ(SetApplication(&a), &b);
  }
  EXPECT_EQ(Application(), builtIn);
  // Null puts the built-in object back.
  SetApplication(&a);
  EXPECT_EQ(SetApplication(nullptr), &a);
  EXPECT_EQ(Application(), builtIn);
}

TEST(QtApplication, MessageBoxAndQuestionShowOffscreenAndClose) {
  EnsureQApp();
  QCoreApplication::setApplicationName(QStringLiteral("Тест"));
  TQtApplicationObject app;

  QString seenText, seenTitle;
  QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
  // Closes the box once it runs: OK for a message, No for a question.
  std::function<void(QMessageBox::StandardButton)> closeBox = [&](QMessageBox::StandardButton button) {
    // closeBox is a std::function so the lambda can call itself by reference. The zero-delay timer
    // can only fire once MessageBox or AskYesNo has entered its modal loop, because the test's
    // thread is blocked there until the click.
    QTimer::singleShot(0, [&, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) {  // not shown yet: look again shortly
        closeBox(button);
        return;
      }
      seenText = box->text();
      seenTitle = box->windowTitle();
      seenIcon = box->icon();
      box->button(button)->click();
    });
  };

  closeBox(QMessageBox::Ok);
  app.MessageBox(TMsgKind::Error, QStringLiteral("Ошибка получения данных"));
  EXPECT_EQ(seenText, QStringLiteral("Ошибка получения данных"));
  // The expected title is the application name set at the start of the test.
  EXPECT_EQ(seenTitle, QStringLiteral("Тест"));
  // TMsgKind::Error maps to the Critical icon. Below, Warning maps to the Warning icon and Plain
  // maps to no icon.
  EXPECT_EQ(seenIcon, QMessageBox::Critical);

  closeBox(QMessageBox::No);
  EXPECT_FALSE(app.AskYesNo(TMsgKind::Warning, QStringLiteral("Продолжить?")));
  EXPECT_EQ(seenIcon, QMessageBox::Warning);

  closeBox(QMessageBox::Yes);
  EXPECT_TRUE(app.AskYesNo(TMsgKind::Plain, QStringLiteral("Да?")));
  EXPECT_EQ(seenIcon, QMessageBox::NoIcon);

  // HandleException shows the error's text; the silent abort shows nothing
  // (no timer pending: a box would block the test).
  app.HandleException(EAbort());
  // The timer is armed only after the EAbort call has returned, so it closes the box shown for the
  // real error.
  closeBox(QMessageBox::Ok);
  app.HandleException(Exception(QStringLiteral("is locked")));
  EXPECT_EQ(seenText, QStringLiteral("is locked"));
}
