/*
 * Records the boxes and errors the code under test would show, and answers its questions. Every
 * box call appends to fMessages in order. AskYesNo takes its answer from the queue first, then
 * from the default, and otherwise fails.
 */
#include "platform/app/ScriptedApplication.h"

namespace platform {

void TScriptedApplicationObject::MessageBox(TMsgKind kind, const QString& text) {
  fMessages.append(TRecordedMessage{kind, text, false, false});
}

bool TScriptedApplicationObject::AskYesNo(TMsgKind kind, const QString& text) {
  // The hook runs before the queue is read, so an answer it queues answers this same question.
  if (WhileAsked) WhileAsked();
  bool answer = false;
  if (!fAnswers.empty()) {
    answer = fAnswers.front();
    fAnswers.pop_front();
  } else if (fDefaultAnswer) {
    answer = *fDefaultAnswer;
  } else {
    // The failed question is still recorded, with answer false, so Messages() and Questions()
    // include it.
    fMessages.append(TRecordedMessage{kind, text, true, false});
    fUnanswered.append(text);
    throw EScriptedQuestion(QStringLiteral("Unexpected question (no answer queued): %1").arg(text));
  }
  fMessages.append(TRecordedMessage{kind, text, true, answer});
  return answer;
}

void TScriptedApplicationObject::HandleException(const std::exception& e) {
  if (dynamic_cast<const EAbort*>(&e)) return;
  fHandled.append(ExceptionMessage(e));
}

QStringList TScriptedApplicationObject::Texts() const {
  QStringList out;
  for (const auto& m : fMessages) out.append(m.Text);
  return out;
}

QStringList TScriptedApplicationObject::Texts(TMsgKind kind) const {
  QStringList out;
  for (const auto& m : fMessages)
    if (!m.Question && m.Kind == kind) out.append(m.Text);
  return out;
}

QStringList TScriptedApplicationObject::Questions() const {
  QStringList out;
  for (const auto& m : fMessages)
    if (m.Question) out.append(m.Text);
  return out;
}

// Queued answers and the default survive, so a test can clear records between steps and keep its
// script.
void TScriptedApplicationObject::ClearRecords() {
  fMessages.clear();
  fUnanswered.clear();
  fHandled.clear();
  fProcessMessagesCount = 0;
}

}  // namespace platform
