#pragma once
// A scripted application object for tests: it shows nothing, records every
// message box in order, answers Yes/No questions from a queue, counts
// ProcessMessages calls and records the errors reported by HandleException.
//
//   platform::TScriptedApplicationObject app;
//   platform::TScopedApplication scope(&app);   // put in place, restored at scope end
//   app.QueueAnswers({true, false});            // next two questions: Yes, then No
//   ... run the code ...
//   EXPECT_EQ(app.Messages().size(), 1);
//   EXPECT_EQ(app.Messages()[0].Kind, platform::TMsgKind::Error);
//
// A question asked with an empty queue takes the default answer; with no
// default set it is a fault of the test: AskYesNo records it (Unanswered())
// and throws EScriptedQuestion, whose text names the question.

#include "platform/app/Application.h"
#include "platform/core/Exceptions.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>

namespace platform {

struct TRecordedMessage {
  TMsgKind Kind = TMsgKind::Plain;
  QString Text;
  bool Question = false;  // asked through AskYesNo
  bool Answer = false;    // the answer given (questions only)
};

class EScriptedQuestion : public Exception {
 public:
  using Exception::Exception;
};

class TScriptedApplicationObject : public TApplicationObject {
 public:
  TScriptedApplicationObject() = default;

  void MessageBox(TMsgKind kind, const QString& text) override;
  bool AskYesNo(TMsgKind kind, const QString& text) override;
  void ProcessMessages() override { ++fProcessMessagesCount; }
  void HandleException(const std::exception& e) override;
  IInterface* MainForm() override { return fMainForm; }
  QWidget* MainWindow() override { return fMainWindow; }

  void SetMainForm(IInterface* form) { fMainForm = form; }
  void SetMainWindow(QWidget* window) { fMainWindow = window; }

  // Answers for the next questions, first in first out.
  void QueueAnswer(bool yes) { fAnswers.push_back(yes); }
  void QueueAnswers(std::initializer_list<bool> answers) { fAnswers.insert(fAnswers.end(), answers); }
  int PendingAnswers() const { return int(fAnswers.size()); }
  // Answer when the queue is empty; std::nullopt (the start) makes such a
  // question a failure.
  void SetDefaultAnswer(std::optional<bool> answer) { fDefaultAnswer = answer; }
  // Runs when a question is asked, before it is answered: what another
  // program or the user does while the box stands on the screen.
  std::function<void()> WhileAsked;

  // Every box (plain boxes and questions) in the order shown.
  const QList<TRecordedMessage>& Messages() const { return fMessages; }
  // Their texts only, in order.
  QStringList Texts() const;
  // Texts of the boxes of one kind, questions excluded.
  QStringList Texts(TMsgKind kind) const;
  // Texts of the questions.
  QStringList Questions() const;
  // Questions asked with no answer available.
  const QStringList& Unanswered() const { return fUnanswered; }
  // Messages of the errors that HandleException reported (EAbort is not).
  const QStringList& HandledExceptions() const { return fHandled; }
  int ProcessMessagesCount() const { return fProcessMessagesCount; }

  // Forgets recorded messages, questions, errors and the count (not the
  // queued answers nor the default).
  void ClearRecords();

 private:
  QList<TRecordedMessage> fMessages;
  QStringList fUnanswered;
  QStringList fHandled;
  std::deque<bool> fAnswers;
  std::optional<bool> fDefaultAnswer;
  int fProcessMessagesCount = 0;
  IInterface* fMainForm = nullptr;
  QWidget* fMainWindow = nullptr;
};

// Puts an application object in place for the lifetime of the scope and
// restores the one that stood before.
class TScopedApplication {
 public:
  explicit TScopedApplication(TApplicationObject* app) : fPrevious(SetApplication(app)) {}
  ~TScopedApplication() { SetApplication(fPrevious); }
  TScopedApplication(const TScopedApplication&) = delete;
  TScopedApplication& operator=(const TScopedApplication&) = delete;
  TApplicationObject* Previous() const { return fPrevious; }

 private:
  TApplicationObject* fPrevious;
};

}  // namespace platform
