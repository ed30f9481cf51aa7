#pragma once

#include "toolkit/MessageBox.h"

#include <QList>
#include <QString>

#include <functional>

// Message boxes that record what would have been shown and return at once.
class TRecordingMessageBoxes final : public toolkit::TMessageBoxes {
public:
    struct TBox {
        QString text;
        toolkit::TMessageIcon icon;
    };

    void Show(QWidget *, const QString &text, toolkit::TMessageIcon icon) override {
        shown.append({text, icon});
        if (onShow)
            onShow();
    }

    QList<TBox> shown;
    std::function<void()> onShow; // runs while the box would be open
};
