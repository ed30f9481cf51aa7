#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace toolkit {

class TSaveDialog;

// Runs a save dialog modally: true when the user accepted a name, which it
// then leaves in the dialog's FileName as a full path.
using TSaveDialogRunner = std::function<bool(TSaveDialog &dialog)>;

// A save-file dialog, set up afresh on every use and owned by its window.
class TSaveDialog : public QObject {
    Q_OBJECT

public:
    // Runs with `runner`, or with the window system's file dialog when none.
    TSaveDialog(QWidget *owner, TSaveDialogRunner runner = {});

    QWidget *Owner() const { return owner_; }

    QString Title;
    // File types as "display text|pattern" pairs, each separated by "|".
    QString Filter;
    // Added to a name typed without an extension.
    QString DefaultExt;
    bool OverwritePrompt = false; // confirm before accepting an existing file
    bool HideReadOnly = false;    // no read-only check box
    bool EnableSizing = false;    // the dialog can be resized
    // The accepted name.
    QString FileName;

    bool Execute();

private:
    QWidget *owner_;
    TSaveDialogRunner runner_;
};

// The window system's modal file dialog, set up from a TSaveDialog.
bool RunFileDialog(TSaveDialog &dialog);

} // namespace toolkit
