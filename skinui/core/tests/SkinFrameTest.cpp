/*
 * Tests the skinned frame window by building windows over the test skins and checking what they
 * do: the control tree, painted pixels, hit tests, maximising, minimising and closing, the window
 * region, keys, shadow settings and the life of an open package. TestFrame wraps CSkinFrame,
 * records its clicks, notifications and InitWindow calls, and points the process-wide skin source
 * at the chosen skin before Open creates the window. Failures that end the process run in a
 * separate probe process started by RunProbe, which finds that process's message box and answers
 * it. A global environment's thread answers any box shown in this process, so a skin that fails to
 * build does not block the run.
 */
#include "ContainerUI.h"
#include "FontEntry.h"
#include "ProgressUI.h"
#include "SkinFrame.h"
#include "SkinResourceSource.h"
#include "TabLayoutUI.h"
#include "TestFiles.h"
#include "TestWindow.h"
#include "ThreadDesktop.h"
#include "TreeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <thread>
#include <string>
#include <vector>

using namespace SkinUI;
using namespace SkinUI::Testing;

namespace {

// A stand-in with the class name of a control the framework does not have yet, so that the
// test skins build as they will with the real one.
class StandInControl : public CControlUI
{
public:
    explicit StandInControl(const wchar_t *className) : m_class(className) {}
    // Answers with the class name the skin asked for, so the built tree shows that name rather
    // than a class of the framework's own.
    const wchar_t *GetClass() const override { return m_class.GetData(); }

private:
    CWideString m_class;
};

// Only the names Option and Text get a control here; any other name gives nullptr.
CControlUI *CreateStandIn(const wchar_t *className)
{
    for (const wchar_t *leaf : {L"Option", L"Text"})
        if (wcscmp(className, leaf) == 0)
            return new StandInControl(className);
    return nullptr;
}

// Points the process's skin source at one of the tests' skins. The old package is closed
// before the package kind changes, as it is closed by its own kind.
void SelectSource(ResourceSourceKind kind)
{
    CWindowManagerUI::SetResourcePackageFile(L"", false);
    CWindowManagerUI::SetSevenZipPackage(kind == SourcePackageResource);
    // Folder and xml resource sources read loose files from the skin subfolder. The zip and 7z
    // package sources get the root itself, so SourceZipFile leaves FrameSkinRoot() as it is.
    const bool folder = kind == SourceDirectory || kind == SourceXmlResource;
    CWindowManagerUI::SetResourcePath((FrameSkinRoot() + (folder ? L"skin\\" : L"")).c_str());
}

struct ProcessSetUp
{
    // Process-wide setup that every window here needs before it is created: the module instance
    // for the manager and the shadow window class.
    ProcessSetUp()
    {
        CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
        registerShadowClass(GetModuleHandleW(nullptr));
    }
};

void SetUpProcess()
{
    // A function-local static is built once, on the first call, and C++11 makes that first call
    // thread-safe. Every TestFrame and PlainSkinWindow calls this, so the tests can run in any
    // order.
    static ProcessSetUp once;
}

// A frame over one of the tests' skins that records its clicks and the calls of InitWindow.
class TestFrame : public CSkinFrame
{
public:
    // With selectSource false the process's current source is left as it is. The package test
    // relies on this so that a second frame uses the package the first one opened instead of
    // closing it.
    explicit TestFrame(ResourceSourceKind kind, const wchar_t *skinFile = L"frame.xml",
                       int resourceId = 132, bool selectSource = true)
        : CSkinFrame(SkinFrameSetup{kind, resourceId, L"", skinFile, L"SkinFrameTestWindow"})
    {
        SetUpProcess();
        if (selectSource)
            SelectSource(kind);
    }
    ~TestFrame() override
    {
        // Some tests close the window themselves (SC_CLOSE, closebtn, Escape); IsWindow keeps the
        // destructor from destroying it a second time.
        if (IsWindow(m_hWnd))
            DestroyWindow(m_hWnd);
    }

    HWND Open(DWORD style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
    {
        // The tests expect the skin's own size, such as 360 by 240 for frame.xml, and not this 100
        // by 100.
        return Create(nullptr, L"frame", style, 0, 50, 50, 100, 100);
    }
    // Shown in its present state, maximised or not, without taking the focus.
    void Show() { ::ShowWindow(m_hWnd, SW_SHOWNA); }
    Pixels Paint()
    {
        Show();
        // Invalidating without erasing and then calling UpdateWindow sends WM_PAINT at once. The
        // bitmap read next therefore follows this paint, not an older one.
        InvalidateRect(m_hWnd, nullptr, FALSE);
        UpdateWindow(m_hWnd);
        return ReadBitmap(m_manager.GetOffscreenBitmap());
    }
    LRESULT HitTest(int x, int y)
    {
        // WM_NCHITTEST takes screen coordinates, so the client point is converted first. The
        // message is sent rather than posted, so the frame's answer comes back as the result.
        POINT point = {x, y};
        ClientToScreen(m_hWnd, &point);
        return SendMessage(WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    }
    CControlUI *Find(const wchar_t *name) { return m_manager.FindControlByName(name); }
    // A click posted as the mouse would post it, through the message loop; false when no
    // click reached OnClick.
    bool ClickAt(int x, int y)
    {
        // The count is taken before posting, so only a click that arrives after these two messages
        // ends the wait.
        const size_t before = clicks.size();
        PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        return TestWindow::PumpUntil([&] { return clicks.size() > before; });
    }
    bool ClickOn(CControlUI *control)
    {
        const RECT &rect = control->GetPos();
        // Aims at the control's centre: a rect from 130 to 145 gives x 137.
        return ClickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }

    const wchar_t *GetPackageFileName() const override { return L"frame.zip"; }
    CControlUI *CreateControl(const wchar_t *className) override
    {
        return CreateStandIn(className);
    }
    void InitWindow() override
    {
        // Counted before the base call, so a test can check that one Open runs InitWindow exactly
        // once.
        ++initCount;
        CSkinFrame::InitWindow();
    }
    bool OnClick(NotifyMessage &message) override
    {
        // A message without a sender is recorded as an empty name, so there is still one entry per
        // click.
        clicks.push_back(message.sender ? message.sender->GetName().GetData() : L"");
        return CSkinFrame::OnClick(message);
    }
    void Notify(NotifyMessage &message) override
    {
        notifications.push_back(message.type.GetData());
        CSkinFrame::Notify(message);
    }

    int initCount = 0;
    std::vector<std::wstring> clicks;
    std::vector<std::wstring> notifications;
};

// The plain window base, whose default keys are its own.
class PlainSkinWindow : public WindowImplBase
{
public:
    // Always reads hittest.xml from the folder source.
    PlainSkinWindow()
    {
        SetUpProcess();
        SelectSource(SourceDirectory);
    }
    ~PlainSkinWindow() override
    {
        if (IsWindow(m_hWnd))
            DestroyWindow(m_hWnd);
    }
    const wchar_t *GetWindowClassName() const override { return L"PlainSkinTestWindow"; }
    // An empty folder makes the file sit directly under the resource path, which SelectSource set
    // to the skin folder.
    const wchar_t *GetSkinFolder() override { return L""; }
    const wchar_t *GetSkinFile() override { return L"hittest.xml"; }
    CControlUI *CreateControl(const wchar_t *className) override
    {
        return CreateStandIn(className);
    }
};

RECT WindowRect(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

// What became of a skinned window opened in a process of its own.
struct ProbeOutcome
{
    // Stays STILL_ACTIVE, with no box seen, when the probe could not be started at all.
    DWORD exitCode = STILL_ACTIVE;
    bool messageShown = false;
    std::wstring caption;
    std::vector<std::wstring> texts; // of the message box's controls
};

// Read as stored, never asked of the window: a window of a loaded process answers late.
std::wstring TextOf(HWND window)
{
    wchar_t text[256] = {};
    // 256 wide characters is room enough for the caption and texts compared here; longer texts are
    // cut off.
    InternalGetWindowText(window, text, 256);
    return text;
}

HWND FindMessageBoxOf(DWORD processId)
{
    struct Search
    {
        DWORD processId;
        HWND found;
    } search = {processId, nullptr};
    // EnumWindows visits the top-level windows on the calling thread's desktop. The first one of
    // the process whose class is the dialog class #32770 is taken, and returning FALSE stops the
    // enumeration there.
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *search = reinterpret_cast<Search *>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // Sixteen characters hold "#32770"; a longer class name is cut off and cannot match
            // it.
            wchar_t className[16] = {};
            GetClassNameW(window, className, 16);
            if (owner != search->processId || wcscmp(className, L"#32770") != 0)
                return TRUE;
            search->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Runs the probe, answers a message box it shows with OK and waits for its end (a Wine
// program started on a busy machine takes seconds; the bound is a safety net only).
ProbeOutcome RunProbe(ResourceSourceKind kind, const wchar_t *skinFile, int resourceId)
{
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring probe(module);
    // The probe program sits beside this test program: everything after the last slash or
    // backslash is replaced with its name.
    probe.replace(probe.find_last_of(L"\\/") + 1, std::wstring::npos, L"skin_window_probe.exe");
    // Arguments: the source kind as its number, the skin file, the resource id, and the quoted
    // skin folder under FrameSkinRoot().
    std::wstring command = L"\"" + probe + L"\" " + std::to_wstring(kind) + L" " + skinFile + L" " +
                           std::to_wstring(resourceId) + L" \"" + FrameSkinRoot() + L"skin\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ProbeOutcome outcome;
    // If the probe cannot start, the outcome comes back untouched, and the expectations on it fail
    // rather than wait.
    if (!CreateProcessW(probe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return outcome;
    const DWORD start = GetTickCount();
    // Polls every 50 ms until the probe ends or kWaitMs passes. The unsigned subtraction keeps
    // working when GetTickCount wraps around.
    while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT &&
           GetTickCount() - start < TestWindow::kWaitMs) {
        // A box has its caption and texts once it is set up, just before it shows: a search
        // on a busy machine may find it in between.
        HWND box = FindMessageBoxOf(process.dwProcessId);
        // Only the first visible box is read and answered; later passes skip it, so OK is not
        // posted to it twice.
        if (!box || !IsWindowVisible(box) || outcome.messageShown)
            continue;
        outcome.messageShown = true;
        outcome.caption = TextOf(box);
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            outcome.texts.push_back(TextOf(child));
        // IDOK closes the box as pressing OK would, letting the probe go on to end.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    // A probe still running after the bound is killed with 99, an exit code no case expects.
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &outcome.exitCode);
    // Both handles from CreateProcessW are closed, whatever the outcome.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return outcome;
}

// Compares whole texts: a control holding more than the wanted text does not count.
bool Holds(const std::vector<std::wstring> &texts, const wchar_t *wanted)
{
    for (const std::wstring &text : texts)
        if (text == wanted)
            return true;
    return false;
}

// A skin that cannot be built shows a message box and ends the process with 1. Nobody would
// answer it in these tests: this watchdog does, so that such a failure ends at once.
class MessageBoxWatchdog : public testing::Environment
{
public:
    void SetUp() override
    {
        // The test thread's id is taken here, on the thread that calls SetUp, before the watchdog
        // thread starts.
        m_thread = std::thread([this, testThread = GetCurrentThreadId()] {
            // EnumWindows sees only the calling thread's desktop, so the watchdog joins the test
            // thread's desktop to find boxes shown there.
            if (!Testing::JoinDesktopOf(testThread))
                fprintf(stderr, "the watchdog cannot stand on the test's desktop (error %lu)\n",
                        GetLastError());
            // Checks every 100 ms until TearDown sets the atomic flag.
            while (!m_stop) {
                if (HWND box = FindMessageBoxOf(GetCurrentProcessId())) {
                    fprintf(stderr, "a skin could not be built; its message box is answered\n");
                    PostMessageW(box, WM_COMMAND, IDOK, 0);
                }
                Sleep(100);
            }
        });
    }
    void TearDown() override
    {
        // The thread is stopped and joined before the environment goes away, so it never runs on
        // after its object is gone.
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Registered during static initialisation, before any test runs; gtest takes ownership of the
// environment.
testing::Environment *const watchdog = testing::AddGlobalTestEnvironment(new MessageBoxWatchdog);

} // namespace

// Opens the frame skin from each of the four sources, the xml resource one named "201", and
// expects the same tree, size, font, language string and colours from every one.
TEST(SkinFrame, TheSameSkinFromEverySourceGivesTheSameWindow)
{
    struct Source
    {
        const char *label;
        ResourceSourceKind kind;
        const wchar_t *skinFile;
    };
    const Source sources[] = {{"folder", SourceDirectory, L"frame.xml"},
                              {"zip file", SourceZipFile, L"frame.xml"},
                              {"xml resource", SourceXmlResource, L"201"},
                              {"7z resource", SourcePackageResource, L"frame.xml"}};
    std::wstring firstTree;
    for (const Source &source : sources) {
        SCOPED_TRACE(source.label);
        TestFrame frame(source.kind, source.skinFile);
        ASSERT_NE(nullptr, frame.Open());
        EXPECT_EQ(1, frame.initCount);
        CWindowManagerUI &manager = frame.GetManager();
        const std::wstring tree = TreeText(manager.GetRoot());
        EXPECT_NE(std::wstring::npos, tree.find(L"Progress:progress")) << tree.c_str();
        // Only the first pass finds firstTree empty, so every later source is compared with the
        // folder's tree.
        if (firstTree.empty())
            firstTree = tree;
        EXPECT_EQ(firstTree, tree);

        const RECT rect = WindowRect(frame);
        EXPECT_EQ(360, rect.right - rect.left) << "the skin's window size";
        EXPECT_EQ(240, rect.bottom - rect.top);
        EXPECT_EQ(16, manager.GetFontInfo(1)->size);
        EXPECT_STREQ(L"Frame", CWindowManagerUI::GetLanguageString(1));
        Pixels pixels = frame.Paint();
        ASSERT_EQ(360, pixels.width);
        EXPECT_EQ(0x3A5BA0u, pixels.RgbAt(180, 4)) << "pictures from the same source";
        EXPECT_EQ(0xF4F6FAu, pixels.RgbAt(180, 200));
    }
}

TEST(SkinFrame, AWindowFromThePackageResourceClicksSwitchesPagesAndFillsItsProgressBar)
{
    TestFrame frame(SourcePackageResource);
    ASSERT_NE(nullptr, frame.Open());
    frame.Paint();
    auto *title = frame.Find(L"title");
    auto *minButton = frame.Find(L"minbtn");
    auto *next = frame.Find(L"nextbtn");
    auto *pages = static_cast<CTabLayoutUI *>(frame.Find(L"pages"));
    auto *progress = static_cast<CProgressUI *>(frame.Find(L"progress"));
    ASSERT_TRUE(title && minButton && next && pages && progress);

    const RECT &label = title->GetPos();
    // The title label is a caption area, while the window's corners are size areas: 357,237 lies
    // in the bottom-right corner of a 360 by 240 window.
    EXPECT_EQ(HTCAPTION, frame.HitTest(label.left + 2, label.top + 20)) << "the title label drags";
    const RECT &button = minButton->GetPos();
    EXPECT_EQ(HTCLIENT, frame.HitTest(button.left + 2, button.top + 2));
    EXPECT_EQ(HTTOPLEFT, frame.HitTest(2, 2));
    EXPECT_EQ(HTBOTTOMRIGHT, frame.HitTest(357, 237));

    ASSERT_TRUE(frame.ClickOn(next));
    EXPECT_EQ(L"nextbtn", frame.clicks.back());
    EXPECT_TRUE(pages->SelectItem(1));
    EXPECT_NE(frame.notifications.end(),
              std::find(frame.notifications.begin(), frame.notifications.end(), L"tabselect"));
    EXPECT_FALSE(next->IsVisible()) << "the first page went";

    progress->SetValue(37);
    Pixels pixels = frame.Paint();
    const RECT bar = progress->GetPos();
    // Where the fill ends at value 37: a bar from 20 to 320 gives 20 + 300 * 37 / 100 = 131. The
    // checks sit a pixel either side of that point, so rounding at the edge does not matter.
    const int fillEnd = bar.left + (bar.right - bar.left) * 37 / 100;
    const int middle = (bar.top + bar.bottom) / 2;
    EXPECT_EQ(0x20A060u, pixels.RgbAt(bar.left + 1, middle)) << "the fill picture";
    EXPECT_EQ(0x20A060u, pixels.RgbAt(fillEnd - 1, middle));
    EXPECT_EQ(0xD8DCE4u, pixels.RgbAt(fillEnd + 1, middle)) << "the track picture";
    EXPECT_EQ(0xD8DCE4u, pixels.RgbAt(bar.right - 1, middle));
}

TEST(SkinFrame, TheCaptionBandDragsExceptOverButtonsOptionsAndTexts)
{
    TestFrame frame(SourceDirectory, L"hittest.xml");
    ASSERT_NE(nullptr, frame.Open());
    frame.Paint();
    struct Case
    {
        int x, y;
        LRESULT expected;
    };
    // Shows the frame's bands: y 3 is the top size edge and y 4 is caption, x 196 is client and x
    // 197 the right edge, and the caption band ends after y 29. Points over the band's controls
    // answer HTCLIENT.
    const Case restored[] = {
        {1, 1, HTTOPLEFT},         {100, 3, HTTOP},      {198, 1, HTTOPRIGHT},
        {1, 75, HTLEFT},           {197, 75, HTRIGHT},   {196, 75, HTCLIENT},
        {1, 148, HTBOTTOMLEFT},    {100, 147, HTBOTTOM}, {100, 146, HTCLIENT},
        {198, 148, HTBOTTOMRIGHT}, {100, 4, HTCAPTION},  {20, 15, HTCAPTION},
        {50, 15, HTCLIENT},        {80, 15, HTCLIENT},   {110, 15, HTCLIENT},
        {5, 15, HTCLIENT},         {189, 15, HTCAPTION}, {190, 15, HTCLIENT},
        {20, 29, HTCAPTION},       {20, 30, HTCLIENT},   {20, 80, HTCLIENT},
    };
    for (const Case &c : restored)
        EXPECT_EQ(c.expected, frame.HitTest(c.x, c.y)) << "at " << c.x << "," << c.y;

    ::ShowWindow(frame, SW_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(frame));
    frame.Paint();
    // Once maximised the edges no longer size the window: 20,1 drags and 1,1 is client.
    EXPECT_EQ(HTCAPTION, frame.HitTest(20, 1)) << "a maximised window has no size box";
    EXPECT_EQ(HTCLIENT, frame.HitTest(1, 1));
}

TEST(SkinFrame, MaximisingFillsTheWorkAreaAndTheSkinSetsTheMinimum)
{
    TestFrame frame(SourceDirectory, L"hittest.xml");
    ASSERT_NE(nullptr, frame.Open());
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT &work = monitor.rcWork;

    MINMAXINFO info = {};
    frame.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // ptMaxPosition is measured from the monitor's corner, so a taskbar 40 pixels wide on the left
    // gives 40.
    EXPECT_EQ(work.left - monitor.rcMonitor.left, info.ptMaxPosition.x);
    EXPECT_EQ(work.right - work.left, info.ptMaxTrackSize.x);
    EXPECT_EQ(work.bottom - work.top, info.ptMaxTrackSize.y);
    // The minimum of 120 by 90 comes from hittest.xml.
    EXPECT_EQ(120, info.ptMinTrackSize.x);
    EXPECT_EQ(90, info.ptMinTrackSize.y);

    frame.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(frame));
    RECT maximised = WindowRect(frame);
    EXPECT_EQ(work.left, maximised.left);
    EXPECT_EQ(work.top, maximised.top);
    EXPECT_EQ(work.right, maximised.right);
    EXPECT_EQ(work.bottom, maximised.bottom);
    RECT client;
    GetClientRect(frame, &client);
    EXPECT_EQ(work.right - work.left, client.right) << "no frame around the client area";
}

TEST(SkinFrame, SystemCommandsSwapTheMaximiseButtonsAndCloseThroughClose)
{
    TestFrame frame(SourceDirectory, L"hittest.xml");
    ASSERT_NE(nullptr, frame.Open());
    CControlUI *maxButton = frame.Find(L"maxbtn");
    CControlUI *restoreButton = frame.Find(L"restorebtn");
    ASSERT_TRUE(maxButton && restoreButton);

    frame.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    EXPECT_FALSE(maxButton->IsVisible());
    EXPECT_TRUE(restoreButton->IsVisible());
    frame.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    EXPECT_TRUE(maxButton->IsVisible());
    EXPECT_FALSE(restoreButton->IsVisible());

    // The handle is kept before closing, since it is all that is left to ask about once the window
    // is destroyed.
    HWND window = frame;
    frame.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_FALSE(IsWindow(window));
}

TEST(SkinFrame, TheWindowsOwnButtonsActByTheirNamesWhenClicked)
{
    TestFrame frame(SourceDirectory, L"hittest.xml");
    HWND window = frame.Open();
    ASSERT_NE(nullptr, window);
    frame.Paint();
    // The clicks hit maxbtn at 152,15, restorebtn at that same spot, bandbutton at 50, minbtn at
    // 137 and closebtn at 167. Painting between them brings the window up to date after each
    // change of state.
    ASSERT_TRUE(frame.ClickAt(152, 15));
    EXPECT_TRUE(IsZoomed(window)) << "maxbtn";
    frame.Paint();
    ASSERT_TRUE(frame.ClickAt(152, 15));
    EXPECT_FALSE(IsZoomed(window)) << "restorebtn, in maxbtn's place";
    ASSERT_TRUE(frame.ClickAt(50, 15));
    EXPECT_TRUE(IsWindow(window)) << "a button without a window role does nothing";
    ASSERT_TRUE(frame.ClickAt(137, 15));
    EXPECT_TRUE(IsIconic(window)) << "minbtn";
    ::ShowWindow(window, SW_RESTORE);
    frame.Paint();
    ASSERT_TRUE(frame.ClickAt(167, 15));
    EXPECT_TRUE(TestWindow::PumpUntil([&] { return !IsWindow(window); })) << "closebtn";
    EXPECT_EQ((std::vector<std::wstring>{L"maxbtn", L"restorebtn", L"bandbutton", L"minbtn",
                                         L"closebtn"}),
              frame.clicks);
}

TEST(SkinFrame, RoundCornersCutTheRegionAgainAtEverySize)
{
    TestFrame frame(SourceDirectory, L"hittest.xml");
    ASSERT_NE(nullptr, frame.Open());
    // One region is made once and reused: GetWindowRgn copies the window's present region into it
    // for each size.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (SIZE size : {SIZE{200, 150}, SIZE{260, 170}}) {
        SetWindowPos(frame, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        ASSERT_NE(ERROR, GetWindowRgn(frame, region));
        RECT box;
        GetRgnBox(region, &box);
        EXPECT_EQ(size.cx, box.right) << "the region reaches the window's edge";
        EXPECT_EQ(size.cy, box.bottom);
        EXPECT_FALSE(PtInRegion(region, 0, 0)) << "corners are cut";
        EXPECT_FALSE(PtInRegion(region, size.cx - 1, size.cy - 1));
        EXPECT_TRUE(PtInRegion(region, 4, size.cy / 2));
        EXPECT_TRUE(PtInRegion(region, size.cx - 1, size.cy / 2));
    }
    DeleteObject(region);
}

TEST(SkinFrame, EscapeClosesAPlainSkinnedWindowButNotAFrame)
{
    PlainSkinWindow plain;
    ASSERT_NE(nullptr, plain.Create(nullptr, L"plain", WS_POPUP, 0, 0, 0, 100, 100));
    HWND plainWindow = plain;
    PostMessageW(plainWindow, WM_KEYDOWN, VK_RETURN, 1);
    // A predicate that is never true makes PumpUntil simply handle messages for 50 ms.
    TestWindow::PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(IsWindow(plainWindow)) << "Return does nothing by default";
    PostMessageW(plainWindow, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(TestWindow::PumpUntil([&] { return !IsWindow(plainWindow); }));

    TestFrame frame(SourceDirectory, L"hittest.xml");
    HWND frameWindow = frame.Open();
    ASSERT_NE(nullptr, frameWindow);
    PostMessageW(frameWindow, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageW(frameWindow, WM_KEYDOWN, VK_RETURN, 1);
    // 200 ms gives both keys time to be handled before the window is checked.
    TestWindow::PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(IsWindow(frameWindow));
}

TEST(SkinFrame, TheSkinConfiguresTheShadowWhenShowShadowIsTrueInAnyCase)
{
    TestFrame frame(SourceDirectory, L"frame.xml");
    ASSERT_NE(nullptr, frame.Open());
    EXPECT_EQ(&frame.GetShadow(), CShadowWindow::shadowOf(frame)) << "showshadow=\"TRUE\"";
    const ShadowParameters &parameters = frame.GetShadow().parameters();
    EXPECT_EQ(6, parameters.size);
    EXPECT_EQ(8, parameters.sharpness);
    EXPECT_EQ(160, parameters.darkness);
    EXPECT_EQ(0, parameters.xOffset);
    EXPECT_EQ(RGB(0x20, 0x40, 0xC0), parameters.color);
    EXPECT_EQ(0, GetWindowLongPtrW(frame, GWL_STYLE) & (WS_CAPTION | WS_MAXIMIZEBOX));

    TestFrame refused(SourceDirectory, L"shadow.xml");
    ASSERT_NE(nullptr, refused.Open());
    const ShadowParameters &kept = refused.GetShadow().parameters();
    // shadow.xml gives out-of-range values, and each of these keeps the value given here instead.
    EXPECT_EQ(0, kept.size) << "30 is out of range";
    EXPECT_EQ(150, kept.darkness) << "300 is out of range";
    EXPECT_EQ(10, kept.sharpness);
    EXPECT_EQ(1, kept.yOffset);
    EXPECT_EQ(RGB(0x00, 0x3B, 0x76), kept.color) << "#26003B76 is a dark blue";
    refused.Paint();
    HWND shadow = refused.GetShadow().shadowHandle();
    ASSERT_TRUE(TestWindow::PumpUntil([&] { return IsWindowVisible(shadow) != FALSE; }));
    const RECT window = WindowRect(refused);
    const RECT around = WindowRect(shadow);
    // The shadow window reaches 8 pixels out on the left, 6 at the top and 10 at the bottom.
    EXPECT_EQ(window.left - 8, around.left) << "the picture's corners widen the shadow";
    EXPECT_EQ(window.top - 6, around.top);
    EXPECT_EQ(window.bottom + 10, around.bottom);

    TestFrame none(SourceDirectory, L"noshadow.xml");
    ASSERT_NE(nullptr, none.Open());
    EXPECT_EQ(nullptr, CShadowWindow::shadowOf(none));
}

TEST(SkinFrame, APackageResourceIsCopiedOnceAndFreedWhenThePackageCloses)
{
    SkinResourceSource &source = SkinResourceSource::Process();
    TestFrame first(SourcePackageResource);
    ASSERT_NE(nullptr, first.Open());
    const uint8_t *copy = source.packageCopy.get();
    void *package = source.packageHandle;
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(nullptr, package);

    // selectSource false leaves the first frame's package open, so the second frame is built from
    // the same copy and handle.
    TestFrame second(SourcePackageResource, L"frame.xml", 132, false);
    ASSERT_NE(nullptr, second.Open());
    EXPECT_EQ(copy, source.packageCopy.get()) << "the open package is used again";
    EXPECT_EQ(package, source.packageHandle);

    // Closing the package releases the copy that both frames used.
    CWindowManagerUI::CloseResourcePackage();
    EXPECT_EQ(nullptr, source.packageCopy.get());
}

TEST(SkinFrame, ADamagedPictureAndAnUnknownClassBuildWhatTheyCan)
{
    TestFrame frame(SourceDirectory, L"damaged.xml");
    ASSERT_NE(nullptr, frame.Open());
    // The unknown class becomes a plain Control, and the control after it is still built.
    EXPECT_EQ(L"Container:root[Control:broken,Control:after]",
              TreeText(frame.GetManager().GetRoot()));
    Pixels pixels = frame.Paint();
    ASSERT_EQ(200, pixels.width);
    EXPECT_EQ(nullptr, frame.GetManager().GetImage(L"res\\damaged.png"));
    EXPECT_EQ(0x20A060u, pixels.RgbAt(150, 60)) << "the picture after it is drawn";
}

TEST(SkinFrame, ASkinThatCannotBeBuiltIsReportedAndEndsTheProcess)
{
    struct Case
    {
        const char *label;
        ResourceSourceKind kind;
        const wchar_t *skinFile;
        int resourceId;
    };
    // Each case ends the process, so each runs in a probe of its own. Every case expects a box
    // captioned SkinUI that holds the expected text, and exit code 1.
    const Case failing[] = {
        {"no package resource", SourcePackageResource, L"frame.xml", 999},
        {"an empty package resource", SourcePackageResource, L"frame.xml", 133},
        {"a package resource that is no package", SourcePackageResource, L"frame.xml", 134},
        {"a skin file that is not there", SourceDirectory, L"nosuchskin.xml", 0},
    };
    for (const Case &c : failing) {
        SCOPED_TRACE(c.label);
        ProbeOutcome outcome = RunProbe(c.kind, c.skinFile, c.resourceId);
        EXPECT_TRUE(outcome.messageShown);
        EXPECT_EQ(L"SkinUI", outcome.caption);
        EXPECT_TRUE(Holds(outcome.texts, L"加载资源文件失败"));
        EXPECT_EQ(1u, outcome.exitCode);
    }

    // A skin with a damaged picture still builds, so the probe shows no box and ends with 0.
    ProbeOutcome built = RunProbe(SourceDirectory, L"damaged.xml", 0);
    EXPECT_FALSE(built.messageShown);
    EXPECT_EQ(0u, built.exitCode);
}
