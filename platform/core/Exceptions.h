#pragma once
// Errors are exceptions that carry the message text shown to the user.
// EAbort is the silent abort: callers let it pass without a message.

#include <QString>
#include <exception>
#include <string>

namespace platform {

class Exception : public std::exception {
 public:
  explicit Exception(QString message);
  ~Exception() override;
  const QString& Message() const { return fMessage; }
  const char* what() const noexcept override { return fUtf8.c_str(); }

 private:
  QString fMessage;
  std::string fUtf8;
};

// The silent abort.
class EAbort : public Exception {
 public:
  EAbort();
};

// A text that could not be converted (to a number, a date ...).
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// An interface that an object does not support was asked for by a cast.
class EIntfCastError : public Exception {
 public:
  using Exception::Exception;
};

// Dataset and database errors.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// Raises the silent abort.
[[noreturn]] void Abort();

// The message text of any exception: Exception::Message(), else what() as UTF-8.
QString ExceptionMessage(const std::exception& e);

}  // namespace platform
