/*
 * Reads the message box that show() opens and then dismisses it. The timer is started first
 * because it has to fire inside the box's own event loop, while show() is still blocked; pressing
 * the button lets show() return. The result stays empty if no box was seen by then.
 */
#include "toolkit/SystemBoxProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// The toolkit's box stands in for the system's on X11 and Wayland.
std::optional<TSeenBox> SeeSystemBox(QWidget *owner, const std::function<void()> &show) {
    std::optional<TSeenBox> seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        TSeenBox b;
        b.caption = box->windowTitle();
        b.text = box->text();
        switch (box->icon()) {
        case QMessageBox::Information:
            b.icon = toolkit::TMessageIcon::Information;
            break;
        case QMessageBox::Warning:
            b.icon = toolkit::TMessageIcon::Warning;
            break;
        case QMessageBox::Critical:
            b.icon = toolkit::TMessageIcon::Error;
            break;
        // Other icons leave b.icon as TSeenBox initialises it.
        default:
            break;
        }
        b.buttons = int(box->buttons().size());
        b.blocksOwner = box->windowModality() == Qt::ApplicationModal &&
                        (!owner || box->parentWidget() == owner->window());
        seen = b;
        // Pressed last, once the box has been read.
        box->buttons().value(0)->click();
    });
    poll.start(20);
    show();
    return seen;
}
