#pragma once

#include "toolkit/Accessibility.h"

#include <QList>
#include <QListWidget>

namespace toolkit {

// A list whose items carry tick boxes; a click on a tick box or the space
// bar on the focused item toggles it. Screen readers hear every tick, and
// the focused item with its tick when the list takes the focus. The boxes
// keep a pixel of air between them in rows of the item height.
class TCheckListBox : public QListWidget, public TAccessibleList {
    Q_OBJECT

public:
    TCheckListBox(const QStringList &items, int itemHeight, QWidget *parent);
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    QList<bool> ticked_;
};

} // namespace toolkit
