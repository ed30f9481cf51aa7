#include "toolkit/ListBox.h"

#include <QtTest>

#include <QAccessible>
#include <QClipboard>
#include <QStringListModel>
#include <QStyledItemDelegate>

using toolkit::TListBox;

namespace {

// Rows of the list's height, painted by the style as it comes, whole; the
// entry with the focus shows it as the list's own rows do (styles that show
// it only after a key, as Windows', would otherwise differ there).
class TPlainDelegate final : public QStyledItemDelegate {
public:
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 13};
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem item = option;
        if (item.state & QStyle::State_HasFocus)
            item.state |= QStyle::State_KeyboardFocusChange;
        QStyledItemDelegate::paint(painter, item, index);
    }
};

} // namespace

class TestListBox : public QObject {
    Q_OBJECT

    std::unique_ptr<TListBox> list_;
    QStringListModel model_;
    int clicks_ = 0;

    QString Selected() const {
        const int row = list_->SelectedRow();
        return row < 0 ? QString() : model_.stringList().at(row);
    }

private slots:
    void init() {
        model_.setStringList({"alpha", "Beta", "bravo", "charlie", "Bx", "delta", "echo", "foxtrot",
                              "golf", "hotel", "india", "juliet", "kilo", "lima", "mike", "nov"});
        list_ = std::make_unique<TListBox>(13, nullptr);
        list_->setModel(&model_);
        list_->resize(200, 100);
        clicks_ = 0;
        connect(list_.get(), &TListBox::Click, this, [this] { ++clicks_; });
        list_->show();
        QVERIFY(QTest::qWaitForWindowExposed(list_.get()));
        list_->setFocus();
    }
    void cleanup() { list_.reset(); }

    void clickOnAnEntry() {
        const QRect second = list_->visualRect(model_.index(1));
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(Selected(), QStringLiteral("Beta"));
        QCOMPARE(clicks_, 1);
    }

    void keysMoveTheSelection_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("down") << int(Qt::Key_Down) << "bravo";
        QTest::newRow("up") << int(Qt::Key_Up) << "alpha";
        QTest::newRow("end") << int(Qt::Key_End) << "nov";
        QTest::newRow("home") << int(Qt::Key_Home) << "alpha";
        QTest::newRow("page down") << int(Qt::Key_PageDown) << "";
    }
    void keysMoveTheSelection() {
        QFETCH(int, key);
        QFETCH(QString, expected);
        list_->setCurrentIndex(model_.index(1));
        clicks_ = 0;
        QTest::keyClick(list_.get(), Qt::Key(key));
        QCOMPARE(clicks_, 1);
        if (!expected.isEmpty())
            QCOMPARE(Selected(), expected);
        else
            QVERIFY(list_->SelectedRow() > 1);
        // The selection always follows the current entry.
        QCOMPARE(list_->SelectedRow(), list_->currentIndex().row());
    }

    // With nothing selected, Home selects the first entry even though it is
    // the current one already.
    void homeSelectsTheCurrentFirstEntry() {
        list_->setCurrentIndex(model_.index(0));
        list_->selectionModel()->clearSelection();
        clicks_ = 0;
        QTest::keyClick(list_.get(), Qt::Key_Home);
        QCOMPARE(Selected(), QStringLiteral("alpha"));
        QCOMPARE(clicks_, 1);
    }

    // Right after the list is filled there is no current entry: each key
    // still goes where it goes from an entry.
    void keysWithoutACurrentEntry_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row"); // -1: a page down from the top
        QTest::newRow("end") << int(Qt::Key_End) << 15;
        QTest::newRow("home") << int(Qt::Key_Home) << 0;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << -1;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 0;
    }
    void keysWithoutACurrentEntry() {
        QFETCH(int, key);
        QFETCH(int, row);
        model_.setStringList(model_.stringList()); // a new list: nothing current
        QVERIFY(!list_->currentIndex().isValid());
        QTest::keyClick(list_.get(), Qt::Key(key));
        QCOMPARE(clicks_, 1);
        if (row >= 0)
            QCOMPARE(list_->SelectedRow(), row);
        else
            QVERIFY(list_->SelectedRow() >= 5); // a page of 7 rows on
        QCOMPARE(list_->SelectedRow(), list_->currentIndex().row());
    }

    // Screen readers hear the entry with the focus: the selected one when
    // the list takes the focus (after the list itself), none while nothing
    // is selected, and an entry that a key selects where it stands (the
    // first Home on a list whose first entry has the focus unselected).
    void screenReadersHearTheFocusedEntry_data() {
        QTest::addColumn<int>("selected"); // -1: none
        QTest::addColumn<int>("key");      // 0: none
        QTest::addColumn<QList<int>>("heard");
        QTest::newRow("entering, an entry selected") << 3 << 0 << QList<int>{3};
        QTest::newRow("entering, none selected") << -1 << 0 << QList<int>{};
        QTest::newRow("Home selects the focused first entry")
            << -1 << int(Qt::Key_Home) << QList<int>{0};
        QTest::newRow("Down selects the focused first entry")
            << -1 << int(Qt::Key_Down) << QList<int>{0};
    }
    void screenReadersHearTheFocusedEntry() {
        QFETCH(int, selected);
        QFETCH(int, key);
        QFETCH(QList<int>, heard);
        static QList<int> focused;
        focused.clear();
        list_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list_.get()));
        list_->clearFocus();
        list_->setCurrentIndex(model_.index(selected < 0 ? 0 : selected));
        if (selected < 0)
            list_->selectionModel()->clearSelection();
        toolkit::SetAccessibleEventHookForTesting([](QAccessibleEvent *event) {
            if (event->type() == QAccessible::Focus)
                focused.append(event->child());
        });
        list_->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list_->hasFocus());
        if (key != 0)
            QTest::keyClick(list_.get(), Qt::Key(key));
        QTest::qWait(50); // what was queued is told
        toolkit::SetAccessibleEventHookForTesting(nullptr);
        QCOMPARE(focused, heard);
    }

    // The list has no copy of its own: Ctrl+C leaves the clipboard alone.
    void noCopyOfItsOwn() {
        list_->setCurrentIndex(model_.index(2));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(list_.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void programChangesAreSilent() {
        list_->setCurrentIndex(model_.index(3));
        model_.setStringList({"x", "y"});
        QCOMPARE(clicks_, 0);
        QCOMPARE(list_->SelectedRow(), -1);
    }

    // Long entries are laid out only as far as they can show, and look
    // exactly as if they were laid out whole, one of them selected.
    void longEntriesLookTheSame_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("narrow characters") << QString(300, u'|');
        QTest::newRow("wide characters") << QString(300, u'W');
        QTest::newRow("a password") << QStringLiteral(
            "kV9#q|il1.Ww'Zx@8;,:mM%&-_^~`{}[]()<>?/\\\"=+*!$iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"
            "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii");
        QTest::newRow("dots") << QString(600, u'.');
        QTest::newRow("not ASCII") << QString(120, u'あ') + QString(200, u'i');
    }
    void longEntriesLookTheSame() {
        QFETCH(QString, entry);
        QStringList entries;
        for (int i = 0; i < 12; ++i)
            entries << entry.mid(i) + entry.left(i); // rows that differ
        model_.setStringList(entries);
        list_->setCurrentIndex(model_.index(1));
        const QImage shown = list_->grab().toImage();
        QAbstractItemDelegate *own = list_->itemDelegate();
        TPlainDelegate plain;
        list_->setItemDelegate(&plain);
        const QImage whole = list_->grab().toImage();
        // Cut at the edge: an entry shortened with "…" looks otherwise.
        list_->setTextElideMode(Qt::ElideRight);
        const QImage shortened = list_->grab().toImage();
        list_->setTextElideMode(Qt::ElideNone);
        list_->setItemDelegate(own);
        QCOMPARE(shown, whole);
        QVERIFY(shown != shortened);
    }

    // The focus shows, also on an empty list, whether it came by keyboard
    // or not.
    void focusShowsOnAnEmptyList() {
        model_.setStringList({});
        QWidget other;
        other.show();
        list_->activateWindow();
        list_->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(list_->hasFocus());
        const QImage focused = list_->grab().toImage();
        list_->clearFocus();
        QTRY_VERIFY(!list_->hasFocus());
        QVERIFY(focused != list_->grab().toImage());
    }

    // Characters typed less than 500 ms apart form one prefix; the first
    // entry that begins with it is selected, ignoring case.
    void typeAhead() {
        QTest::keyClicks(list_.get(), "br");
        QCOMPARE(Selected(), QStringLiteral("bravo"));
        QCOMPARE(clicks_, 2); // "b" selected Beta, "br" bravo
        QTest::qWait(600);
        QTest::keyClicks(list_.get(), "B");
        QCOMPARE(Selected(), QStringLiteral("Beta"));
        QTest::keyClicks(list_.get(), "x");
        QCOMPARE(Selected(), QStringLiteral("Bx"));
        QTest::qWait(600);
        QTest::keyClicks(list_.get(), "zz");
        QCOMPARE(Selected(), QStringLiteral("Bx")); // no entry begins with it
    }
};

QTEST_MAIN(TestListBox)
#include "test_ListBox.moc"
