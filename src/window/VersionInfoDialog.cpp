/*
 * Builds the About dialog in its constructor and wires its controls to two handlers. The OK button
 * closes the dialog, and the link's LinkClick signal passes its address through
 * LinkLabel1LinkClick to openUrl_, which is either the caller's function or the desktop's opener.
 */
#include "window/VersionInfoDialog.h"

#include "product/BuildSettings.h"
#include "toolkit/CommandKey.h"
#include "toolkit/Controls.h"
#include "toolkit/WebAddress.h"
#include "toolkit/WindowFrame.h"
#include "window/AppIcon.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

// The constructor does not set this pointer; it stays null until other code assigns it.
TVersionInfo *VersionInfo = nullptr;

// An empty openUrl is replaced by a lambda that captures this; as a member, it is destroyed with
// the dialog.
TVersionInfo::TVersionInfo(QWidget *owner, TOpenUrl openUrl)
    : QDialog(owner), openUrl_(openUrl ? std::move(openUrl) : [this](const QUrl &url) {
          toolkit::OpenWebAddress(this, url);
      }) {
    setWindowTitle(QStringLiteral("バージョン情報"));
    // Set before the labels are made, so that adjustSize measures their text in this font.
    setFont(toolkit::WindowFont());

    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(9, 8, 48, 49);

    AppIcon = new QLabel(this);
    AppIcon->setGeometry(16, 16, 33, 33);
    AppIcon->setAlignment(Qt::AlignCenter);
    // The member AppIcon hides the function of the same name, so the call needs the leading
    // colons.
    AppIcon->setPixmap(::AppIcon().pixmap(32, 32));

    Label1 = new QLabel(QStringLiteral("ソルテナ Version " SORTENA_VERSION), this);
    Label1->move(63, 8);
    Label1->adjustSize();

    Label2 = new QLabel(QString::fromUtf8(SORTENA_NOTICE), this);
    Label2->move(63, 27);
    Label2->adjustSize();

    LinkLabel1 = new toolkit::TLinkLabel(QStringLiteral("作者のサイトにアクセス"),
                                         QString::fromUtf8(SORTENA_AUTHOR_URL), this);
    LinkLabel1->setFocusPolicy(Qt::NoFocus);
    LinkLabel1->move(63, 46);
    LinkLabel1->adjustSize();
    connect(LinkLabel1, &toolkit::TLinkLabel::LinkClick, this,
            [this](const QString &link) { LinkLabel1LinkClick(LinkLabel1, link); });
    // The link is no tab stop; a key opens it.
    toolkit::BindCommandKey(LinkLabel1, QKeySequence(Qt::CTRL | Qt::Key_O),
                            [this] { LinkLabel1->ActivateLink(); });

    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setGeometry(205, 65, 89, 25);
    OK->setDefault(true);
    OK->setAccessibleName(QStringLiteral("OK"));
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(OK); });

    toolkit::SetWindowFrame(this, toolkit::TTitleButtons::Close, QSize(302, 98));
    OK->setFocus();
}

void TVersionInfo::OKClick(QObject *) {
    close();
}

void TVersionInfo::LinkLabel1LinkClick(QObject *, const QString &Link) {
    // StrictMode turns a malformed address into an invalid QUrl instead of a corrected guess.
    openUrl_(QUrl(Link, QUrl::StrictMode));
}
