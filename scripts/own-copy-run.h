// A copy of the running test program, run with other arguments (a test that must end its own
// program, say, or hang on purpose), its output read as it comes.
#pragma once

#include <windows.h>

#include <string>

struct OwnCopyRun
{
    bool started = false;
    DWORD startError = 0;
    DWORD exitCode = 0;
    std::string output;
    DWORD tookMs = 0;
};

// Runs this program with "--gtest_also_run_disabled_tests" and arguments, its standard output
// and error read into one text. A copy still running after missedBoundMs is ended, so that the
// test stays below the test framework's limit.
OwnCopyRun RunOwnCopy(const std::wstring &arguments, DWORD missedBoundMs);
