#pragma once

// The run-time layer: what the program takes from a run-time library (the
// random source, the INI file and its integer rule, safe file writing,
// wiping of secrets, protection of the process's memory), on QtCore alone;
// nothing in this folder knows of windows. This header names its types for
// units that only pass them around.

namespace runtime {

class Exception;
class EIniFileException;
class TRandomSource;
class TChaChaRandom;
class TIniFile;
class TDirectory;
struct TFilePath;

} // namespace runtime
