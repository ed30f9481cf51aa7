/*
 * Turns an exception into text by its type and shows that text in an error box.
 */
#include "toolkit/ExceptionDisplay.h"

#include "runtime/Exception.h"

#include <new>

namespace toolkit {

QString ExceptionDisplayText(const std::exception &e) {
    QString text = runtime::ExceptionMessage(e);
    // The test compares character codes: "Failed" and "Why?" gain a full stop, "Failed." and
    // "Failed!" do not.
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    return text;
}

void ShowException(TMessageBoxes &boxes, QWidget *owner, const std::exception_ptr &exception) {
    QString text;
    try {
        std::rethrow_exception(exception);
    } catch (const std::bad_alloc &) {
        // Stands before std::exception, its base class, which would otherwise catch it first.
        text = QStringLiteral("メモリが不足しています.");
    } catch (const std::exception &e) {
        text = ExceptionDisplayText(e);
    } catch (...) {
        text = QStringLiteral("不明なエラーが発生しました.");
    }
    try {
        boxes.Show(owner, text, TMessageIcon::Error);
    } catch (...) {
        // Nothing is left to report a failure of the report itself with.
    }
}

} // namespace toolkit
