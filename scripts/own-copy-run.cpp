/*
 * Runs a second copy of the current test program with extra arguments, gathering its standard
 * output and error through one pipe. RunOwnCopy starts the copy, then every 100 ms waits on it and
 * drains the pipe through ReadWhatWaits, ending the copy once it outlives the bound.
 */
#include "own-copy-run.h"

namespace {

void ReadWhatWaits(HANDLE readEnd, std::string &output)
{
    DWORD waiting = 0;
    // Reads only while PeekNamedPipe reports bytes waiting, so ReadFile never blocks on an empty
    // pipe whose writer still lives.
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
        char buffer[4096];
        DWORD read = 0;
        if (!ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) || read == 0)
            break;
        output.append(buffer, read);
    }
}

} // namespace

OwnCopyRun RunOwnCopy(const std::wstring &arguments, DWORD missedBoundMs)
{
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring command =
        std::wstring(L"\"") + program + L"\" --gtest_also_run_disabled_tests " + arguments;
    OwnCopyRun run;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        run.startError = GetLastError();
        return run;
    }
    // The read end stays with this process alone; the child gets only the write end, as both its
    // output and its error.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION child = {};
    const DWORD started = GetTickCount();
    run.started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &startup, &child) != FALSE;
    run.startError = run.started ? 0 : GetLastError();
    CloseHandle(writeEnd);
    if (!run.started) {
        CloseHandle(readEnd);
        return run;
    }
    for (;;) {
        const bool ended = WaitForSingleObject(child.hProcess, 100) == WAIT_OBJECT_0;
        // Draining after each wait, even once the copy has ended, keeps the pipe from filling and
        // catches the last output written before exit.
        ReadWhatWaits(readEnd, run.output);
        if (ended)
            break;
        if (GetTickCount() - started > missedBoundMs)
            TerminateProcess(child.hProcess, 1);
    }
    run.tookMs = GetTickCount() - started;
    CloseHandle(readEnd);
    GetExitCodeProcess(child.hProcess, &run.exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return run;
}
