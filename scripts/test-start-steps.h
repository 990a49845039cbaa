// How far the start of a Windows test has come, told to the runner that watches it
// (wine-start-watch.py).
//
// A test that fails or hangs before its program has run a test says nothing of its own; the
// runner names a file in the environment variable below, and before each step of the start
// wine-own-desktop appends a line "<step> <what it waits for>" to it. The test program's main
// appends the last step, "tests", as its tests begin; from there on the test's own bounds and
// output take over. A start that hangs is reported with the last line; one that fails, with
// the step it failed in. wine-own-desktop writes a last line "ended <exit code>" as it returns
// however the run went: one that ended without it was ended from outside, or crashed.
#pragma once

#include <windows.h>

#include <cstdio>

#define TEST_START_STEPS_VARIABLE L"QUORVANE_TEST_START_STEPS"
#define TEST_START_TESTS_STEP "tests"
#define TEST_START_ENDED_STEP "ended"

// Appends one line to the file of the start's steps; nothing happens when the file cannot be
// written, as the start goes on without the runner's report.
inline void AppendStartStep(const wchar_t *path, const char *step, const char *text)
{
    if (path == nullptr || *path == L'\0')
        return;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    char line[512];
    const int length = std::snprintf(line, sizeof(line) - 1, "%s %s", step, text);
    const DWORD size = length < 0 ? 0 : length < int(sizeof(line)) - 1 ? length : sizeof(line) - 2;
    line[size] = '\n';
    DWORD written = 0;
    WriteFile(file, line, size + 1, &written, nullptr);
    CloseHandle(file);
}
