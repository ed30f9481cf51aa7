#pragma once

// The window-toolkit layer: the controls and dialogs that the program's
// windows are built of (spin field, list box, check list, labelled edit,
// speed button, message boxes, save dialog, exception display, application
// object, clipboard), on Qt Widgets, each behaving as the windows expect; it
// uses the run-time layer and knows nothing of the program's own units. This
// header names its types for units that only pass them around.

namespace toolkit {

class TApplication;
class TCheckListBox;
class TEdit;
class TGroupBox;
class TLabeledEdit;
class TLinkLabel;
class TListBox;
class TMessageBoxes;
class TRadioButton;
class TSaveDialog;
class TSpeedButton;
class TSpinEdit;

} // namespace toolkit
