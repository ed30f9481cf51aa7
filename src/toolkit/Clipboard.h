#pragma once

#include <QClipboard>
#include <QString>

namespace toolkit {

// Puts a secret (a password) on the clipboard as text, replacing what was
// there, marked so that clipboard managers keep it out of their history.
void CopySecretText(const QString &text, QClipboard::Mode mode = QClipboard::Clipboard);

// Whether the clipboard's current content carries that mark.
bool ClipboardMarkedSecret(QClipboard::Mode mode = QClipboard::Clipboard);

} // namespace toolkit
