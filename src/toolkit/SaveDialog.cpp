/*
 * Turns the settings held in a TSaveDialog into one run of a modal file dialog. Execute passes the
 * object itself to the runner it was built with, or to RunFileDialog without one; the result tells
 * whether a name was accepted.
 */
#include "toolkit/SaveDialog.h"

#include <QFileDialog>
#include <QWidget>

namespace toolkit {

TSaveDialog::TSaveDialog(QWidget *owner, TSaveDialogRunner runner)
    : QObject(owner), owner_(owner), runner_(std::move(runner)) {}

bool TSaveDialog::Execute() {
    return runner_ ? runner_(*this) : RunFileDialog(*this);
}

namespace {

// "Text (*.txt)|*.txt|All|*" to Qt's "Text (*.txt) (*.txt)", "All (*)".
QStringList NameFilters(const QString &filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs: a last part without a partner is dropped, and an empty filter
    // gives no entries. "Logs|*.txt;*.log" becomes "Logs (*.txt *.log)", since Qt parts patterns
    // by spaces.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i],
                                                 QString(parts[i + 1]).replace(u';', u' '));
    return filters;
}

} // namespace

bool RunFileDialog(TSaveDialog &dialog) {
    QFileDialog fileDialog(dialog.Owner(), dialog.Title);
    fileDialog.setAcceptMode(QFileDialog::AcceptSave);
    fileDialog.setFileMode(QFileDialog::AnyFile);
    QFileDialog::Options options = QFileDialog::HideNameFilterDetails;
    if (!dialog.OverwritePrompt)
        options |= QFileDialog::DontConfirmOverwrite;
    // HideReadOnly needs nothing: this dialog has no read-only check box.
    fileDialog.setOptions(options);
    fileDialog.setSizeGripEnabled(dialog.EnableSizing);
    fileDialog.setNameFilters(NameFilters(dialog.Filter));
    fileDialog.setDefaultSuffix(dialog.DefaultExt);
    fileDialog.setWindowModality(Qt::WindowModal);
    // A cancelled dialog leaves FileName as it was.
    if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
        return false;
    dialog.FileName = fileDialog.selectedFiles().constFirst();
    return true;
}

} // namespace toolkit
