#pragma once

// How sortena-cli ends: what a script reads from its exit status.
enum TExitStatus {
    kDone = 0,
    kWriteFailed = 1, // a file or standard output could not be written
    kUsage = 2,       // the command line asks for something that cannot be
};
