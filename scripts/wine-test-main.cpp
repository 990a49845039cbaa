// The main of every Windows test program: runs the GoogleTest (and GoogleMock) tests and, once
// they have run, proves it to the runner (test-run-proof.h says why).
#include "test-run-proof.h"

#include <gmock/gmock.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring TakeProofPath()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(TEST_RUN_PROOF_VARIABLE, path, MAX_PATH);
    // The proof is this program's alone: the programs it starts, copies of itself among them,
    // must not give it for it.
    SetEnvironmentVariableW(TEST_RUN_PROOF_VARIABLE, nullptr);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

void ProveFinishedRun(const std::wstring &path, int result)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    char line[64];
    const int length = std::snprintf(line, sizeof(line), "%lu %d\n", GetCurrentProcessId(), result);
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
}

} // namespace

int main(int argc, char **argv)
{
    const std::wstring proofPath = TakeProofPath();
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!proofPath.empty()) {
        ProveFinishedRun(proofPath, result);
    }
    return result;
}
