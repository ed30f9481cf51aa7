#pragma once

#include <QKeySequence>
#include <QList>

#include <functional>

class QWidget;

namespace toolkit {

// A key that runs the command of a control that never takes the focus (a
// speed button, a link), so that the command can be reached from the
// keyboard: anywhere in the control's window, or, where `where` names
// widgets, only while one of them has the focus (there before the widget's
// own use of the key). `press` runs while the control is enabled. The key
// shows in the control's tooltip; screen readers learn it from the
// control's TAccessibleKey.
void BindCommandKey(QWidget *control, const QKeySequence &key, std::function<void()> press,
                    const QList<QWidget *> &where = {});

} // namespace toolkit
