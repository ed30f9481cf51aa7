#include "toolkit/Controls.h"

#include "toolkit/Clipboard.h"

#include "runtime/Wipe.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>
#include <limits>

namespace toolkit {

namespace {

// Both styles below stand in front of the application's style, which they
// do not own.

// A radio button's whole area takes clicks, so it is the area the style
// gives for them (which screen readers report as the button's extent).
class TWholeAreaRadioStyle final : public QProxyStyle {
public:
    explicit TWholeAreaRadioStyle(QObject *owner) { setParent(owner); }
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override {
        if (element == SE_RadioButtonClickRect && widget)
            return widget->rect();
        return QProxyStyle::subElementRect(element, option, widget);
    }
};

// Tick boxes two pixels smaller than the rows they stand in, a pixel of air
// above and below each.
class TTickBoxStyle final : public QProxyStyle {
public:
    TTickBoxStyle(int rowHeight, QObject *owner) : size_(rowHeight - 2) { setParent(owner); }
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override {
        if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight)
            return std::min(size_, QProxyStyle::pixelMetric(metric, option, widget));
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int size_;
};

} // namespace

QString CaptionText(const QString &caption) {
    return QString(caption).remove(QLatin1Char('&'));
}

QFont WindowFont() {
    // Tahoma where installed, otherwise the first of these with Japanese
    // glyphs; the font system picks, with no list of every family made.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("Noto Sans JP"), QStringLiteral("IPAGothic"),
                      QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

TGroupBox::TGroupBox(const QString &title, QWidget *parent) : QGroupBox(title, parent) {
    setAccessibleName(CaptionText(title));
}

bool TGroupBox::event(QEvent *event) {
    if (event->type() == QEvent::Shortcut) {
        for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
            if (isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this) &&
                (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
                w->setFocus(Qt::ShortcutFocusReason);
                break;
            }
        }
        return true;
    }
    return QGroupBox::event(event);
}

TRadioButton::TRadioButton(const QString &text, int tag, QWidget *parent)
    : QRadioButton(text, parent), tag_(tag) {
    setStyle(new TWholeAreaRadioStyle(this));
    setAccessibleName(text);
    connect(this, &QRadioButton::toggled, this, [this] { UpdateTabStops(); });
}

bool TRadioButton::hitButton(const QPoint &pos) const {
    return rect().contains(pos);
}

void TRadioButton::UpdateTabStops() {
    QList<TRadioButton *> group;
    for (QObject *sibling : parentWidget()->children())
        if (auto *button = qobject_cast<TRadioButton *>(sibling))
            group.append(button);
    const bool anyChecked =
        std::any_of(group.begin(), group.end(), [](TRadioButton *b) { return b->isChecked(); });
    for (TRadioButton *button : group)
        button->setFocusPolicy(!anyChecked || button->isChecked() ? Qt::StrongFocus
                                                                  : Qt::ClickFocus);
}

TCheckListBox::TCheckListBox(const QStringList &items, int itemHeight, QWidget *parent)
    : QListWidget(parent) {
    InstallAccessibility();
    setStyle(new TTickBoxStyle(itemHeight, this));
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const QString &text : items) {
        auto *item = new QListWidgetItem(text, this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(0, itemHeight));
        ticked_.append(false);
    }
    setCurrentRow(0, QItemSelectionModel::NoUpdate);
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int index = row(item);
        const bool ticked = item->checkState() == Qt::Checked;
        if (index < 0 || index >= ticked_.size() || ticked_[index] == ticked)
            return;
        ticked_[index] = ticked;
        NotifyTicked(this, index);
    });
}

void TCheckListBox::focusInEvent(QFocusEvent *event) {
    QListWidget::focusInEvent(event);
    NotifyCurrentItemFocused(this);
}

bool TCheckListBox::Checked(int index) const {
    return item(index)->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool checked) {
    item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

TOneLineValidator::State TOneLineValidator::validate(QString &input, int &pos) const {
    // Read through a const view: a text without line breaks (a password
    // shown) is left shared, never copied.
    const QString &text = input;
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return Acceptable;
    for (qsizetype i = input.size() - 1; i >= 0; --i) {
        if (text[i] == u'\n' || text[i] == u'\r') {
            input.remove(i, 1);
            if (i < pos)
                --pos;
        }
    }
    return Acceptable;
}

QAction *StandardEditAction(const QMenu *menu, const char *caption) {
    const QString text = QCoreApplication::translate("QLineEdit", caption);
    for (QAction *action : menu->actions())
        if (action->text() == text || action->text().startsWith(text + u'\t'))
            return action;
    return nullptr;
}

void PopupEditMenu(QLineEdit *edit, const QContextMenuEvent *event, const char *caption,
                   const std::function<void()> &instead) {
    QMenu *menu = edit->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (QAction *action = StandardEditAction(menu, caption)) {
        action->disconnect();
        QObject::connect(action, &QAction::triggered, edit, instead);
    }
    menu->popup(event->globalPos());
}

void FitLabelToText(QLabel *label) {
    const QSize needed = label->sizeHint();
    label->resize(std::max(label->width(), needed.width()),
                  std::max(label->height(), needed.height()));
}

TLabeledEdit::TLabeledEdit(const QString &caption, QSize labelSize, QWidget *parent)
    : QLineEdit(parent), label_(new QLabel(caption, parent)) {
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
    QLineEdit::moveEvent(event);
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
    QLineEdit::keyPressEvent(event);
    MarkSelection();
}

void TLabeledEdit::contextMenuEvent(QContextMenuEvent *event) {
    if (!secret_) {
        QLineEdit::contextMenuEvent(event);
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
    QLineEdit::mouseReleaseEvent(event);
    MarkSelection();
}

void TLabeledEdit::mouseDoubleClickEvent(QMouseEvent *event) {
    QLineEdit::mouseDoubleClickEvent(event);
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

TLinkLabel::TLinkLabel(const QString &text, const QString &address, QWidget *parent)
    : QLabel(parent), address_(address) {
    InstallAccessibility();
    setTextFormat(Qt::RichText);
    setText(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), text.toHtmlEscaped()));
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setOpenExternalLinks(false);
    setAccessibleName(text);
    connect(this, &QLabel::linkActivated, this, [this] { ActivateLink(); });
}

void TLinkLabel::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ActivateLink();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

TSpeedButton::TSpeedButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    setAccessibleName(text);
}

} // namespace toolkit
