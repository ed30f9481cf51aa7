#pragma once

// Whether what the clipboard holds now is marked as a secret for clipboard
// managers, as the system's own clipboard tells it: the hint KDE's and
// other managers read on X11 and Wayland; on Windows the formats that keep
// it from monitors, the clipboard history and the cloud clipboard.
bool ClipboardCarriesSecretMark();
