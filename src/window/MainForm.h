#pragma once

#include "runtime/Runtime.h"
#include "storage/settings.h"
#include "toolkit/SaveDialog.h"
#include "toolkit/Toolkit.h"
#include "window/PasswordListModel.h"
#include "window/VersionInfoDialog.h"

#include <QString>
#include <QStringView>
#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class QPushButton;

// What the main window works with; tests put their own in place.
struct TMainOptions {
    QString settingsPath;                     // empty: the running program's own settings file
    runtime::TRandomSource *random = nullptr; // the process-wide generator
    toolkit::TMessageBoxes *messageBoxes = nullptr; // modal message boxes
    toolkit::TSaveDialogRunner saveDialogRunner;    // the file dialog
    TOpenUrl openUrl;                               // the desktop's web handler
};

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
    toolkit::TGroupBox *GroupBox1;
    toolkit::TSpeedButton *Pattern1;
    toolkit::TLabeledEdit *ExclusionChar;
    toolkit::TCheckListBox *UseChar;
    toolkit::TGroupBox *GroupBox2;
    toolkit::TSpeedButton *Copy;
    toolkit::TSpeedButton *ListSave;
    toolkit::TLabeledEdit *SelectPass;
    toolkit::TListBox *PassList;
    QPushButton *Version;
    toolkit::TGroupBox *GroupBox3;
    QLabel *Label3;
    toolkit::TSpinEdit *Length1;
    toolkit::TRadioButton *PassLength1;
    toolkit::TRadioButton *PassLength2;
    toolkit::TSpinEdit *Length2Start;
    toolkit::TSpinEdit *Length2End;
    toolkit::TSpinEdit *OutputCount;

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
    // query's. A store that can never succeed (the settings may not be
    // written by this user at all) is reported and lets the window close;
    // one that may succeed later keeps it open.
    bool QueryEndSession();
    // Stores the settings as a close stores them, where nothing can be
    // asked: a failure is said on standard error only. The session
    // manager's request to save the program's state, which ends nothing.
    // Whether the settings were stored.
    bool StoreWithoutAsking();
    // The end of the program, asked by the system (the session ending, the
    // terminal gone): the settings stored without asking, once, and the
    // window then closed without storing again.
    void EndWithoutAsking();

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

    std::unique_ptr<runtime::TIniFile> iniFile;
    std::array<toolkit::TRadioButton *, 2> PassLengthKind{};

    bool ended_ = false; // stored at the system's request; closes at once
    TMainOptions options_;
    runtime::TRandomSource &random_;
    toolkit::TMessageBoxes &messageBoxes_;
    TPasswordListModel *passwords_;
};

// The main window of the running program.
extern TMain *Main;
