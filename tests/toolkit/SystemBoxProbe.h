#pragma once

#include "toolkit/MessageBox.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What the window system's message box showed while it was open.
struct TSeenBox {
    QString caption;
    QString text;
    std::optional<toolkit::TMessageIcon> icon; // none: no icon, or one of no kind we show
    int buttons = 0;
    bool blocksOwner = false; // modal to `owner`: the owner takes no input meanwhile
};

// Runs `show`, which opens one system message box for `owner` and returns
// once it is closed; reads the box while it is open and closes it with its
// button. None when `show` returned without opening one.
std::optional<TSeenBox> SeeSystemBox(QWidget *owner, const std::function<void()> &show);
