#pragma once

#include "toolkit/Toolkit.h"

#include <QDialog>
#include <QUrl>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

// Hands a web address to the desktop's default program for it.
using TOpenUrl = std::function<void(const QUrl &)>;

// The About dialog.
class TVersionInfo : public QDialog {
    Q_OBJECT

public:
    // `openUrl` stands in for the desktop's handler of web addresses.
    explicit TVersionInfo(QWidget *owner, TOpenUrl openUrl = {});

    QFrame *Bevel1;
    QLabel *AppIcon;
    QLabel *Label1;
    QLabel *Label2;
    toolkit::TLinkLabel *LinkLabel1;
    QPushButton *OK;

    void OKClick(QObject *Sender);
    void LinkLabel1LinkClick(QObject *Sender, const QString &Link);

private:
    TOpenUrl openUrl_;
};

// The About dialog created last.
extern TVersionInfo *VersionInfo;
