#pragma once

#include <QClipboard>
#include <QString>

namespace toolkit {

// Puts a secret (a password) on the clipboard as text, replacing what was
// there, marked so that clipboard managers keep it out of their history.
// Throws runtime::Exception where the system's clipboard cannot be had.
void CopySecretText(const QString &text, QClipboard::Mode mode = QClipboard::Clipboard);

} // namespace toolkit
