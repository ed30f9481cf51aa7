/*
 * Adjusts stock Qt widgets in their focus rules, accessible names and layout. Radio buttons
 * recompute the tab stops of their whole group on each toggle, and a group box's accelerator
 * follows those stops when it looks for a child to focus. The labeled edit keeps a separate label
 * widget placed above it and filters its input through a validator.
 */
#include "platform/Controls.h"

#include <QFontDatabase>
#include <QMoveEvent>
#include <QValidator>

#include <algorithm>

namespace platform {

QString CaptionText(const QString &caption) {
    return QString(caption).remove(QLatin1Char('&'));
}

QFont WindowFont() {
    QFont font;
    const QStringList families = QFontDatabase::families();
    if (families.contains(QStringLiteral("Tahoma"))) {
        font.setFamily(QStringLiteral("Tahoma"));
    } else {
        font.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
                          QStringLiteral("IPAGothic"), QStringLiteral("sans-serif")});
        font.setStyleHint(QFont::SansSerif);
    }
    // A size in pixels does not scale with the screen's logical DPI, as one in points would.
    font.setPixelSize(11);
    return font;
}

TGroupBox::TGroupBox(const QString &title, QWidget *parent) : QGroupBox(title, parent) {
    setAccessibleName(CaptionText(title));
}

bool TGroupBox::event(QEvent *event) {
    if (event->type() == QEvent::Shortcut) {
        // The focus chain is a ring through the whole window, so the walk ends on returning to
        // this box, and widgets outside it are skipped. Comparing the full TabFocus mask passes
        // over radio buttons set to ClickFocus, so the selected one gets the focus.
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
    setAccessibleName(text);
    connect(this, &QRadioButton::toggled, this, [this] { UpdateTabStops(); });
}

// The group is the TRadioButton objects directly under the same parent, which must not be null.
// With the second of three checked, only that one keeps StrongFocus; the others can still be
// clicked.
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
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const QString &text : items) {
        auto *item = new QListWidgetItem(text, this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(0, itemHeight));
    }
    // NoUpdate makes the first row current without selecting it.
    setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

// The index must name an existing row, since item() returns null for others.
bool TCheckListBox::Checked(int index) const {
    return item(index)->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool checked) {
    item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

namespace {

// Keeps an edit to one line: line breaks that pasted text brings are dropped.
class TOneLineValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override {
        // Going backwards keeps the indexes still to visit valid after a removal. The cursor moves
        // back for each break removed before it: "a\nb" with pos 3 becomes "ab" with pos 2.
        for (qsizetype i = input.size() - 1; i >= 0; --i) {
            if (input[i] == u'\n' || input[i] == u'\r') {
                input.remove(i, 1);
                if (i < pos)
                    --pos;
            }
        }
        return Acceptable;
    }
};

} // namespace

TLabeledEdit::TLabeledEdit(const QString &caption, QSize labelSize, QWidget *parent)
    : QLineEdit(parent), label_(new QLabel(caption, parent)) {
    setValidator(new TOneLineValidator(this));
    // The label grows to its text where the font needs more room.
    label_->resize(std::max(labelSize.width(), label_->sizeHint().width()), labelSize.height());
    label_->setBuddy(this);
    setAccessibleName(caption);
    PlaceLabel();
}

// The label is a sibling, not a child, so it does not move with the edit by itself.
void TLabeledEdit::moveEvent(QMoveEvent *event) {
    QLineEdit::moveEvent(event);
    PlaceLabel();
}

void TLabeledEdit::PlaceLabel() {
    // Both positions are in the parent's coordinates: an edit at y 40 with a label 12 high puts
    // the label at y 25.
    label_->move(x(), y() - label_->height() - 3);
}

TSpeedButton::TSpeedButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {
    setFocusPolicy(Qt::NoFocus);
    // Keeps Enter in a dialog from pressing this button as an automatic default.
    setAutoDefault(false);
    setAccessibleName(text);
}

} // namespace platform
