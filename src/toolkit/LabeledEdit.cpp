#include "toolkit/LabeledEdit.h"

#include "runtime/Wipe.h"
#include "toolkit/Clipboard.h"
#include "toolkit/Controls.h"
#include "toolkit/EditMenu.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>

#include <algorithm>
#include <limits>

namespace toolkit {

TLabeledEdit::TLabeledEdit(const QString &caption, QSize labelSize, QWidget *parent)
    : TEdit(parent), label_(new QLabel(caption, parent)) {
    InstallAccessibility();
    setValidator(new TOneLineValidator(this));
    // Any text, however long, stays whole (an edit would cut it at 32767).
    setMaxLength(std::numeric_limits<int>::max());
    // The label grows to its text where the font needs more room; its
    // bottom stays 3 pixels above the edit.
    label_->resize(labelSize);
    FitLabelToText(label_);
    label_->setBuddy(this);
    setAccessibleName(caption);
    PlaceLabel();
}

void TLabeledEdit::ReplaceText(const QString &text) {
    QString before = this->text(); // shares the edit's own copy
    setText(text);
    if (secret_)
        runtime::WipeUnshared(before);
}

void TLabeledEdit::moveEvent(QMoveEvent *event) {
    TEdit::moveEvent(event);
    PlaceLabel();
}

void TLabeledEdit::PlaceLabel() {
    label_->move(x(), y() - label_->height() - 3);
}

void TLabeledEdit::keyPressEvent(QKeyEvent *event) {
    if (secret_ && event->matches(QKeySequence::Copy)) {
        if (hasSelectedText())
            CopySecretText(selectedText());
        event->accept();
        return;
    }
    TEdit::keyPressEvent(event);
    MarkSelection();
}

void TLabeledEdit::contextMenuEvent(QContextMenuEvent *event) {
    if (!secret_) {
        TEdit::contextMenuEvent(event);
        return;
    }
    // The menu's own Copy would put the text on the clipboard unmarked; this
    // one marks it.
    PopupEditMenu(this, event, "&Copy", [this] {
        if (hasSelectedText())
            CopySecretText(selectedText());
    });
}

void TLabeledEdit::mouseReleaseEvent(QMouseEvent *event) {
    TEdit::mouseReleaseEvent(event);
    MarkSelection();
}

void TLabeledEdit::mouseDoubleClickEvent(QMouseEvent *event) {
    TEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        // The word runs to white space on either side, whatever else it
        // holds (a password's symbols).
        const QString &all = text();
        const int at = cursorPositionAt(event->position().toPoint());
        int start = std::clamp(at, 0, int(all.size()));
        int end = start;
        while (start > 0 && !all.at(start - 1).isSpace())
            --start;
        while (end < all.size() && !all.at(end).isSpace())
            ++end;
        if (end > start)
            setSelection(start, end - start);
    }
    MarkSelection();
}

void TLabeledEdit::MarkSelection() {
    if (secret_ && hasSelectedText() && QGuiApplication::clipboard()->supportsSelection())
        CopySecretText(selectedText(), QClipboard::Selection);
}

bool TLabeledEdit::event(QEvent *event) {
    FollowEntrySelection(this, event);
    return TEdit::event(event);
}

} // namespace toolkit
