#pragma once

#include "toolkit/Controls.h"
#include "toolkit/LabeledEdit.h"
#include "toolkit/SpinEdit.h"
#include "window/MainForm.h"

#include <QtTest>

#include <utility>
#include <vector>

// The main window's fields of ASCII text, which take no input method, each
// named as in the window's design: the characters to leave out, the
// password shown and the four number fields.
inline std::vector<std::pair<const char *, QWidget *>> AsciiFields(const TMain &main) {
    return {{"ExclusionChar", main.ExclusionChar},
            {"SelectPass", main.SelectPass},
            {"Length1", main.Length1},
            {"OutputCount", main.OutputCount},
            {"Length2Start", main.Length2Start},
            {"Length2End", main.Length2End}};
}

// Gives one of them the focus in its active window; the length range's
// fields take it once the range is chosen, which this chooses first.
inline void FocusAsciiField(TMain &main, QWidget *field) {
    if ((field == main.Length2Start || field == main.Length2End) && !main.PassLength2->isChecked())
        QTest::mouseClick(main.PassLength2, Qt::LeftButton);
    main.activateWindow();
    field->setFocus();
}
