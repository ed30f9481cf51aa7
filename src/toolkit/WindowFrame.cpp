#include "toolkit/WindowFrame.h"

#include "toolkit/WindowManagerHints.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace toolkit {

namespace {

bool ownTitleBarsForTesting = false;

// The title bar that a window draws itself: its icon and caption, and the
// buttons it offers; a press on the rest of it moves the window.
class TTitleBar final : public QWidget {
public:
    TTitleBar(QWidget *window, TTitleButtons buttons) : QWidget(window) {
        setAccessibleName(window->windowTitle());
        setAttribute(Qt::WA_OpaquePaintEvent);
        close_ = MakeButton(QStyle::SP_TitleBarCloseButton, QStringLiteral("閉じる"));
        connect(close_, &QToolButton::clicked, window, &QWidget::close);
        if (buttons == TTitleButtons::MinimiseAndClose) {
            minimise_ = MakeButton(QStyle::SP_TitleBarMinButton, QStringLiteral("最小化"));
            connect(minimise_, &QToolButton::clicked, window, &QWidget::showMinimized);
        }
    }

    void Place() {
        QWidget *window = parentWidget();
        setGeometry(0, 0, window->width(), kTitleBarHeight);
        constexpr int kButton = 24;
        const int top = (kTitleBarHeight - kButton) / 2;
        int right = width() - 4;
        for (QToolButton *button : {close_, minimise_}) {
            if (!button)
                continue;
            right -= kButton;
            button->setGeometry(right, top, kButton, kButton);
            right -= 2;
        }
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QWidget *window = parentWidget();
        QPainter painter(this);
        const QPalette &colours = palette();
        painter.fillRect(rect(), colours.window().color().darker(108));
        painter.setPen(colours.mid().color());
        painter.drawLine(0, height() - 1, width(), height() - 1);
        const QIcon icon = window->windowIcon();
        int textLeft = 8;
        if (!icon.isNull()) {
            icon.paint(&painter, QRect(7, (height() - 16) / 2, 16, 16));
            textLeft = 30;
        }
        const int textRight = (minimise_ ? minimise_ : close_)->x() - 4;
        painter.setPen(window->isActiveWindow()
                           ? colours.color(QPalette::Active, QPalette::WindowText)
                           : colours.color(QPalette::Disabled, QPalette::WindowText));
        // Centred on the whole bar where it fits, as title bars are.
        const QString caption = painter.fontMetrics().elidedText(
            window->windowTitle(), Qt::ElideRight, std::max(textRight - textLeft, 0));
        const int captionWidth = painter.fontMetrics().horizontalAdvance(caption);
        int left = (width() - captionWidth) / 2;
        left = std::clamp(left, textLeft, std::max(textLeft, textRight - captionWidth));
        painter.drawText(QRect(left, 0, captionWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         caption);
    }

    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && parentWidget()->windowHandle())
            parentWidget()->windowHandle()->startSystemMove();
        event->accept();
    }
    // No maximise on a double click.
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }

private:
    QToolButton *MakeButton(QStyle::StandardPixmap pixmap, const QString &name) {
        auto *button = new QToolButton(this);
        button->setIcon(style()->standardIcon(pixmap, nullptr, this));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(name);
        button->setAccessibleName(name);
        return button;
    }

    QToolButton *close_ = nullptr;
    QToolButton *minimise_ = nullptr;
};

// Keeps a window's frame as SetWindowFrame set it up, as the window is
// shown, resized, retitled and (dis)activated.
class TWindowFrame final : public QObject {
public:
    TWindowFrame(QWidget *window, TTitleButtons buttons, QSize fixed)
        : QObject(window), window_(window), buttons_(buttons), fixed_(fixed) {
        if (DrawsOwnTitleBars()) {
            titleBar_ = new TTitleBar(window, buttons);
            titleBar_->Place();
        }
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // Sent once the native window exists and before it is mapped, so
            // the window manager sees the hints from the start. Nothing asks
            // for the native window earlier: QWidget::winId() would mark the
            // window native and so, for a dialog, every sibling of it in its
            // owner too.
            WriteWindowManagerHints(window_, buttons_ == TTitleButtons::MinimiseAndClose);
            if (!DrawsOwnTitleBars())
                CentreOnOwner();
            if (titleBar_ && !fixed_.isValid())
                Later([this] { KeepSize(window_->size()); });
            break;
        case QEvent::Resize:
            if (titleBar_) {
                titleBar_->Place();
                if (fixed_.isValid() && window_->size() != fixed_ && !Maximised())
                    Later([this] {
                        if (!Maximised())
                            window_->resize(fixed_);
                    });
            }
            break;
        case QEvent::WindowStateChange:
            // A compositor's own maximise (weston's Super+Shift+M): the
            // window takes the size it is given, as it must, and asks for its
            // normal state and size back at once.
            if (titleBar_ && Maximised())
                Later([this] { window_->showNormal(); });
            break;
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
        case QEvent::ActivationChange:
            if (titleBar_) {
                titleBar_->setAccessibleName(window_->windowTitle());
                titleBar_->update();
            }
            break;
        default:
            break;
        }
        return false;
    }

public:
    // The window's size from now on: the least it asks for, with no most,
    // so that a compositor's maximise is one it can answer.
    void KeepSize(QSize size) {
        fixed_ = size;
        window_->setMinimumSize(size);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window_->resize(size);
    }

private:
    // A dialog or message box stands centred on the window it belongs to,
    // frame to frame. Its frame is not known before the window manager has
    // framed it, so the owner's frame margins stand in for it (the same
    // window manager frames both alike). Wayland compositors place windows
    // themselves.
    void CentreOnOwner() {
        QWidget *owner = window_->parentWidget() ? window_->parentWidget()->window() : nullptr;
        if (!owner || !owner->isVisible() || !owner->windowHandle())
            return;
        const QMargins margins = owner->windowHandle()->frameMargins();
        const QRect ownerFrame = owner->frameGeometry();
        const QSize frame = window_->size().grownBy(margins);
        const QPoint client(
            ownerFrame.x() + (ownerFrame.width() - frame.width()) / 2 + margins.left(),
            ownerFrame.y() + (ownerFrame.height() - frame.height()) / 2 + margins.top());
        // move() takes the frame's corner, as far as the frame is known yet.
        window_->move(client - (window_->geometry().topLeft() - window_->pos()));
    }

    bool Maximised() const {
        return (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    }
    template <class Action> void Later(Action action) {
        QTimer::singleShot(0, this, std::move(action));
    }

    QWidget *window_;
    TTitleButtons buttons_;
    QSize fixed_;
    TTitleBar *titleBar_ = nullptr;
};

// A window of the program's own (a plain widget made a window, as the main
// window is) is a frame to screen readers, as the system's main windows are.
QAccessibleInterface *FrameFactory(const QString &className, QObject *object) {
    if (!object || !object->isWidgetType() ||
        className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (widget->isWindow() && widget->metaObject()->superClass() == &QWidget::staticMetaObject)
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

void InstallFrameRole() {
    static const bool installed = [] {
        QAccessible::installFactory(FrameFactory);
        return true;
    }();
    (void)installed;
}

Qt::WindowFlags FlagsFor(const QWidget *window, TTitleButtons buttons) {
    Qt::WindowType type = window->windowType();
    if (type == Qt::Widget)
        type = Qt::Window; // a widget of its own
    // A window that draws its title bar has none from the toolkit; its own
    // offers the buttons.
    if (DrawsOwnTitleBars())
        return type | Qt::FramelessWindowHint;
    Qt::WindowFlags flags = type | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (buttons == TTitleButtons::MinimiseAndClose)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

} // namespace

bool DrawsOwnTitleBars() {
    return ownTitleBarsForTesting || QGuiApplication::platformName().startsWith(u"wayland");
}

void SetOwnTitleBarsForTesting(bool own) {
    ownTitleBarsForTesting = own;
}

void SetWindowFrame(QWidget *window, TTitleButtons buttons, QSize clientSize) {
    InstallFrameRole();
    window->setWindowFlags(FlagsFor(window, buttons));
    if (!DrawsOwnTitleBars()) {
        window->setFixedSize(clientSize);
        new TWindowFrame(window, buttons, clientSize);
        return;
    }
    // The content goes below the title bar.
    for (QObject *child : window->children())
        if (auto *widget = qobject_cast<QWidget *>(child); widget && !widget->isWindow())
            widget->move(widget->pos() + QPoint(0, kTitleBarHeight));
    auto *frame = new TWindowFrame(window, buttons, {});
    frame->KeepSize(clientSize + QSize(0, kTitleBarHeight));
}

void SetWindowFrame(QWidget *window, TTitleButtons buttons) {
    window->setWindowFlags(FlagsFor(window, buttons));
    if (DrawsOwnTitleBars())
        window->setContentsMargins(0, kTitleBarHeight, 0, 0);
    new TWindowFrame(window, buttons, {});
}

} // namespace toolkit
