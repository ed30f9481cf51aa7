#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace runtime {

// Base of the program's own exceptions. The message is kept as UTF-16 text;
// what() gives it in UTF-8.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString &message);

    QString Message() const { return message_; }

private:
    QString message_;
};

// The text of an exception as it is shown to the user: for a chain of nested
// exceptions the innermost non-empty message.
QString ExceptionMessage(const std::exception &e);

} // namespace runtime
