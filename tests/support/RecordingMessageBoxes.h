#pragma once

#include "platform/MessageBox.h"

#include <QList>
#include <QString>

#include <functional>

// Message boxes that record what would have been shown and return at once.
class TRecordingMessageBoxes final : public platform::TMessageBoxes {
public:
    struct TBox {
        QString text;
        platform::TMessageIcon icon;
    };

    void Show(QWidget *, const QString &text, platform::TMessageIcon icon) override {
        shown.append({text, icon});
        if (onShow)
            onShow();
    }

    QList<TBox> shown;
    std::function<void()> onShow; // runs while the box would be open
};
