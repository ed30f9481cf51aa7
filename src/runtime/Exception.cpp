/*
 * Turns an exception into display text by rethrowing and catching each nested level in turn.
 */
#include "runtime/Exception.h"

namespace runtime {

Exception::Exception(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message) {}

namespace {

QString OwnMessage(const std::exception &e) {
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

QString ExceptionMessage(const std::exception &e) {
    QString message = OwnMessage(e);
    try {
        // Returns quietly when nothing is nested, which ends the recursion.
        std::rethrow_if_nested(e);
    } catch (const std::exception &inner) {
        const QString innerMessage = ExceptionMessage(inner);
        // "disk full" nested in "save failed" gives "disk full"; an empty one leaves "save
        // failed".
        if (!innerMessage.isEmpty())
            message = innerMessage;
    } catch (...) {
        // A nested object that is not an exception carries no message.
    }
    return message;
}

} // namespace runtime
