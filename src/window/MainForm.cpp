/*
 * Builds the main window in code, fills it from the stored settings, runs password generation into
 * the list model, and writes the settings back when the window closes. A click travels from a
 * control's signal through On and Handle, which run the member handler under the exception
 * display. FormCreate carries settings into the controls and ReadControls carries them out again,
 * both for a generation and for a store. The controls must exist before the settings are loaded,
 * since loading also sets which length fields are enabled. A close by the user goes through
 * closeEvent, QueryEndSession and FormCloseQuery, while an end demanded by the system skips the
 * questions through StoreWithoutAsking.
 */
#include "window/MainForm.h"

#include "window/AppIcon.h"

#include "engine/CharClasses.h"
#include "engine/generator.h"
#include "product/BuildSettings.h"
#include "runtime/Exception.h"
#include "runtime/FilePath.h"
#include "runtime/IniFile.h"
#include "runtime/Random.h"
#include "runtime/StandardStreams.h"
#include "storage/ListFile.h"
#include "storage/SettingsLocation.h"
#include "toolkit/CheckListBox.h"
#include "toolkit/Clipboard.h"
#include "toolkit/CommandKey.h"
#include "toolkit/Controls.h"
#include "toolkit/ExceptionDisplay.h"
#include "toolkit/LabeledEdit.h"
#include "toolkit/ListBox.h"
#include "toolkit/MessageBox.h"
#include "toolkit/SpinEdit.h"
#include "toolkit/WindowFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSessionManager>

// Points at the window that main() keeps on its stack, so nothing may delete it. It is set only
// after the constructor has returned and is still null while the window is being built.
TMain *Main = nullptr;

namespace {

using toolkit::TCheckListBox;
using toolkit::TGroupBox;
using toolkit::TLabeledEdit;
using toolkit::TListBox;
using toolkit::TRadioButton;
using toolkit::TSpeedButton;
using toolkit::TSpinEdit;

// Row height in pixels, shared by the password list and the list of character classes.
constexpr int kItemHeight = 13;

// The parent given here owns the button, so callers keep only a plain pointer. The same holds for
// MakeSpin.
QPushButton *MakeButton(const QString &caption, QWidget *parent) {
    auto *button = new QPushButton(caption, parent);
    // Enter on a focused push button presses that button.
    button->setAutoDefault(true);
    button->setAccessibleName(toolkit::SpokenName(caption));
    return button;
}

// A spin field has no caption of its own, so its name for screen readers is passed in. The length
// fields take the wording of the radio button that enables them.
TSpinEdit *MakeSpin(std::int32_t minimum, std::int32_t maximum, int maxLength,
                    const QString &accessibleName, QWidget *parent) {
    auto *spin = new TSpinEdit(minimum, maximum, maxLength, parent);
    spin->setAccessibleName(accessibleName);
    return spin;
}

} // namespace

// Handle and On are templates defined in this file, not in the header, so new uses of them belong
// here too.
template <class Handler> bool TMain::Handle(Handler &&handler) {
    return toolkit::RunGuarded(messageBoxes_, this, std::forward<Handler>(handler));
}

// The signal's own arguments, such as the checked flag of clicked, are dropped and the handler
// gets the sender instead. With this window as the context object, Qt ends the connection when
// either side is destroyed.
template <class Sender, class Signal>
void TMain::On(Sender *sender, Signal signal, void (TMain::*handler)(QObject *)) {
    connect(sender, signal, this,
            [this, sender, handler] { Handle([&] { (this->*handler)(sender); }); });
}

// The references are bound from the member options_, not from the parameter, which has been moved
// from by then. This relies on options_ being declared before random_ and messageBoxes_ in the
// class. A null pointer in the options selects the process-wide default; an object passed in must
// outlive the window.
TMain::TMain(TMainOptions options)
    : options_(std::move(options)),
      random_(options_.random ? *options_.random : runtime::ProcessRandom()),
      messageBoxes_(options_.messageBoxes ? *options_.messageBoxes
                                          : toolkit::DefaultMessageBoxes()),
      passwords_(new TPasswordListModel(this)) {
    setWindowTitle(QStringLiteral("ソルテナ"));
    setWindowIcon(AppIcon());
    // Set before the controls are created, because CreateControls fits labels to their text and
    // child widgets take their font from the window.
    setFont(toolkit::WindowFont());
    CreateControls();
    toolkit::SetWindowFrame(this, toolkit::TTitleButtons::MinimiseAndClose, QSize(500, 447));
    PassList->setFocus();

    // Guarded, so a failure while loading is reported and the constructor still goes on to connect
    // the buttons. CreateControls has already connected the radio buttons, so checking one here
    // also sets the enabled state of the length fields.
    Handle([this] { FormCreate(this); });

    On(PassCreate, &QPushButton::clicked, &TMain::PassCreateClick);
    On(CloseB, &QPushButton::clicked, &TMain::CloseBClick);
    On(Pattern1, &QPushButton::clicked, &TMain::Pattern1Click);
    On(Copy, &QPushButton::clicked, &TMain::CopyClick);
    On(ListSave, &QPushButton::clicked, &TMain::ListSaveClick);
    On(Version, &QPushButton::clicked, &TMain::VersionClick);
    On(PassList, &TListBox::Click, &TMain::PassListClick);
    // The speed buttons take no focus; keys reach their commands: the copy
    // where the password is (the list, the selected-password field), the
    // save and the look-alike characters anywhere in the window.
    toolkit::BindCommandKey(Copy, QKeySequence(QKeySequence::Copy), [this] { Copy->click(); },
                            {PassList, SelectPass});
    toolkit::BindCommandKey(ListSave, QKeySequence(QKeySequence::Save),
                            [this] { ListSave->click(); });
    toolkit::BindCommandKey(Pattern1, QKeySequence(Qt::CTRL | Qt::Key_L),
                            [this] { Pattern1->click(); });
#ifndef QT_NO_SESSIONMANAGER
    // The session asks this before it ends. The settings are stored now, and a failure that may
    // pass later asks the session manager to call off the shutdown.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (!QueryEndSession())
            manager.cancel();
    });
    connect(qApp, &QGuiApplication::saveStateRequest, this,
            [this](QSessionManager &) { StoreWithoutAsking(); });
#endif
}

// Defined here, where IniFile.h gives the unique_ptr the complete type that it deletes.
TMain::~TMain() = default;

// The controls as the window's design places them, one after another.
void TMain::CreateControls() { // NOLINT(readability-function-size)
    // Created in tab order; positions and sizes in pixels at 96 dpi.
    GroupBox2 = new TGroupBox(QStringLiteral("生成されたパスワードの一覧(&P)"), this);
    GroupBox2->setGeometry(10, 10, 241, 384);
    PassList = new TListBox(kItemHeight, GroupBox2);
    PassList->setGeometry(10, 19, 215, 243);
    // The model is made in the constructor's initialiser list, so it exists by now. The window is
    // its parent and deletes it.
    PassList->setModel(passwords_);
    PassList->setAccessibleName(toolkit::SpokenName(GroupBox2->title()));
    SelectPass =
        new TLabeledEdit(QStringLiteral("選択されたパスワード:"), QSize(103, 13), GroupBox2);
    SelectPass->setGeometry(10, 281, 215, 21);
    SelectPass->setReadOnly(true);
    SelectPass->SetSecret(true);
    // It shows a password, which is ASCII; keys reach it as typed.
    SelectPass->SetInputMethodEnabled(false);
    // Screen readers spell the password after reading it.
    SelectPass->SetSpelled(true);
    Copy = new TSpeedButton(QStringLiteral("クリップボードにコピー"), GroupBox2);
    Copy->setGeometry(10, 308, 215, 25);
    // Nothing is selected yet. PassListClick enables this button, and PassCreateClick enables the
    // save button once a run has completed.
    Copy->setEnabled(false);
    ListSave = new TSpeedButton(QStringLiteral("出力結果を保存"), GroupBox2);
    ListSave->setGeometry(10, 339, 215, 25);
    ListSave->setEnabled(false);

    GroupBox1 = new TGroupBox(QStringLiteral("パスワードに使う文字(&C):"), this);
    GroupBox1->setGeometry(259, 10, 235, 201);
    // The order of these items carries meaning: FormCreate and ReadControls pair item c with class
    // c by index alone. Moving an item changes which class its tick stands for.
    UseChar = new TCheckListBox({QStringLiteral("アルファベット（小文字）"),
                                 QStringLiteral("アルファベット（大文字）"), QStringLiteral("数字"),
                                 QStringLiteral("記号")},
                                kItemHeight, GroupBox1);
    UseChar->setGeometry(16, 19, 209, 97);
    UseChar->setAccessibleName(toolkit::SpokenName(GroupBox1->title()));
    ExclusionChar =
        new TLabeledEdit(QStringLiteral("パスワードに含めない文字:"), QSize(126, 13), GroupBox1);
    ExclusionChar->setGeometry(15, 140, 209, 21);
    // The characters it leaves out are ASCII: what is typed goes in as
    // typed, never through an input method (which would make 0 a
    // full-width ０ that leaves nothing out). Pasted text goes in as it is.
    ExclusionChar->SetInputMethodEnabled(false);
    Pattern1 = new TSpeedButton(QStringLiteral("似通った文字"), GroupBox1);
    Pattern1->setGeometry(16, 167, 209, 22);

    // The limits in the title come from the same constants that bound the three spin fields below,
    // so the text follows a change to them.
    GroupBox3 = new TGroupBox(QStringLiteral("パスワードの長さ（%1 ～ %2文字）(&L):")
                                  .arg(kPasswordLengthLow)
                                  .arg(kPasswordLengthHigh),
                              this);
    GroupBox3->setGeometry(259, 217, 235, 126);
    // The tag, 0 here and 1 for the range, is what LengthKindChange switches on. It must match the
    // button's place in PassLengthKind, which is the number stored as LengthKind.
    PassLength1 = new TRadioButton(QStringLiteral("固定"), 0, GroupBox3);
    PassLength1->setGeometry(16, 20, 113, 17);
    Length1 =
        MakeSpin(kPasswordLengthLow, kPasswordLengthHigh, 3, QStringLiteral("固定"), GroupBox3);
    Length1->setGeometry(16, 43, 209, 22);
    PassLength2 = new TRadioButton(QStringLiteral("範囲を指定"), 1, GroupBox3);
    PassLength2->setGeometry(15, 71, 113, 17);
    Length2Start = MakeSpin(kPasswordLengthLow, kPasswordLengthHigh, 3,
                            QStringLiteral("範囲を指定（最小）"), GroupBox3);
    Length2Start->setGeometry(16, 94, 81, 22);
    Label3 = new QLabel(QStringLiteral("～"), GroupBox3);
    Label3->setGeometry(114, 96, 12, 13);
    toolkit::FitLabelToText(Label3);
    Length2End = MakeSpin(kPasswordLengthLow, kPasswordLengthHigh, 3,
                          QStringLiteral("範囲を指定（最大）"), GroupBox3);
    Length2End->setGeometry(143, 94, 82, 22);

    Label1 = new QLabel(QStringLiteral("出力件数(&O):"), this);
    Label1->setGeometry(259, 349, 68, 13);
    toolkit::FitLabelToText(Label1);
    OutputCount =
        MakeSpin(kOutputLow, kOutputHigh, 5, toolkit::SpokenName(Label1->text()).chopped(1), this);
    OutputCount->setGeometry(259, 368, 235, 22);
    // The label's mnemonic, Alt+O, moves the focus to the count field through this link.
    Label1->setBuddy(OutputCount);
    // Screen readers read the label as the field's name.
    Label1->setAccessibleName(toolkit::SpokenName(Label1->text()));

    Version = MakeButton(QStringLiteral("バージョン情報(&A)"), this);
    Version->setGeometry(8, 406, 129, 33);
    PassCreate = MakeButton(QStringLiteral("パスワードの生成"), this);
    PassCreate->setGeometry(230, 406, 129, 33);
    PassCreate->setDefault(true);
    CloseB = MakeButton(QStringLiteral("閉じる"), this);
    CloseB->setGeometry(365, 406, 129, 33);

    QWidget *const tabOrder[] = {PassList, SelectPass,  UseChar,      ExclusionChar, PassLength1,
                                 Length1,  PassLength2, Length2Start, Length2End,    OutputCount,
                                 Version,  PassCreate,  CloseB};
    // Each call places one widget after its predecessor, so the pairs have to run from front to
    // back. Thirteen widgets make twelve calls, starting with PassList and SelectPass.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    for (TRadioButton *radio : {PassLength1, PassLength2})
        connect(radio, &TRadioButton::toggled, this, [this, radio](bool checked) {
            // A switch between the two buttons emits toggled twice, once for the one going off and
            // once for the one going on. Only the latter decides which fields are enabled.
            if (checked)
                Handle([this, radio] { LengthKindChange(radio); });
        });

    // One default frame at a time: the focused push button's while it has
    // the focus, otherwise the generate button's.
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateDefaultButton(); });
    // No focus change has been seen yet, so the first state is set by hand.
    UpdateDefaultButton();
}

// Exactly one of the three buttons ends up as the default. With the focus on CloseB, only CloseB
// is; with the focus in the list, or with no focused widget at all, it is PassCreate.
void TMain::UpdateDefaultButton() {
    const QWidget *const focused = QApplication::focusWidget();
    Version->setDefault(focused == Version);
    CloseB->setDefault(focused == CloseB);
    PassCreate->setDefault(focused != Version && focused != CloseB);
}

void TMain::FormCreate(QObject *) {
    // Filled before anything that can throw, since ReadControls takes the length kind from this
    // array.
    PassLengthKind = {PassLength1, PassLength2};
    // The settings where this installation keeps them; read, until the
    // first store, from a file beside the program that the user may not
    // write (a shared folder's presets).
    TPassSettings s;
    if (options_.settingsPath.isEmpty()) {
        // The place to read from and the place to store to may differ. iniFile is bound to the
        // store, so a close writes there even when the values came from the other file.
        const TSettingsFiles files =
            ProgramSettingsFiles(RunningProgramsInstall(SORTENA_PACKAGE), ProgramSettingsFile());
        iniFile = std::make_unique<runtime::TIniFile>(files.store);
        s = LoadSettings(files.read);
    } else {
        // A path given in the options serves for both reading and storing.
        iniFile = std::make_unique<runtime::TIniFile>(options_.settingsPath);
        s = LoadSettings(*iniFile);
    }
    const TChosenClasses chosen = ChosenClasses(s);
    for (std::size_t c = 0; c < chosen.size(); ++c)
        UseChar->SetChecked(int(c), chosen[c]);
    ExclusionChar->setText(s.ExclusionChar);
    // Settings without a length kind select the fixed length. at() throws for an index other than
    // 0 or 1; Handle then reports it, and the fields below keep their initial values. Checking the
    // button runs LengthKindChange at once.
    PassLengthKind.at(std::size_t(s.LengthKind.value_or(0)))->setChecked(true);
    Length1->SetValue(s.PasswordLengthFixed);
    Length2Start->SetValue(s.PasswordLengthStart);
    Length2End->SetValue(s.PasswordLengthEnd);
    OutputCount->SetValue(s.Output);
}

void TMain::LengthKindChange(QObject *Sender) {
    const auto *radio = qobject_cast<TRadioButton *>(Sender);
    // A sender that is not a radio button gives -1 and changes nothing.
    switch (radio ? radio->Tag() : -1) {
    case 0:
        Length1->setEnabled(true);
        Length2Start->setEnabled(false);
        Length2End->setEnabled(false);
        break;
    case 1:
        Length2Start->setEnabled(true);
        Length2End->setEnabled(true);
        Length1->setEnabled(false);
        break;
    default:
        break;
    }
}

// Takes a snapshot of the controls without changing them, so a generation works from one fixed set
// of values and a store writes what the window shows.
TPassSettings TMain::ReadControls() const {
    TPassSettings s;
    TChosenClasses chosen{};
    for (std::size_t c = 0; c < chosen.size(); ++c)
        chosen[c] = UseChar->Checked(int(c));
    SetChosenClasses(s, chosen);
    s.ExclusionChar = ExclusionChar->text();
    // Stays empty when neither button is checked; with the range button checked it becomes 1. The
    // null test below covers an array that FormCreate has not filled.
    s.LengthKind.reset();
    for (std::size_t i = 0; i < PassLengthKind.size(); ++i)
        if (PassLengthKind[i] && PassLengthKind[i]->isChecked())
            s.LengthKind = std::int32_t(i);
    s.PasswordLengthFixed = Length1->Value();
    s.PasswordLengthStart = Length2Start->Value();
    s.PasswordLengthEnd = Length2End->Value();
    s.Output = OutputCount->Value();
    return s;
}

// The order matters: the settings are checked, the old list is cleared, the run appends, and the
// rows are announced. A refused run returns before the clearing, so the earlier passwords stay.
void TMain::PassCreateClick(QObject *) {
    const TPassSettings settings = ReadControls();
    // A run that could never finish is refused before anything changes.
    if (const std::optional<TRunRefusal> refusal = WhyRunCannotStart(settings)) {
        messageBoxes_.Show(this, RefusalMessage(*refusal), toolkit::TMessageIcon::Warning);
        // The focus goes to the control the user has to change: the classes when none is ticked,
        // the excluded characters for any other refusal.
        if (*refusal == TRunRefusal::NoClassChosen)
            UseChar->setFocus();
        else
            ExclusionChar->setFocus();
        return;
    }
    passwords_->Clear();
    {
        // Whatever the run appended is shown, also when it ends with an exception.
        struct TPublish {
            // The destructor runs at the end of the block or while an exception unwinds it. The
            // views therefore learn of the new rows before Handle catches the exception and
            // displays it.
            TPasswordListModel &model;
            ~TPublish() { model.Publish(); }
        } publish{*passwords_};
        CreatePasswords(settings, *passwords_, random_);
    }
    // Reached only when the run ended normally. After an exception the button keeps the state it
    // had before.
    ListSave->setEnabled(true);
}

void TMain::PassListClick(QObject *) {
    const int row = PassList->SelectedRow();
    // A negative row means that nothing is selected; the field and the copy button then stay as
    // they are.
    if (row < 0)
        return;
    Copy->setEnabled(true);
    SelectPass->ReplaceText(passwords_->List().At(row));
}

void TMain::CopyClick(QObject *) {
    // Marked so that clipboard managers keep the password out of their
    // history.
    toolkit::CopySecretText(SelectPass->text());
}

void TMain::Pattern1Click(QObject *) {
    // Appends to what the user has typed instead of replacing it. A second press appends the same
    // characters once more.
    ExclusionChar->setText(ExclusionChar->text().append(QStringView(SimilarChars)));
}

void TMain::ListSaveClick(QObject *) {
    toolkit::TSaveDialog dialog(this, options_.saveDialogRunner);
    dialog.Title = QStringLiteral("出力結果の保存");
    dialog.Filter = QStringLiteral("テキストファイル（*.txt）|*.txt");
    dialog.DefaultExt = QStringLiteral("txt");
    dialog.OverwritePrompt = true;
    dialog.HideReadOnly = true;
    dialog.EnableSizing = true;

    // Any failure from here on is reported by the one warning, never with
    // its own text. The file is replaced only once every byte is written,
    // so a failed save leaves an earlier file as it was.
    try {
        // A dismissed dialog is no failure, so it ends without any message.
        if (!dialog.Execute())
            return;
        const QString path = dialog.FileName;
        // SaveList reports failure by its result. Throwing turns that into the same path as an
        // exception, and the text given here is never shown.
        if (!SaveList(passwords_->List(), runtime::TFilePath::FromPath(path)))
            throw std::runtime_error("the list could not be written");
        // The path as the system writes it ('\' on Windows).
        const QString shown = runtime::PathText(runtime::NativePath(path));
        messageBoxes_.Show(
            this, QStringLiteral("出力結果を") + shown + QStringLiteral("に保存しました。"),
            toolkit::TMessageIcon::Information);
    } catch (...) {
        messageBoxes_.Show(this, QStringLiteral("出力結果の保存に失敗しました。"),
                           toolkit::TMessageIcon::Warning);
    }
}

void TMain::CloseBClick(QObject *) {
    // Goes through closeEvent, so this button stores the settings just as the title bar's close
    // button does, and the window may stay open.
    close();
}

void TMain::VersionClick(QObject *) {
    VersionInfo = new TVersionInfo(this, options_.openUrl);
    // Runs an event loop of its own until the dialog closes, so other events, including a request
    // to end the program, can arrive before this handler returns.
    VersionInfo->exec();
}

// Leaves the flag as the caller set it. A store that fails is signalled by an exception, which
// each caller handles in its own way.
void TMain::FormCloseQuery(QObject *, bool &) {
    StoreSettings(*iniFile, ReadControls());
}

bool TMain::QueryEndSession() {
    bool canClose = true;
    bool permanent = false;
    // The inner catch is needed because Handle returns only true or false: whether the failure is
    // permanent has to be noted before the exception reaches it.
    const bool stored = Handle([&] {
        try {
            FormCloseQuery(this, canClose);
        } catch (const runtime::EIniFileException &e) {
            // Shown all the same; whether the close may go on is kept.
            permanent = e.Permanent();
            throw;
        }
    });
    // A completed store gives true. A permanent settings file error gives stored false and
    // permanent true, so the window may still close. A passing error, or an exception of another
    // type, leaves both false and keeps it open.
    return (stored || permanent) && canClose;
}

// Does without Handle, whose display of the exception could wait for an answer from the user.
bool TMain::StoreWithoutAsking() {
    try {
        bool canClose = true;
        FormCloseQuery(this, canClose);
        return true;
    } catch (const std::exception &e) {
        // Only exceptions derived from std::exception have a message to print. Anything else leads
        // to the same false result without a line.
        runtime::WriteStandardError(runtime::ExceptionMessage(e).toUtf8() + '\n');
    } catch (...) {
    }
    return false;
}

void TMain::EndWithoutAsking() {
    // A repeated request finds the flag set and does nothing more.
    if (ended_)
        return;
    StoreWithoutAsking();
    // Must be set before close(), which calls closeEvent at once. Without it, closeEvent would
    // store a second time and could refuse to close. It is set even when the store failed, because
    // the end is not up for discussion.
    ended_ = true;
    close();
}

// The flag is tested first, so an end already under way never reaches QueryEndSession. Ignoring
// the event keeps the window open.
void TMain::closeEvent(QCloseEvent *event) {
    if (ended_ || QueryEndSession())
        event->accept();
    else
        event->ignore();
}

// Receives the keys that the focused control has not used itself. A plain QWidget, unlike QDialog,
// does not press a default button on Enter, so that is done here for both the main key and the one
// on the keypad.
void TMain::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The default button; a focused push button has taken Enter itself.
        PassCreate->click();
        return;
    case Qt::Key_Escape:
        return; // no cancel button
    default:
        QWidget::keyPressEvent(event);
    }
}
