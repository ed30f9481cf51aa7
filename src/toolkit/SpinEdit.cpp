#include "toolkit/SpinEdit.h"

#include "runtime/IntegerRule.h"
#include "toolkit/EditMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace toolkit {

namespace {

constexpr int kButtonWidth = 16;

QToolButton *MakeArrow(Qt::ArrowType arrow, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setAccessibleName(name);
    button->setArrowType(arrow);
    // Clicking an arrow leaves the focus in the edit, so focusOutEvent does not run because of it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

} // namespace

TSpinEdit::TSpinEdit(std::int32_t minimum, std::int32_t maximum, int maxLength, QWidget *parent)
    : TEdit(parent), minimum_(minimum), maximum_(maximum),
      up_(MakeArrow(Qt::UpArrow, QStringLiteral("増やす"), this)),
      down_(MakeArrow(Qt::DownArrow, QStringLiteral("減らす"), this)) {
    InstallAccessibility();
    SetInputMethodEnabled(false);
    setMaxLength(maxLength);
    setValidator(new TOneLineValidator(this));
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setTextMargins(0, 0, kButtonWidth, 0);
    connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    SetValue(minimum);
    announced_ = Value();
    connect(this, &QLineEdit::textChanged, this, [this] { AnnounceValue(); });
}

void TSpinEdit::AnnounceValue() {
    const std::int32_t value = Value();
    // The text can change while the value stays: going from one text that is no integer to another
    // reads as the minimum both times.
    if (announced_ == value)
        return;
    announced_ = value;
    NotifyValueChanged(this, value);
}

std::int32_t TSpinEdit::Value() const {
    return runtime::ParseInteger(text()).value_or(minimum_);
}

void TSpinEdit::SetValue(std::int32_t value) {
    setText(QString::number(std::clamp(value, minimum_, maximum_)));
}

void TSpinEdit::Step(int delta) {
    // Value may lie anywhere in 32 bits, so the sum is made in 64: 2147483647 plus 1 is held at
    // 2147483647 instead of overflowing. SetValue then applies the range: with 1 to 100 and "500"
    // typed, a step either way gives 100.
    SetValue(std::int32_t(
        std::clamp<std::int64_t>(std::int64_t(Value()) + delta, INT32_MIN, INT32_MAX)));
}

// Checks single characters, not the shape of the number, so "1-+" passes; Value reads such text by
// the integer rule.
bool TSpinEdit::IsAllowedTyped(const QString &text) const {
    const QString separator = locale().decimalPoint();
    for (const QChar ch : text) {
        if (!(ch >= u'0' && ch <= u'9') && ch != u'+' && ch != u'-' && !separator.contains(ch))
            return false;
    }
    return true;
}

void TSpinEdit::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Up:
        Step(+1);
        return;
    case Qt::Key_Down:
        Step(-1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->ignore(); // to the window and its default button
        return;
    default:
        break;
    }
    // Caught before the base class, whose own paste would not go through Paste.
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        event->accept();
        return;
    }
    // Printable characters typed without Ctrl or Alt are input; everything
    // else (editing keys, clipboard shortcuts) goes to the line edit.
    const QString typed = event->text();
    const bool isInput = !typed.isEmpty() && typed.front().isPrint() &&
                         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (isInput && !IsAllowedTyped(typed)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TSpinEdit::Paste() {
    // Line breaks go before the text is cut to the length limit, so that
    // "12\n34" pastes as much of 1234 as fits.
    QString text = QGuiApplication::clipboard()->text();
    text.remove(u'\r').remove(u'\n');
    // Replaces the selected text, if there is any, and cuts what exceeds the length limit.
    insert(text);
}

void TSpinEdit::contextMenuEvent(QContextMenuEvent *event) {
    PopupEditMenu(this, event, "&Paste", [this] { Paste(); });
}

void TSpinEdit::inputMethodEvent(QInputMethodEvent *event) {
    const QString &preedit = event->preeditString();
    if (!beforeComposition_ && !preedit.isEmpty())
        beforeComposition_ =
            TBeforeComposition{text(), cursorPosition(), selectionStart(), selectionLength()};
    const QString &commit = event->commitString();
    const bool refused = !commit.isEmpty() && !IsAllowedTyped(commit);
    if (refused) {
        QApplication::beep();
        QInputMethodEvent withoutCommit(preedit, event->attributes());
        QLineEdit::inputMethodEvent(&withoutCommit);
    } else {
        QLineEdit::inputMethodEvent(event);
    }
    if (!preedit.isEmpty())
        return; // still composing
    const std::optional<TBeforeComposition> before = std::exchange(beforeComposition_, {});
    if (before && (refused || commit.isEmpty())) {
        setText(before->text);
        if (before->selectionStart >= 0)
            setSelection(before->selectionStart, before->selectionLength);
        else
            setCursorPosition(before->cursor);
    }
}

void TSpinEdit::focusOutEvent(QFocusEvent *event) {
    // Runs before the base class, which emits editingFinished from here, so its listeners find the
    // clamped text.
    if (const std::optional<std::int32_t> value = runtime::ParseInteger(text());
        value && (*value < minimum_ || *value > maximum_))
        SetValue(*value);
    QLineEdit::focusOutEvent(event);
}

void TSpinEdit::resizeEvent(QResizeEvent *event) {
    QLineEdit::resizeEvent(event);
    // The lower button takes the odd pixel: a height of 21 splits into 10 and 11, leaving no gap.
    const int half = height() / 2;
    up_->setGeometry(width() - kButtonWidth, 0, kButtonWidth, half);
    down_->setGeometry(width() - kButtonWidth, half, kButtonWidth, height() - half);
}

bool TSpinEdit::event(QEvent *event) {
    FollowEntrySelection(this, event);
    return QLineEdit::event(event);
}

} // namespace toolkit
