/*
 * Keeps the message as QString for display and as a UTF-8 copy, so what() returns a pointer that
 * lives as long as the exception.
 */
#include "platform/core/Exceptions.h"

namespace platform {

Exception::Exception(QString message) : fMessage(std::move(message)), fUtf8(fMessage.toStdString()) {}

Exception::~Exception() = default;

EAbort::EAbort() : Exception(QStringLiteral("Operation aborted")) {}

void Abort() { throw EAbort(); }

QString ExceptionMessage(const std::exception& e) {
  if (auto* p = dynamic_cast<const Exception*>(&e)) return p->Message();
  return QString::fromUtf8(e.what());
}

}  // namespace platform
