#include "platform/Application.h"

#include "platform/ExceptionDisplay.h"

#include <QWidget>

namespace platform {

QString ApplicationTitleFor(const QString &executablePath) {
    QString name = executablePath.sliced(executablePath.lastIndexOf(u'/') + 1);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.first(1) + name.sliced(1).toLower();
    return name;
}

QString ApplicationTitle() {
    static const QString title = ApplicationTitleFor(QCoreApplication::applicationFilePath());
    return title;
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {
    ApplicationTitle(); // derived here, once
}

TApplication::~TApplication() = default;

bool TApplication::notify(QObject *receiver, QEvent *event) {
    bool result = false;
    RunGuarded(DefaultMessageBoxes(), QApplication::activeWindow(),
               [&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace platform
