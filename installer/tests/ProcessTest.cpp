#include "TestSupport.h"
#include "utils/Exception.h"
#include "utils/Process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

constexpr DWORD kStartFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;

// Under a heavy load Wine now and then fails to start a program with an internal error
// (1359) and starts it at once when asked again. Only that error is tried again: any other
// failure to start is the process class's own and shows.
std::unique_ptr<Utils::Process> StartStandIn(const std::wstring &program)
{
    constexpr int kStarts = 3;
    for (int start = 1;; ++start) {
        try {
            return std::make_unique<Utils::Process>(L"\"" + program + L"\" /S", kStartFlags,
                                                    SW_HIDE);
        } catch (const Utils::Exception &refused) {
            const DWORD error = refused.SystemError();
            if (error != ERROR_INTERNAL_ERROR || start == kStarts)
                throw;
            std::printf("the stand-in did not start (error %lu), starting it again\n", error);
            Sleep(1000);
        }
    }
}

std::string ReadAllOutput(Utils::Process &process)
{
    std::string output;
    char buffer[64];
    DWORD bytesRead = 0;
    while (process.ReadOutput(buffer, sizeof(buffer), bytesRead)) {
        output.append(buffer, bytesRead);
    }
    return output;
}

TEST(Process, ReadsTheChildsOutputUntilItEndsAndSeesTheExit)
{
    TestSupport::ScratchFolder folder;
    const std::wstring program = TestSupport::InstallStandIn(
        folder.Path(), "out Progress=0.5\\n\nerr 100\nout A\\x00B\nexit 3\n");
    auto process = StartStandIn(program);

    EXPECT_EQ(ReadAllOutput(*process), std::string("Progress=0.5\nA\0B", 16));
    process->Wait();
    EXPECT_TRUE(process->HasExited());
    DWORD exitCode = 0;
    GetExitCodeProcess(process->ProcessHandle(), &exitCode);
    EXPECT_EQ(exitCode, 3u);
    process->Close();
    process->Close();
    EXPECT_EQ(process->ProcessHandle(), nullptr);
}

TEST(Process, AChildThatExitsWith259CountsAsRunning)
{
    TestSupport::ScratchFolder folder;
    auto process = StartStandIn(TestSupport::InstallStandIn(folder.Path(), "exit 259\n"));
    ASSERT_TRUE(process->WaitForExit(TestSupport::kProgramWaitMs));
    EXPECT_FALSE(process->HasExited());
}

TEST(Process, AChildThatClosesItsOutputFailsEveryReadWhileItRuns)
{
    TestSupport::ScratchFolder folder;
    const std::wstring program =
        TestSupport::InstallStandIn(folder.Path(), "closeout\nsleep 600000\n");
    auto process = StartStandIn(program);
    char buffer[16];
    DWORD bytesRead = 1;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(process->ReadOutput(buffer, sizeof(buffer), bytesRead));
        EXPECT_EQ(bytesRead, 0u);
    }
    DWORD available = 0;
    EXPECT_FALSE(process->PeekOutput(available));
    EXPECT_FALSE(process->HasExited());
    TestSupport::EndProcess(process->ProcessId(), program);
}

// The tests end by its id a process a stand-in started. Wine gives the id of one that has ended
// to a new process, and the Windows tests share its server: an id is ended only while it runs
// the program the test started, however that program's path is spelt.
TEST(Process, TheTestsEndAnIdOnlyWhileItRunsTheirProgram)
{
    TestSupport::ScratchFolder folder;
    const std::wstring program = TestSupport::InstallStandIn(folder.Path(), "hang\n");
    const std::wstring another =
        TestSupport::InstallStandIn(folder.Path(), "hang\n", L"another.exe");
    std::wstring otherCase = program;
    CharUpperBuffW(&otherCase[0], static_cast<DWORD>(otherCase.size()));
    auto process = StartStandIn(program);
    const struct
    {
        const char *what;
        std::wstring path;
        bool ends;
    } cases[] = {
        {"another program", another, false},
        {"the program in other case", otherCase, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::EndProcess(process->ProcessId(), c.path);
        const DWORD kStillRunningMs = 0;
        EXPECT_EQ(WaitForSingleObject(process->ProcessHandle(), kStillRunningMs),
                  c.ends ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
    }
    TerminateProcess(process->ProcessHandle(), 1);
}

// The exception's message is empty; the system's error, where the system refused, says why.
TEST(Process, FailsToStartWithAnEmptyException)
{
    TestSupport::ScratchFolder folder;
    const std::wstring program = TestSupport::InstallStandIn(folder.Path(), "");
    const std::wstring tooLong = L"\"" + program + L"\" " + std::wstring(1024, L'x');
    const std::wstring notAProgram = folder.File(L"not-a-program.exe");
    ASSERT_TRUE(TestSupport::WriteBytes(notAProgram, "not a program"));
    const struct
    {
        std::wstring commandLine;
        DWORD systemError;
    } cases[] = {
        {L"\"" + folder.File(L"missing.exe") + L"\"", ERROR_FILE_NOT_FOUND},
        {L"\"" + notAProgram + L"\"", ERROR_BAD_EXE_FORMAT},
        {tooLong.substr(0, 1024), 0},
    };
    for (const auto &c : cases) {
        try {
            Utils::Process process(c.commandLine, kStartFlags, SW_HIDE);
            ADD_FAILURE() << "started a command line of " << c.commandLine.size() << " characters";
        } catch (const Utils::Exception &error) {
            EXPECT_STREQ(error.what(), "");
            EXPECT_EQ(error.SystemError(), c.systemError) << c.commandLine.size() << " characters";
        }
    }
    // 1023 characters still fit.
    Utils::Process fits(tooLong.substr(0, 1023), kStartFlags, SW_HIDE);
    EXPECT_TRUE(fits.WaitForExit(TestSupport::kProgramWaitMs));
}

TEST(Exception, KeepsItsMessageInTheAnsiCodePageAndCopies)
{
    const Utils::Exception original(L"pipe failed", ERROR_BROKEN_PIPE);
    const Utils::Exception copy = original;
    EXPECT_STREQ(copy.what(), "pipe failed");
    EXPECT_EQ(copy.SystemError(), static_cast<unsigned long>(ERROR_BROKEN_PIPE));
    EXPECT_STREQ(Utils::Exception().what(), "");
    EXPECT_EQ(Utils::Exception().SystemError(), 0u);
}

} // namespace
