#pragma once

#include "PasswordListModel.h"
#include "VersionInfoDialog.h"
#include "platform/SaveDialog.h"
#include "settings.h"

#include <QString>
#include <QStringView>
#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class QPushButton;

namespace platform {
class TCheckListBox;
class TGroupBox;
class TIniFile;
class TLabeledEdit;
class TListBox;
class TMessageBoxes;
class TRadioButton;
class TRandomSource;
class TSpeedButton;
class TSpinEdit;
} // namespace platform

// The look-alike characters that Pattern1 appends to the exclusions.
inline constexpr QStringView SimilarChars = u"liIO01;:\"'";

// What the main window works with; tests put their own in place.
struct TMainOptions {
    QString settingsPath;                      // empty: the running program's own settings file
    platform::TRandomSource *random = nullptr; // the process-wide generator
    platform::TMessageBoxes *messageBoxes = nullptr; // modal message boxes
    platform::TSaveDialogRunner saveDialogRunner;    // the file dialog
    TOpenUrl openUrl;                                // the desktop's web handler
};

// The saved list's bytes: every entry followed by CR LF, nothing else. The
// entries are printable ASCII, written one byte a character with no
// byte-order mark; a system with another code page would convert here.
QByteArray ListFileBytes(const TPasswordList &list);

// The main window.
class TMain : public QWidget {
    Q_OBJECT

public:
    explicit TMain(TMainOptions options = {});
    ~TMain() override;

    // The controls, named as in the window's design.
    QLabel *Label1;
    QPushButton *PassCreate;
    QPushButton *CloseB;
    platform::TGroupBox *GroupBox1;
    platform::TSpeedButton *Pattern1;
    platform::TLabeledEdit *ExclusionChar;
    platform::TCheckListBox *UseChar;
    platform::TGroupBox *GroupBox2;
    platform::TSpeedButton *Copy;
    platform::TSpeedButton *ListSave;
    platform::TLabeledEdit *SelectPass;
    platform::TListBox *PassList;
    QPushButton *Version;
    platform::TGroupBox *GroupBox3;
    QLabel *Label3;
    platform::TSpinEdit *Length1;
    platform::TRadioButton *PassLength1;
    platform::TRadioButton *PassLength2;
    platform::TSpinEdit *Length2Start;
    platform::TSpinEdit *Length2End;
    platform::TSpinEdit *OutputCount;

    // The event handlers.
    void PassCreateClick(QObject *Sender);
    void FormCreate(QObject *Sender);
    void FormCloseQuery(QObject *Sender, bool &CanClose);
    void LengthKindChange(QObject *Sender);
    void PassListClick(QObject *Sender);
    void CopyClick(QObject *Sender);
    void Pattern1Click(QObject *Sender);
    void ListSaveClick(QObject *Sender);
    void CloseBClick(QObject *Sender);
    void VersionClick(QObject *Sender);

    // The answer to the session's question whether it may end: the close
    // query's.
    bool QueryEndSession();

    const TPasswordListModel &Passwords() const { return *passwords_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void CreateControls();
    void UpdateDefaultButton();
    // Runs a handler under the exception display; whether it ran to its end.
    template <class Handler> bool Handle(Handler &&handler);
    // Runs `handler` with `sender`, under the exception display, on `signal`.
    template <class Sender, class Signal>
    void On(Sender *sender, Signal signal, void (TMain::*handler)(QObject *));
    TPassSettings ReadControls() const;

    std::unique_ptr<platform::TIniFile> iniFile;
    std::array<platform::TRadioButton *, 2> PassLengthKind{};

    TMainOptions options_;
    platform::TRandomSource &random_;
    platform::TMessageBoxes &messageBoxes_;
    TPasswordListModel *passwords_;
};

// The main window of the running program.
extern TMain *Main;
