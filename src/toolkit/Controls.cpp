#include "toolkit/Controls.h"

#include <QKeyEvent>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyleOption>

#include <algorithm>

namespace toolkit {

namespace {

// A radio button's whole area takes clicks, so it is the area the style
// gives for them (which screen readers report as the button's extent).
// It stands in front of the application's style, which it does not own.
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

} // namespace

QString CaptionText(const QString &caption) {
    return QString(caption).remove(QLatin1Char('&'));
}

QString SpokenName(const QString &caption) {
    // "(&P)" after a Japanese caption: the letter is only the accelerator's.
    static const QRegularExpression accelerator(QStringLiteral("[(（]&[^&][)）]"));
    return CaptionText(QString(caption).remove(accelerator));
}

QFont WindowFont() {
    // Tahoma where installed, and for the characters it lacks (the Japanese
    // captions) the first of these that has them: Windows' Japanese UI
    // fonts, then those of Linux desktops; the font system picks, with no
    // list of every family made.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Meiryo UI"),
                      QStringLiteral("Yu Gothic UI"), QStringLiteral("MS UI Gothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
                      QStringLiteral("IPAGothic"), QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

TGroupBox::TGroupBox(const QString &title, QWidget *parent) : QGroupBox(title, parent) {
    InstallAccessibility();
    setAccessibleName(SpokenName(title));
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

void FitLabelToText(QLabel *label) {
    const QSize needed = label->sizeHint();
    label->resize(std::max(label->width(), needed.width()),
                  std::max(label->height(), needed.height()));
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
    InstallAccessibility();
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    setAccessibleName(text);
}

} // namespace toolkit
