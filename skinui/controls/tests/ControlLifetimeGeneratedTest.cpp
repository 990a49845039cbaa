// Generated lifetime sequences: from a seed, windows of a small skin run random steps of the
// public API of the window and of every control that calls out or records a control (adding,
// removing, moving, renaming, deleting controls by Delete and by the delete operator, new
// roots, focus, timers, registrations given controls of other windows and handed-back ones,
// selections, scrolling, typing into native child windows, closing windows, windows whose
// final message deletes their object), directly and from inside every kind of handler, each
// step followed by input and by checks of what must hold of every live tree. Freed memory is
// kept aside while a sequence runs, so a control reached after it is gone faults at once.
//
// Each sequence prints its seed before it starts. A crash prints the seed, the steps that led
// to it and the faulting frames (module+offset: `addr2line -f -C -e <exe> <0x140000000+offset>`).
// A sequence that runs longer than its bound (a minute) ends the program with its seed and its
// steps, well before ctest's own limit.
//
// Seeds to run (default: the fixed range CI runs):
//   --seeds=FIRST:COUNT        on the command line, or SKINUI_LIFETIME_SEEDS=FIRST:COUNT
// Step kinds to leave out (comma-separated names of the step table, e.g. DeleteHeld), and
// to look past the faults they find: "Refusals" adds only what containers take (AddAt in
// range, tree views given nodes only, covers that no one holds), "HeldNames" gives free names only,
// "Deferred" removes at once only, "Foreign" gives registrations only controls their window holds,
// "DeleteOp" deletes by Delete only; a kind of handler (FindVisitor, say) is never armed:
//   --skip=NAME,NAME           on the command line, or SKINUI_LIFETIME_SKIP=NAME,NAME
// Every step as it runs, not only on a failure: --verbose or SKINUI_LIFETIME_VERBOSE=1.
// Freed memory given back to the system instead of poisoned, so that any read of it faults
// (slower): --unmapped or SKINUI_LIFETIME_UNMAPPED=1.
// The bound of one sequence in milliseconds: --bound-ms=N.
// A longer run by hand, from build/win64 with its wine server started:
//   ./wine-run skinui/controls/tests/skinui_controls_ControlLifetimeGeneratedTest.exe
//       --gtest_filter='*RandomSequences*' --seeds=1:2000 --skip=DeleteHeld
// (one command line; ctest -N -V -R ControlLifetimeGenerated shows how ctest runs it).
#include "ButtonUI.h"
#include "CheckBoxUI.h"
#include "ComboUI.h"
#include "ComboWnd.h"
#include "ContainerUI.h"
#include "ControlFiles.h"
#include "DateTimeUI.h"
#include "DialogBuilder.h"
#include "EditUI.h"
#include "FreedMemoryWatch.h"
#include "GifAnimUI.h"
#include "LabelUI.h"
#include "ListBodyUI.h"
#include "ListContainerElementUI.h"
#include "ListElementUI.h"
#include "ListHeaderItemUI.h"
#include "ListHeaderUI.h"
#include "ListLabelElementUI.h"
#include "ListTextElementUI.h"
#include "ListUI.h"
#include "OptionUI.h"
#include "ProgressUI.h"
#include "PublicFunctions.h"
#include "RichEditUI.h"
#include "ScrollBarUI.h"
#include "SequenceWatchdog.h"
#include "SliderUI.h"
#include "TabLayoutUI.h"
#include "TestWindow.h"
#include "own-copy-run.h"
#include "TextUI.h"
#include "thread-frames.h"
#include "TileLayoutUI.h"
#include "TreeNodeUI.h"
#include "TreeViewUI.h"
#include "VerticalLayoutUI.h"
#include "WindowImplBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace SkinUI;
using namespace SkinUI::Testing;

namespace {

const uint32_t kDefaultFirstSeed = 1;
const uint32_t kDefaultSeedCount = 80;
const int kStepsPerSequence = 24;
const int kMaxHandlerDepth = 3;
// The title of the message boxes that steps open and close.
const wchar_t kBoxTitle[] = L"SkinUILifetimeBox";
const int kMaxHooks = 24;
const int kMaxWindows = 3;
const int kWidth = 320;
const int kHeight = 200;
// A sequence takes well under a second, some seconds on a machine three times busier than its
// cores: one that runs a minute is caught in a loop.
const DWORD kSequenceBoundMs = 60000;

const wchar_t kSkin[] =
    L"<Window><VerticalLayout name=\"root\">"
    L"<HorizontalLayout name=\"bar\" height=\"30\">"
    L"<Button name=\"b1\" width=\"30\"/><Button name=\"b2\" width=\"30\"/>"
    L"<Option name=\"o1\" group=\"g\" width=\"24\"/>"
    L"<Option name=\"o2\" group=\"g\" width=\"24\" selected=\"true\"/>"
    L"<CheckBox name=\"cb\" width=\"20\"/>"
    L"<Slider name=\"s\" width=\"50\" min=\"0\" max=\"10\"/>"
    L"<Progress name=\"pg\" width=\"30\" min=\"0\" max=\"10\" value=\"3\"/>"
    L"<DateTime name=\"date\" width=\"80\"/></HorizontalLayout>"
    L"<HorizontalLayout name=\"mid\" height=\"100\">"
    L"<List name=\"list\" width=\"90\"><ListHeader name=\"lh\" height=\"16\">"
    L"<ListHeaderItem name=\"h0\" text=\"A\" width=\"45\" dragable=\"true\" sepwidth=\"3\"/>"
    L"<ListHeaderItem name=\"h1\" text=\"B\" width=\"45\"/></ListHeader>"
    L"<ListLabelElement name=\"i0\" text=\"a\" height=\"16\"/>"
    L"<ListTextElement name=\"i1\" text=\"b\" height=\"16\"/>"
    L"<ListContainerElement name=\"i2\" height=\"16\"><Button name=\"ib\" width=\"20\"/>"
    L"</ListContainerElement>"
    L"<ListHBoxElement name=\"i3\" height=\"16\"><Label name=\"il\" text=\"h\" width=\"20\"/>"
    L"</ListHBoxElement></List>"
    L"<TreeView name=\"tree\" width=\"80\" visiblecheckbtn=\"true\"><TreeNode name=\"n0\" "
    L"text=\"r\"><TreeNode name=\"n1\" text=\"c\"/></TreeNode><TreeNode name=\"n2\" text=\"d\"/>"
    L"</TreeView>"
    L"<TabLayout name=\"tabs\" width=\"60\"><VerticalLayout name=\"p0\">"
    L"<Button name=\"pb\" height=\"20\"/></VerticalLayout><VerticalLayout name=\"p1\">"
    L"<Label name=\"pl\" text=\"x\"/></VerticalLayout></TabLayout>"
    L"<Container name=\"box\" vscrollbar=\"true\"><TileLayout name=\"tile\" columns=\"2\">"
    L"<Button name=\"t0\" height=\"60\"/><Button name=\"t1\" height=\"60\"/>"
    L"<Button name=\"t2\" height=\"60\"/></TileLayout></Container></HorizontalLayout>"
    L"<HorizontalLayout name=\"low\" height=\"40\" sepwidth=\"4\">"
    L"<Combo name=\"combo\" width=\"60\"><ListLabelElement name=\"ci0\" text=\"x\" height=\"20\"/>"
    L"<ListLabelElement name=\"ci1\" text=\"y\" height=\"20\"/></Combo>"
    L"<Edit name=\"edit\" width=\"60\"/><RichEdit name=\"rich\" width=\"70\" multiline=\"true\" "
    L"wantreturn=\"true\" wanttab=\"true\"/>"
    L"<Text name=\"text\" width=\"60\" showhtml=\"true\" text=\"{a l0}go{/a} {a l1}on{/a}\"/>"
    L"<GifAnim name=\"gif\" width=\"20\" bkimage=\"res\\anim.gif\"/>"
    L"<ScrollBar name=\"sb\" width=\"14\" range=\"100\"/>"
    L"</HorizontalLayout></VerticalLayout></Window>";
const wchar_t kSmallSkin[] = L"<Window><HorizontalLayout name=\"root\">"
                             L"<Button name=\"b1\"/><Option name=\"o1\" group=\"g\"/>"
                             L"<Edit name=\"edit\" width=\"50\"/>"
                             L"<VerticalLayout name=\"p0\"><Button name=\"x0\"/></VerticalLayout>"
                             L"</HorizontalLayout></Window>";
const wchar_t *const kNames[] = {L"b1",    L"b2", L"o1", L"i0", L"n0", L"p0",
                                 L"combo", L"x0", L"x1", L"x2", L"x3", L""};

std::string Narrow(const std::wstring &text)
{
    return std::string(text.begin(), text.end());
}

// ---- Options ----

struct Options
{
    uint32_t firstSeed = kDefaultFirstSeed;
    uint32_t seedCount = kDefaultSeedCount;
    std::set<std::string> skipped;
    bool verbose = false;
    bool unmapped = false;
    DWORD boundMs = kSequenceBoundMs;
};

void ReadSeeds(const char *text, Options &options)
{
    unsigned long first = 0;
    unsigned long count = 0;
    if (text && std::sscanf(text, "%lu:%lu", &first, &count) == 2) {
        options.firstSeed = static_cast<uint32_t>(first);
        options.seedCount = static_cast<uint32_t>(count);
    }
}

void ReadSkipped(const char *text, Options &options)
{
    std::stringstream list(text ? text : "");
    std::string name;
    while (std::getline(list, name, ','))
        if (!name.empty())
            options.skipped.insert(name);
}

Options ReadOptions()
{
    Options options;
    ReadSeeds(std::getenv("SKINUI_LIFETIME_SEEDS"), options);
    ReadSkipped(std::getenv("SKINUI_LIFETIME_SKIP"), options);
    const char *verbose = std::getenv("SKINUI_LIFETIME_VERBOSE");
    options.verbose = verbose && *verbose && *verbose != '0';
    const char *unmapped = std::getenv("SKINUI_LIFETIME_UNMAPPED");
    options.unmapped = unmapped && *unmapped && *unmapped != '0';
    for (int i = 1; i < __argc; ++i) {
        const std::string argument = __argv[i];
        if (argument.rfind("--seeds=", 0) == 0)
            ReadSeeds(argument.c_str() + 8, options);
        else if (argument.rfind("--skip=", 0) == 0)
            ReadSkipped(argument.c_str() + 7, options);
        else if (argument == "--verbose")
            options.verbose = true;
        else if (argument == "--unmapped")
            options.unmapped = true;
        else if (argument.rfind("--bound-ms=", 0) == 0)
            options.boundMs = static_cast<DWORD>(std::strtoul(argument.c_str() + 11, nullptr, 10));
    }
    return options;
}

// ---- What a crash tells ----

// The sequence that runs, for the crash report: a crash ends the program, so the report is
// written from the unhandled-exception filter.
uint32_t runningSeed = 0;
const SequenceLog *runningLog = nullptr;

LONG WINAPI ReportCrash(EXCEPTION_POINTERS *exception)
{
    const EXCEPTION_RECORD *record = exception->ExceptionRecord;
    std::fprintf(stderr, "\nCRASH in seed %u: exception 0x%08lx at %p", runningSeed,
                 record->ExceptionCode, record->ExceptionAddress);
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2)
        std::fprintf(stderr, " (%s 0x%llx)",
                     record->ExceptionInformation[0] ? "writing" : "reading",
                     static_cast<unsigned long long>(record->ExceptionInformation[1]));
    std::fprintf(stderr, "\nsteps of the sequence:\n");
    if (runningLog)
        for (const std::string &line : runningLog->Lines())
            std::fprintf(stderr, "  %s\n", line.c_str());
    std::fprintf(stderr, "frames:\n");
    std::fflush(stderr);
    static ModuleTable modules;
    modules.Take();
    DWORD64 frames[40];
    const int count = WalkFrames(*exception->ContextRecord, CurrentStack(), frames, 40);
    WriteFrames(GetStdHandle(STD_ERROR_HANDLE), modules, frames, count);
    std::fprintf(stderr, "reproduce: --gtest_filter=ControlLifetimeGenerated.* --seeds=%u:1\n",
                 runningSeed);
    std::fflush(stderr);
    return EXCEPTION_CONTINUE_SEARCH;
}

// Return addresses into the program found on the stack of the thread whose stack overflowed:
// the thread ends under Wine, with no stack left to report, and the watchdog writes them.
struct OverflowFrames
{
    DWORD64 programBegin = 0;
    DWORD64 programEnd = 0;
    DWORD64 at[64] = {};
    int count = 0;
} overflow;

// Reads the stack above the fault without calling anything: there is no room for a call.
void NoteOverflowFrames(const CONTEXT &context)
{
    const auto *slot = reinterpret_cast<const DWORD64 *>(context.Rsp);
    overflow.at[overflow.count++] = context.Rip;
    for (int i = 0; i < 32768 && overflow.count < 64; ++i)
        if (slot[i] >= overflow.programBegin && slot[i] < overflow.programEnd)
            overflow.at[overflow.count++] = slot[i];
}

void WriteOverflowFrames(HANDLE file)
{
    char line[96];
    DWORD written = 0;
    for (int i = 0; i < overflow.count; ++i) {
        const int length = std::snprintf(line, sizeof(line), "  stack overflow frame %d: +0x%llx\n",
                                         i, overflow.at[i] - overflow.programBegin);
        WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    }
}

// A fault in the program's own code ends it at once with the report. Wine ignores an exception
// raised inside a window procedure that the system called back (a message sent by
// DestroyWindow, say): without this, a use of freed memory there would go unseen.
LONG WINAPI ReportOwnFault(EXCEPTION_POINTERS *exception)
{
    static bool reporting = false;
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    // Not a stack overflow: no stack is left for the report, and the thread ends under Wine,
    // which the watchdog reports.
    const bool fatal = code == EXCEPTION_ACCESS_VIOLATION ||
                       code == EXCEPTION_ILLEGAL_INSTRUCTION ||
                       code == EXCEPTION_INT_DIVIDE_BY_ZERO || code == EXCEPTION_PRIV_INSTRUCTION;
    if (code == EXCEPTION_STACK_OVERFLOW && overflow.count == 0 &&
        exception->ExceptionRecord->ExceptionAddress) {
        NoteOverflowFrames(*exception->ContextRecord);
        return EXCEPTION_CONTINUE_SEARCH;
    }
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(exception->ExceptionRecord->ExceptionAddress), &module);
    if (!fatal || reporting || module != GetModuleHandleW(nullptr))
        return EXCEPTION_CONTINUE_SEARCH;
    reporting = true;
    ReportCrash(exception);
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_CONTINUE_SEARCH;
}

// ---- Windows that go ----

// Windows of the sequence's thread that went, child windows aside: a window (and its manager)
// that goes from code outside any message gives back what waited for a turn of the loop.
int windowsGone = 0;

LRESULT CALLBACK CountWindowsGone(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_DESTROYWND &&
        (GetWindowLongW(reinterpret_cast<HWND>(wParam), GWL_STYLE) & WS_CHILD) == 0)
        ++windowsGone;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// ---- The step table ----

enum class Kind
{
    AddNew,
    AddAt,
    AdoptOrphan,
    DeleteOrphan,
    Remove,
    RemoveKeep,
    RemoveAll,
    Move,
    Rename,
    AttachNewRoot,
    AttachSameRoot,
    Focus,
    Enable,
    Hide,
    SetTimer,
    KillTimer,
    CloseWindow,
    OpenWindow,
    OpenFrame,
    DeleteHeld,
    DeleteOp,
    DeleteThenLoop,
    NestedLoop,
    ModalLoop,
    CloseFromLoop,
    Input,
    ArmHook,
    Register,
    Unregister,
    OfferHeld,
    LentItem,
    TypeNative,
    SendNotify,
    Messages,
    HoldWhile,
    Rewire,
    Api,
};

struct StepKind
{
    Kind kind;
    const char *name;
    int weight;
    bool safe; // keeps every control where it is: the sanity run uses these only
    // The public functions the step calls, as "Class::Function"; "*::Function" stands for the
    // function of every class that has it, reached through the virtual call.
    const char *reaches;
};

const StepKind kSteps[] = {
    {Kind::AddNew, "AddNew", 6, true,
     "*::Add IContainerUI::Add CTreeNodeUI::AddChildNode CControlUI::operator new"},
    {Kind::AddAt, "AddAt", 5, true, "*::AddAt IContainerUI::AddAt"},
    {Kind::AdoptOrphan, "AdoptOrphan", 5, false, ""},
    {Kind::DeleteOrphan, "DeleteOrphan", 2, false, ""},
    {Kind::Remove, "Remove", 6, false,
     "*::Remove *::RemoveAt IContainerUI::Remove IContainerUI::RemoveAt "
     "CContainerUI::SetDeferredDelete CTreeNodeUI::RemoveChildNode"},
    {Kind::RemoveKeep, "RemoveKeep", 5, false, ""},
    {Kind::RemoveAll, "RemoveAll", 3, false,
     "*::RemoveAll IContainerUI::RemoveAll CContainerUI::SetDeleteChildrenOnRemove"},
    {Kind::Move, "Move", 6, false, ""},
    {Kind::Rename, "Rename", 5, true,
     "CControlUI::SetName CWindowManagerUI::RenameControl CWindowManagerUI::IndexName"},
    {Kind::AttachNewRoot, "AttachNewRoot", 2, false, "CWindowManagerUI::AttachRootControl"},
    {Kind::AttachSameRoot, "AttachSameRoot", 2, true, ""},
    {Kind::Focus, "Focus", 4, true,
     "*::SetFocus CWindowManagerUI::SetFocus CWindowManagerUI::SetFocusDeferred "
     "CWindowManagerUI::MoveFocusToNextTabStop"},
    {Kind::Enable, "Enable", 3, true,
     "*::SetEnabled CControlUI::SetMouseEnabled CContainerUI::SetMouseEnabled "
     "CControlUI::SetKeyboardEnabled CContainerUI::SetMouseChildEnabled"},
    {Kind::Hide, "Hide", 3, true, "*::SetVisible *::SetInheritedVisible"},
    {Kind::SetTimer, "SetTimer", 3, true, "CWindowManagerUI::SetTimer"},
    {Kind::KillTimer, "KillTimer", 2, true,
     "CWindowManagerUI::KillTimer CWindowManagerUI::KillControlTimers "
     "CWindowManagerUI::RemoveAllTimers"},
    {Kind::CloseWindow, "CloseWindow", 2, false,
     "CWindowWnd::Close CWindowWnd::OnFinalMessage WindowImplBase::OnFinalMessage "
     "WindowImplBase::OnClose WindowImplBase::OnDestroy CWindowManagerUI::~CWindowManagerUI "
     "WindowImplBase::~WindowImplBase CEditWnd::OnFinalMessage CDateTimeWnd::OnFinalMessage "
     "CComboWnd::OnFinalMessage"},
    {Kind::OpenWindow, "OpenWindow", 1, true,
     "CWindowManagerUI::CWindowManagerUI CWindowManagerUI::Init CWindowManagerUI::InitControls"},
    {Kind::OpenFrame, "OpenFrame", 1, true,
     "CWindowWnd::Create CWindowWnd::ShowWindow CWindowWnd::StaticWindowProc "
     "CWindowWnd::RegisterSuperclass CWindowWnd::RegisterWindowClass WindowImplBase::OnCreate "
     "WindowImplBase::InitWindow WindowImplBase::CreateControl WindowImplBase::WindowImplBase "
     "CWindowManagerUI::AddPreMessageFilter CWindowManagerUI::AddNotifier"},
    {Kind::DeleteHeld, "DeleteHeld", 3, false, "CControlUI::Delete"},
    {Kind::DeleteOp, "DeleteOp", 3, false, "CControlUI::operator delete *::~"},
    {Kind::DeleteThenLoop, "DeleteThenLoop", 3, false, ""},
    {Kind::NestedLoop, "NestedLoop", 3, true, "CWindowManagerUI::TranslateMessage"},
    {Kind::ModalLoop, "ModalLoop", 1, true,
     "CWindowWnd::ShowModal CWindowWnd::PostMessage CWindowWnd::SendMessage"},
    {Kind::CloseFromLoop, "CloseFromLoop", 2, false, ""},
    {Kind::Input, "Input", 3, true,
     "CWindowManagerUI::MessageHandler *::Event *::DoEvent *::Activate *::Paint *::DoPaint "
     "*::PostPaint *::PaintStateImage *::PaintText *::PaintBkColor *::PaintBkImage "
     "*::PaintBorder *::PaintScrollBars *::DrawItemText IListOwnerUI::DoEvent "
     "CWindowWnd::HandleMessage WindowImplBase::HandleMessage WindowImplBase::MessageHandler "
     "WindowImplBase::Notify WindowImplBase::OnClick WindowImplBase::OnMouseWheel "
     "WindowImplBase::OnMouseMove WindowImplBase::OnLButtonDown WindowImplBase::OnLButtonUp "
     "WindowImplBase::OnKeyDown WindowImplBase::OnDefaultKey WindowImplBase::OnChar "
     "WindowImplBase::OnSize WindowImplBase::HandleCustomMessage CWindowWnd::StaticSubclassProc "
     "CComboWnd::HandleMessage CEditWnd::HandleMessage CDateTimeWnd::HandleMessage "
     "CTreeViewUI::OnCheckBoxChanged CTreeViewUI::OnFolderChanged CTreeViewUI::OnItemDoubleClick "
     "CRichEditUI::MessageHandler CRichEditUI::OnTxViewChanged CRichEditUI::OnTxNotify "
     "CGifAnimUI::PlayGif"},
    {Kind::ArmHook, "ArmHook", 14, false,
     "CWindowManagerUI::AddNotifier CWindowManagerUI::AddMessageFilter "
     "CWindowManagerUI::AddPreMessageFilter CWindowManagerUI::AddTranslateAccelerator "
     "CWindowManagerUI::TranslateAccelerator CWindowManagerUI::PreMessageHandler *::FindControl"},
    {Kind::Register, "Register", 6, false,
     "CWindowManagerUI::AddPostPaint CWindowManagerUI::AddMouseLeaveListener "
     "CWindowManagerUI::AddNativeWindow CWindowManagerUI::AddOptionGroup "
     "CWindowManagerUI::AddDelayedCleanup CWindowManagerUI::SetCapture "
     "CWindowManagerUI::ReleaseCapture COptionUI::SetGroup CControlUI::SetCover"},
    {Kind::Unregister, "Unregister", 2, true,
     "CWindowManagerUI::RemovePostPaint CWindowManagerUI::RemoveMouseLeaveListener "
     "CWindowManagerUI::RemoveNativeWindow CWindowManagerUI::RemoveOptionGroup "
     "CWindowManagerUI::RemoveNotifier CWindowManagerUI::RemoveMessageFilter "
     "CWindowManagerUI::RemovePreMessageFilter CWindowManagerUI::RemoveTranslateAccelerator "
     "CWindowManagerUI::ForgetControl"},
    {Kind::OfferHeld, "OfferHeld", 3, false, ""},
    {Kind::LentItem, "LentItem", 4, false, "CComboUI::DropDownEnded CComboWnd::ShowItems"},
    {Kind::TypeNative, "TypeNative", 5, false,
     "CEditWnd::Open CDateTimeWnd::Open CEditWnd::Detach CDateTimeWnd::Detach "
     "Reference::Reset"},
    {Kind::SendNotify, "SendNotify", 3, false,
     "CWindowManagerUI::SendNotify CControlUI::NotifyAndStay"},
    {Kind::Messages, "Messages", 3, false,
     "CWindowManagerUI::MessageHandler CWindowManagerUI::PreMessageHandler "
     "CWindowManagerUI::TranslateMessage CWindowManagerUI::TranslateAccelerator "
     "WindowImplBase::OnNcActivate WindowImplBase::OnNcCalcSize WindowImplBase::OnNcPaint "
     "WindowImplBase::OnNcHitTest WindowImplBase::OnGetMinMaxInfo WindowImplBase::OnMouseHover "
     "WindowImplBase::OnSysCommand WindowImplBase::OnKillFocus WindowImplBase::OnSetFocus "
     "CWindowManagerUI::SetWindowAttribute CWindowManagerUI::SetLayered "
     "CWindowManagerUI::SetLayeredOpacity CWindowManagerUI::SetOpacity"},
    {Kind::HoldWhile, "HoldWhile", 2, false, "HeldControl::HeldControl HeldControl::~HeldControl"},
    {Kind::Rewire, "Rewire", 2, false,
     "*::SetManager *::SetOwner CTreeNodeUI::SetParentNode CTreeNodeUI::SetTreeView "
     "IListItemUI::SetOwner"},
    {Kind::Api, "Api", 16, false, ""},
};

// Where a handler sits; each runs one step when it fires (a few times at most).
enum class HookKind
{
    Notifier,
    FocusNotifier,
    MessageFilter,
    PreMessageFilter,
    EventListener,
    FocusEvent,
    TimerEvent,
    NotifyListener,
    SizeListener,
    PaintListener,
    InitListener,
    DestroyListener,
    PostPaintListener,
    Accelerator,
    FinalMessage,
    FindVisitor,
};

const char *const kHookNames[] = {
    "Notifier",          "FocusNotifier", "MessageFilter", "PreMessageFilter",
    "EventListener",     "FocusEvent",    "TimerEvent",    "NotifyListener",
    "SizeListener",      "PaintListener", "InitListener",  "DestroyListener",
    "PostPaintListener", "Accelerator",   "FinalMessage",  "FindVisitor"};
const int kHookKinds = 16;

const wchar_t *const kNotifyTypes[] = {L"",
                                       L"click",
                                       L"selectchanged",
                                       L"itemselect",
                                       L"itemclick",
                                       L"itemactivate",
                                       L"setfocus",
                                       L"killfocus",
                                       L"valuechanged",
                                       L"tabselect",
                                       L"dropdown",
                                       L"windowinit",
                                       L"textchanged",
                                       L"return",
                                       L"link",
                                       L"menu",
                                       L"headerclick",
                                       L"scroll",
                                       L"itemdbclick",
                                       L"timer"};
const UINT kFilterMessages[] = {0,          WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                WM_KEYDOWN, WM_TIMER,     WM_PAINT,       WM_MOUSEWHEEL,
                                WM_CHAR,    WM_KILLFOCUS, WM_SETFOCUS,    WM_CLOSE};

class World;

class Hook : public INotifyUI, public IMessageFilterUI, public ITranslateAccelerator
{
public:
    Hook(World &world, HookKind kind, Kind action, int shots, std::string label)
        : m_world(world), m_kind(kind), m_action(action), m_shots(shots), m_label(std::move(label))
    {
    }
    virtual ~Hook() = default;

    HookKind kind() const { return m_kind; }
    const std::string &Label() const { return m_label; }
    // The handler deletes the control it fired for.
    void TakeAwaySender(Kind action)
    {
        m_action = action;
        onSender = true;
    }
    const wchar_t *notifyType = L"";
    UINT filterMessage = 0;
    // The control whose listener list holds the hook.
    CControlUI *target = nullptr;
    // The step acts on the control the handler fired for, when a live tree still holds it.
    bool onSender = false;

    void Notify(NotifyMessage &message) override;
    LRESULT MessageHandler(UINT message, WPARAM, LPARAM, bool &) override;
    LRESULT TranslateAccelerator(MSG *message) override;
    bool OnControl(void *parameter);
    void OnFinalMessage();
    void OnVisit(CControlUI *control);

private:
    void Fire(const char *via, CControlUI *sender);

    World &m_world;
    HookKind m_kind;
    Kind m_action;
    int m_shots;
    std::string m_label;
};

using HookDelegate = CDelegate<Hook, &Hook::OnControl>;

// ---- The windows of a sequence ----

// A window of the sequence: a test window, or a skinned frame whose final message deletes its
// own object.
class Seat
{
public:
    virtual ~Seat() = default;
    virtual HWND Handle() const = 0;
    virtual CWindowManagerUI &Manager() = 0;
    virtual bool IsFrame() const = 0;
    // A handler of the frame's final message, run before the frame deletes itself.
    virtual void SetFinalHook(Hook *) {}

    CControlUI *AttachSkin(const wchar_t *skin)
    {
        CDialogBuilder builder;
        CControlUI *root = builder.CreateFromSource(skin, nullptr, nullptr, &Manager());
        if (root && Manager().AttachRootControl(root)) {
            RECT client;
            GetClientRect(Handle(), &client);
            root->SetPos(client, false);
        }
        return root;
    }

    // A plain native child window, for registrations of native windows.
    HWND NativeChild()
    {
        if (!IsWindow(m_child) || GetParent(m_child) != Handle())
            m_child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 2, 2, 10, 10,
                                      Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
        return m_child;
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageW(Handle(), message, wParam, lParam);
    }
    void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        PostMessageW(Handle(), message, wParam, lParam);
    }
    void Paint()
    {
        InvalidateRect(Handle(), nullptr, FALSE);
        UpdateWindow(Handle());
    }

private:
    HWND m_child = nullptr;
};

class TestSeat : public Seat
{
public:
    TestSeat() : m_window(kWidth, kHeight) { m_window.Show(); }
    HWND Handle() const override { return m_window.Handle(); }
    CWindowManagerUI &Manager() override { return m_window.Manager(); }
    bool IsFrame() const override { return false; }

private:
    TestWindow m_window;
};

// The window class's own pattern: the final message deletes the window object.
class SelfDeletingFrame : public WindowImplBase
{
public:
    explicit SelfDeletingFrame(const wchar_t *skin) : m_skin(skin) {}
    const wchar_t *GetWindowClassName() const override { return L"SkinUILifetimeFrame"; }
    const wchar_t *GetSkinFolder() override { return L""; }
    const wchar_t *GetSkinFile() override { return m_skin; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        ++m_handling;
        const LRESULT result = WindowImplBase::HandleMessage(message, wParam, lParam);
        --m_handling;
        return result;
    }
    void Notify(NotifyMessage &message) override
    {
        if (onNotify)
            onNotify(message);
        WindowImplBase::Notify(message);
    }
    void OnFinalMessage(HWND window) override
    {
        // The object is deleted here: its own messages must all have returned.
        if (m_handling > 0 && finalEarly)
            *finalEarly = true;
        if (finals)
            ++*finals;
        if (finalHook)
            finalHook->OnFinalMessage();
        WindowImplBase::OnFinalMessage(window);
        if (gone)
            *gone = true;
        delete this;
    }

    bool *gone = nullptr;
    bool *finalEarly = nullptr;
    int *finals = nullptr;
    Hook *finalHook = nullptr;
    // Runs first at every notification of the window's controls.
    std::function<void(NotifyMessage &)> onNotify;

private:
    const wchar_t *m_skin;
    int m_handling = 0;
};

class FrameSeat : public Seat
{
public:
    explicit FrameSeat(const wchar_t *skin) : m_frame(new SelfDeletingFrame(skin))
    {
        m_frame->gone = &m_gone;
        m_frame->finalEarly = &m_finalEarly;
        m_frame->finals = &m_finals;
        m_frame->Create(nullptr, L"frame", WS_POPUP, 0, 0, 0, kWidth, kHeight);
        ShowWindow(m_frame->GetHWND(), SW_SHOWNOACTIVATE);
    }
    ~FrameSeat() override
    {
        if (m_gone)
            return;
        m_frame->gone = nullptr;
        m_frame->finalEarly = nullptr;
        m_frame->finals = nullptr;
        m_frame->onNotify = nullptr;
        if (IsWindow(m_frame->GetHWND()))
            DestroyWindow(m_frame->GetHWND());
        else
            delete m_frame;
    }
    HWND Handle() const override { return m_gone ? nullptr : m_frame->GetHWND(); }
    CWindowManagerUI &Manager() override { return m_frame->GetManager(); }
    bool IsFrame() const override { return true; }
    void SetFinalHook(Hook *hook) override { m_frame->finalHook = hook; }
    void Close() { m_frame->Close(IDCANCEL); }
    bool FinalCameEarly() const { return m_finalEarly; }
    SelfDeletingFrame *Frame() const { return m_gone ? nullptr : m_frame; }
    // The window went and its final message, which deletes the object, has not come yet.
    bool AwaitsFinal() const { return !m_gone && !m_frame->GetHWND(); }
    int Finals() const { return m_finals; }
    // Left to leak after a failed check: nothing of it is to run any more.
    void Abandon() { m_gone = true; }

private:
    SelfDeletingFrame *m_frame;
    bool m_gone = false;
    bool m_finalEarly = false;
    int m_finals = 0;
};

// ---- Steps through the public functions of the controls ----

// A public function of a control class, called with arguments drawn from the seed; "fits"
// tells the controls it takes.
struct ApiStep
{
    const char *name;
    const char *reaches;
    bool (*fits)(CControlUI *control);
    void (*run)(World &world, CControlUI *control);
};

extern const ApiStep kApiSteps[];
extern const size_t kApiStepCount;

// A control of a live tree as a walk found it.
struct Found
{
    CControlUI *control;
    int window;
    bool root;
    bool part; // a tree node's own row and buttons: the node keeps them, they are not items
    bool container;
};

// Records the controls whose destroy listeners ran, that is the controls destroyed.
class DestroyProbe
{
public:
    bool OnDestroy(void *control)
    {
        destroyed.insert(static_cast<CControlUI *>(control));
        return true;
    }
    std::set<CControlUI *> destroyed;
};

using DestroyProbeDelegate = CDelegate<DestroyProbe, &DestroyProbe::OnDestroy>;

// The windows, the controls the test holds out of every tree, and the handlers of one
// sequence. The test reaches controls only by walking the live trees (or through its orphans),
// never through a pointer kept from an earlier step.
class World
{
public:
    World(uint32_t seed, const FreedMemoryWatch &freed, const Options &options, bool safeOnly,
          SequenceLog &log)
        : m_log(log), m_rng(seed), m_freed(freed), m_options(options), m_safeOnly(safeOnly)
    {
        for (const StepKind &step : kSteps)
            if (!options.skipped.count(step.name) && (!safeOnly || step.safe))
                m_enabled.push_back(step);
    }
    ~World()
    {
        if (!m_failure.empty()) {
            Abandon();
            return;
        }
        // By index and by turns: what goes runs handlers, which may open windows or hand
        // back controls meanwhile.
        while (!m_orphans.empty()) {
            std::vector<CControlUI *> orphans;
            orphans.swap(m_orphans);
            for (CControlUI *orphan : orphans)
                if (!m_freed.Contains(orphan))
                    orphan->Delete();
        }
        for (size_t i = 0; i < m_windows.size(); ++i)
            m_windows[i].reset();
        TestWindow::PumpPending();
    }

    const SequenceLog &Log() const { return m_log; }

    // After a failed check the trees may hold freed controls, and taking them down would fault
    // in the framework: the sequence's windows are cut off from their managers and destroyed,
    // and what they hold is left to leak, so that the next seeds still run.
    void Abandon()
    {
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM) -> BOOL {
                EnumChildWindows(
                    window,
                    [](HWND child, LPARAM) -> BOOL {
                        SetWindowLongPtrW(child, GWLP_WNDPROC,
                                          reinterpret_cast<LONG_PTR>(&DefWindowProcW));
                        return TRUE;
                    },
                    0);
                SetWindowLongPtrW(window, GWLP_WNDPROC,
                                  reinterpret_cast<LONG_PTR>(&DefWindowProcW));
                DestroyWindow(window);
                return TRUE;
            },
            0);
        for (auto &window : m_windows) {
            if (auto *frame = dynamic_cast<FrameSeat *>(window.get()))
                frame->Abandon();
            window.release();
        }
        for (auto &hook : m_hooks)
            hook.release();
        m_orphans.clear();
        MSG message;
        for (int i = 0; i < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i)
            DispatchMessageW(&message);
    }

    // False when no more windows are to be opened in this sequence.
    bool Open(const wchar_t *skin = kSkin, bool frame = false)
    {
        if (m_windows.size() >= kMaxWindows * 3 || LiveWindows().size() >= kMaxWindows)
            return false;
        std::unique_ptr<Seat> window;
        if (frame) {
            window = std::make_unique<FrameSeat>(skin);
        } else {
            window = std::make_unique<TestSeat>();
            window->AttachSkin(skin);
        }
        m_windows.push_back(std::move(window));
        Note(std::string("open ") + (frame ? "frame " : "window ") +
             std::to_string(m_windows.size() - 1));
        return true;
    }

    // One step of the sequence at the top level, then input and the checks; false after a
    // failed check.
    bool Step(int index)
    {
        const StepKind &step = Pick();
        Note("step " + std::to_string(index) + ": " + step.name);
        const int goneBefore = windowsGone;
        m_awaitingTurn.clear();
        Run(step.kind, nullptr);
        // The step's own loops, and windows that went, give back what waited: any other step
        // returns to the test with it all still there.
        const bool turnsTheLoop = step.kind == Kind::NestedLoop ||
                                  step.kind == Kind::DeleteThenLoop ||
                                  step.kind == Kind::ModalLoop || step.kind == Kind::Input;
        if (!turnsTheLoop && windowsGone == goneBefore)
            CheckNothingFreedBeforeTheLoopTurns();
        Settle();
        // Checked before the input too: the input would fault on what a check can say.
        if (!Check())
            return false;
        for (int window : LiveWindows())
            SomeInput(window, 3);
        TestWindow::PumpPending();
        CheckDeletedGivenBack();
        CheckFinalMessagesCame();
        Settle();
        return Check();
    }

    // Runs a step; from a handler, the sender is the control the handler fired for.
    void Run(Kind kind, CControlUI *sender)
    {
        switch (kind) {
        case Kind::AddNew:
            AddNew(false, sender);
            break;
        case Kind::AddAt:
            AddNew(true, sender);
            break;
        case Kind::AdoptOrphan:
            AdoptOrphan();
            break;
        case Kind::DeleteOrphan:
            DeleteOrphan();
            break;
        case Kind::Remove:
            Remove(sender, false);
            break;
        case Kind::RemoveKeep:
            Remove(sender, true);
            break;
        case Kind::RemoveAll:
            RemoveAll(sender);
            break;
        case Kind::Move:
            Move(sender);
            break;
        case Kind::Rename:
            Rename(sender);
            break;
        case Kind::AttachNewRoot:
            AttachNewRoot();
            break;
        case Kind::AttachSameRoot:
            AttachSameRoot();
            break;
        case Kind::Focus:
            Focus(sender);
            break;
        case Kind::Enable:
            Enable(sender);
            break;
        case Kind::Hide:
            Toggle(sender, Chance(3) ? "SetInheritedVisible" : "SetVisible",
                   Chance(3) ? &CControlUI::SetInheritedVisible : &CControlUI::SetVisible);
            break;
        case Kind::SetTimer:
            Timer(sender, true);
            break;
        case Kind::KillTimer:
            Timer(sender, false);
            break;
        case Kind::CloseWindow:
            CloseWindow();
            break;
        case Kind::OpenWindow:
            Open(Chance(2) ? kSkin : kSmallSkin);
            break;
        case Kind::OpenFrame:
            Open(Chance(2) ? kSkin : kSmallSkin, true);
            break;
        case Kind::DeleteHeld:
            DeleteHeld(sender, false);
            break;
        case Kind::DeleteOp:
            DeleteHeld(sender, !m_options.skipped.count("DeleteOp"));
            break;
        case Kind::DeleteThenLoop:
            DeleteThenLoop(sender);
            break;
        case Kind::NestedLoop:
            NestedLoop();
            break;
        case Kind::ModalLoop:
            ModalLoop();
            break;
        case Kind::CloseFromLoop:
            CloseFromLoop();
            break;
        case Kind::Input: {
            std::vector<int> windows = LiveWindows();
            if (!windows.empty())
                SomeInput(windows[Below(windows.size())], 1);
            break;
        }
        case Kind::ArmHook:
            ArmHook();
            break;
        case Kind::Register:
            Register(sender);
            break;
        case Kind::Unregister:
            Unregister(sender);
            break;
        case Kind::OfferHeld:
            OfferHeld();
            break;
        case Kind::LentItem:
            LentItem();
            break;
        case Kind::TypeNative:
            TypeNative();
            break;
        case Kind::SendNotify:
            SendNotify(sender);
            break;
        case Kind::Messages:
            Messages();
            break;
        case Kind::HoldWhile:
            HoldWhile(sender);
            break;
        case Kind::Rewire:
            Rewire(sender);
            break;
        case Kind::Api:
            Api(sender);
            break;
        }
    }

    // A handler's step, bounded in depth.
    // From a handler the framework called; or, not from the framework, a step the test runs
    // inside another (it holds a control meanwhile, say).
    void FireHook(const std::string &label, const char *via, Kind action, CControlUI *sender,
                  bool fromFramework = true, bool onSender = false)
    {
        // What the framework hands a handler is whole: a sender deleted by an earlier handler
        // of the same message stays whole until the framework's code returns.
        if (sender && m_freed.Contains(sender)) {
            Fail("a handler (" + label + " via " + via + ") was given a freed control");
            return;
        }
        if (m_depth >= kMaxHandlerDepth)
            return;
        ++m_depth;
        m_handlerDepth += fromFramework ? 1 : 0;
        Note("[" + label + " via " + via + "] " + StepName(action) +
             (sender ? " sender=" + Describe(sender) : ""));
        const bool textServices = GetModuleHandleW(L"msftedit.dll") != nullptr;
        const bool forced = m_onSender;
        m_onSender = onSender;
        Run(action, sender);
        m_onSender = forced;
        if (fromFramework) {
            CheckNothingFreedUnderHandler();
            // The handler goes on with more of the framework, as handlers do: what that
            // call's own frames leave behind them must still wait for the outer ones.
            if (!m_deletedInHandler.empty() && m_failure.empty()) {
                ProbeInnerFrame();
                CheckNothingFreedUnderHandler();
            }
            if (textServices && GetModuleHandleW(L"msftedit.dll") == nullptr)
                Fail("the text services' library was unloaded while a handler ran");
        }
        m_handlerDepth -= fromFramework ? 1 : 0;
        --m_depth;
        if (m_handlerDepth == 0)
            m_deletedInHandler.clear();
    }

    // A listener of a control the test deleted ran: no listener of a deleted control may run,
    // but its destroy listeners as it goes.
    void ListenerRan(const std::string &label, CControlUI *control)
    {
        if (m_deleted.count(control))
            Fail("a listener (" + label + ") of a deleted control ran: " + m_deleted[control]);
    }

    // ---- What the steps of the control table use ----

    size_t Below(size_t n)
    {
        return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(m_rng);
    }
    bool Chance(int oneIn) { return Below(static_cast<size_t>(oneIn)) == 0; }
    int Index(int count) { return static_cast<int>(Below(static_cast<size_t>(count + 3))) - 1; }

    void Note(const std::string &line)
    {
        const std::string text = std::string(static_cast<size_t>(m_depth) * 2, ' ') + line;
        m_log.Add(text);
        if (m_options.verbose) {
            std::printf("    %s\n", text.c_str());
            std::fflush(stdout);
        }
    }

    // The control's class and name, and the window that has it.
    std::string Describe(CControlUI *control) const
    {
        const std::wstring name = control->GetName().GetData();
        std::string where = "@none";
        CWindowManagerUI *manager = control->GetManager();
        for (size_t i = 0; manager && i < m_windows.size(); ++i)
            if (m_windows[i] && &m_windows[i]->Manager() == manager)
                where = "@" + std::to_string(i);
        return std::string(Narrow(control->GetClass())) + "'" + Narrow(name) + "'" + where;
    }

    // A control for a registration of the target's window: one of its own tree, of another
    // window's tree, or one the test holds out of every tree (unless "Foreign" is skipped).
    CControlUI *AnyControl(CWindowManagerUI *manager)
    {
        const bool foreign = !m_safeOnly && !m_options.skipped.count("Foreign");
        if (foreign && !m_orphans.empty() && Chance(4))
            return m_orphans[Below(m_orphans.size())];
        std::vector<CControlUI *> candidates;
        for (const Found &found : WalkAll())
            if (foreign || found.control->GetManager() == manager)
                candidates.push_back(found.control);
        return candidates.empty() ? nullptr : candidates[Below(candidates.size())];
    }

    // A control the window's tree does not hold: of another window (or lent to a drop-down),
    // or one the test holds out of every tree. Every registration of the window refuses it.
    bool NotHeldBy(const CWindowManagerUI &manager, CControlUI *control) const
    {
        return control->GetManager() != &manager || IsOrphan(control);
    }

    bool IsOrphan(const CControlUI *control) const
    {
        return std::find(m_orphans.begin(), m_orphans.end(), control) != m_orphans.end();
    }

    // A registration given a control its window does not hold gives false and leaves nothing
    // behind; "kept" is what the window answers afterwards, asked by taking the record back.
    void CheckRefused(const std::string &what, bool accepted, bool kept)
    {
        if (accepted)
            Fail(what + " took a control its window does not hold");
        else if (kept)
            Fail(what + " refused a control its window does not hold, but keeps it");
    }

    // A new control the test keeps until a step places it.
    CControlUI *FreshControl() { return NewControl(); }
    void Keep(CControlUI *orphan) { m_orphans.push_back(orphan); }
    CControlUI *LiveWindowControl() { return Target(nullptr, false); }
    const FreedMemoryWatch &Freed() const { return m_freed; }

private:
    const StepKind &Pick()
    {
        int total = 0;
        for (const StepKind &step : m_enabled)
            total += step.weight;
        int roll = static_cast<int>(Below(static_cast<size_t>(total)));
        for (const StepKind &step : m_enabled) {
            if (roll < step.weight)
                return step;
            roll -= step.weight;
        }
        return m_enabled.front();
    }
    static std::string StepName(Kind kind)
    {
        for (const StepKind &step : kSteps)
            if (step.kind == kind)
                return step.name;
        return "?";
    }

    // ---- The live trees ----

    std::vector<int> LiveWindows() const
    {
        std::vector<int> live;
        for (size_t i = 0; i < m_windows.size(); ++i)
            if (m_windows[i] && m_windows[i]->Handle() && IsWindow(m_windows[i]->Handle()))
                live.push_back(static_cast<int>(i));
        return live;
    }

    static IContainerUI *AsContainer(CControlUI *control)
    {
        return static_cast<IContainerUI *>(control->GetInterface(L"IContainer"));
    }
    static bool IsTreeNode(CControlUI *control)
    {
        return control->GetInterface(CTreeNodeUI::kClassName) != nullptr;
    }
    static bool HasOpenDropDown(CControlUI *control)
    {
        auto *combo = dynamic_cast<CComboUI *>(control);
        return combo && combo->GetDropDown();
    }

    // Every control reachable from the window's root through the containers' items. A freed
    // control on the way is reported and not entered.
    std::vector<Found> Walk(int window, std::string *fault = nullptr) const
    {
        std::vector<Found> found;
        CControlUI *root = m_windows[window]->Manager().GetRoot();
        if (!root)
            return found;
        struct Pending
        {
            CControlUI *control;
            int partLevels;
            bool enter;
        };
        std::vector<Pending> pending = {{root, 0, true}};
        while (!pending.empty() && found.size() < 4000) {
            const Pending next = pending.back();
            pending.pop_back();
            if (m_freed.Contains(next.control)) {
                if (fault && fault->empty())
                    *fault = "a live tree holds a freed control";
                continue;
            }
            IContainerUI *container = AsContainer(next.control);
            found.push_back({next.control, window, next.control == root, next.partLevels > 0,
                             container != nullptr});
            // A cover is held by the control it covers.
            if (CControlUI *cover = next.control->GetCover())
                pending.push_back({cover, 64, true});
            if (!container || !next.enter || HasOpenDropDown(next.control))
                continue;
            // A list answers its body's items; its header and body are parts of it.
            if (auto *list = dynamic_cast<CListUI *>(next.control)) {
                if (list->GetHeader())
                    pending.push_back({list->GetHeader(), 64, true});
                if (list->GetBody())
                    pending.push_back({list->GetBody(), 1, false});
            }
            // A container's own scroll bars are parts of it.
            if (auto *box = dynamic_cast<CContainerUI *>(next.control))
                for (CScrollBarUI *bar :
                     {box->GetVerticalScrollBar(), box->GetHorizontalScrollBar()})
                    if (bar)
                        pending.push_back({bar, 64, false});
            const int childPart = IsTreeNode(next.control) ? 2 : std::max(0, next.partLevels - 1);
            for (int i = container->GetCount() - 1; i >= 0; --i)
                if (CControlUI *child = container->GetItemAt(i))
                    pending.push_back(
                        {child, !m_freed.Contains(child) && IsTreeNode(child) ? 0 : childPart,
                         true});
        }
        return found;
    }

    std::vector<Found> WalkAll() const
    {
        std::vector<Found> all;
        for (int window : LiveWindows()) {
            std::vector<Found> found = Walk(window);
            all.insert(all.end(), found.begin(), found.end());
        }
        return all;
    }

public:
    // A control known alive: half the time the handler's sender, when a live tree holds it.
    // Items only (not roots, not a tree node's own parts) where it is to leave its parent.
    CControlUI *Target(CControlUI *sender, bool itemOnly, int *window = nullptr)
    {
        std::vector<Found> all = WalkAll();
        if (sender && (m_onSender || Chance(2))) {
            for (const Found &found : all)
                if (found.control == sender && (!itemOnly || (!found.root && !found.part))) {
                    if (window)
                        *window = found.window;
                    return sender;
                }
        }
        std::vector<Found> candidates;
        for (const Found &found : all)
            if (!itemOnly || (!found.root && !found.part))
                candidates.push_back(found);
        if (candidates.empty())
            return nullptr;
        const Found &chosen = candidates[Below(candidates.size())];
        if (window)
            *window = chosen.window;
        return chosen.control;
    }

private:
    // A container of a live tree that takes items: not a tree node, nor one of its parts.
    CContainerUI *TargetContainer()
    {
        std::vector<CContainerUI *> containers;
        for (const Found &found : WalkAll())
            if (found.container && !found.part && !IsTreeNode(found.control) &&
                !HasOpenDropDown(found.control))
                if (auto *container = dynamic_cast<CContainerUI *>(found.control))
                    containers.push_back(container);
        return containers.empty() ? nullptr : containers[Below(containers.size())];
    }

    template <class Action> void OnTarget(CControlUI *sender, const char *what, Action action)
    {
        if (CControlUI *target = Target(sender, false)) {
            Note(std::string("  ") + what + " " + Describe(target));
            action(target);
        }
    }

    // ---- Steps ----

    // A name of the pool (held ones among them); the sanity run gives free names only.
    std::wstring NewName()
    {
        if (m_safeOnly || m_options.skipped.count("HeldNames"))
            return L"free" + std::to_wstring(m_freeNames++);
        return kNames[Below(std::size(kNames))];
    }

    CControlUI *NewControl()
    {
        CControlUI *control = nullptr;
        switch (Below(8)) {
        case 0:
            control = new CButtonUI;
            break;
        case 1: {
            auto *option = new COptionUI;
            option->SetGroup(Chance(2) ? L"g" : L"h");
            control = option;
            break;
        }
        case 2:
            control = Chance(2) ? static_cast<CControlUI *>(new CListLabelElementUI)
                                : new CListTextElementUI;
            break;
        case 3:
            control = Chance(2) ? static_cast<CControlUI *>(new CLabelUI) : new CTextUI;
            break;
        case 4:
            control = Chance(2) ? static_cast<CControlUI *>(new CEditUI) : new CRichEditUI;
            break;
        case 5: {
            auto *node = new CTreeNodeUI;
            if (Chance(2))
                node->AddChildNode(new CTreeNodeUI(node));
            control = node;
            break;
        }
        case 6:
            control = Chance(2) ? static_cast<CControlUI *>(new CDateTimeUI) : new CSliderUI;
            break;
        default: {
            auto *box = new CVerticalLayoutUI;
            auto *inner = new CButtonUI;
            inner->SetName(NewName().c_str());
            box->Add(inner);
            control = box;
            break;
        }
        }
        control->SetName(NewName().c_str());
        control->SetText(L"n");
        return control;
    }

    // Adds a control to a container: at the end, or at any index (out of range too). A
    // control the container refused stays the test's.
    // Whether a container took the control; its init listeners may have taken it elsewhere or
    // deleted it instead, and the container then gives false.
    enum class Placed
    {
        Added,
        Refused,
        TakenByHandler,
    };

    Placed Place(CControlUI *control, bool at)
    {
        CContainerUI *container = TargetContainer();
        if (!container)
            return Placed::Refused;
        const int count = container->GetCount();
        // The sanity run keeps to what containers take: indexes in range, tree views given
        // nodes only; so does a run that skips "Refusals", to look past their faults.
        const bool taken = m_safeOnly || m_options.skipped.count("Refusals");
        if (taken && (container->GetInterface(L"TreeView") != nullptr) != IsTreeNode(control))
            return Placed::Refused;
        const int index = taken ? static_cast<int>(Below(static_cast<size_t>(count + 1)))
                                : static_cast<int>(Below(static_cast<size_t>(count + 5))) - 2;
        CControlUI::LifeCheck life(control);
        const bool added = at ? container->AddAt(control, index) : container->Add(control);
        if (!added && life.IsGone()) {
            Note("  " + Describe(container) + " gave false: a handler deleted the control");
            return Placed::TakenByHandler;
        }
        Note("  " + Describe(control) + (at ? " AddAt " + std::to_string(index) : " Add") + " to " +
             Describe(container) + (added ? "" : " (refused)"));
        if (added)
            return Placed::Added;
        for (const Found &found : WalkAll())
            if (found.control == control)
                return Placed::TakenByHandler;
        // Removed for deletion by a deferred Remove of a handler: out of every tree, queued in
        // its window's clean-up, which still knows it and deletes it; no longer the test's.
        if (!control->GetParent() && control->IsHeld()) {
            CWindowManagerUI *queue = control->GetManager();
            if (queue && queue->Holds(control))
                Fail("a control a handler removed for deletion stays bound: " + Describe(control));
            Note("  " + Describe(container) + " gave false: a handler removed the control for " +
                 "deletion");
            return Placed::TakenByHandler;
        }
        if (control->GetManager() || control->GetParent())
            Fail("a control a container refused keeps its window or parent: " + Describe(control));
        return Placed::Refused;
    }

    void AddNew(bool at, CControlUI *)
    {
        CControlUI *control = NewControl();
        if (Place(control, at) == Placed::Refused)
            control->Delete();
    }

    // By value: the handlers a step runs may have taken or handed back other orphans.
    void DropOrphan(CControlUI *orphan)
    {
        m_orphans.erase(std::remove(m_orphans.begin(), m_orphans.end(), orphan), m_orphans.end());
    }

    // Hands an orphan to a call that may put it in a tree. The call's listeners and handlers
    // run once it is inserted, and must find it the window's then, not the test's: it is the
    // test's again only if it came out alive (a handler may have deleted it) and out of every
    // tree, and a handler did not hand it back already (which made it the test's then).
    template <typename Call> void OfferOrphan(CControlUI *orphan, Call call)
    {
        DropOrphan(orphan);
        CControlUI::LifeCheck life(orphan);
        call();
        if (!life.IsGone() && !m_freed.Contains(orphan) && !orphan->IsHeld() &&
            !orphan->GetManager())
            TakeBack(orphan);
    }

    // A control handed back becomes the test's, unless it is already (a handler handed it back
    // first) or the test's delete operator is destroying it, which it goes with.
    void TakeBack(CControlUI *control)
    {
        if (!IsOrphan(control) && !DestroyedByTheOperatorAlready(control))
            m_orphans.push_back(control);
    }

    void AdoptOrphan()
    {
        if (m_orphans.empty())
            return;
        CControlUI *orphan = m_orphans[Below(m_orphans.size())];
        if (!CheckOrphan(orphan)) {
            DropOrphan(orphan);
            return;
        }
        OfferOrphan(orphan, [&] { Place(orphan, Chance(2)); });
    }

    void DeleteOrphan()
    {
        if (m_orphans.empty())
            return;
        const size_t index = Below(m_orphans.size());
        CControlUI *orphan = m_orphans[index];
        m_orphans.erase(m_orphans.begin() + static_cast<long>(index));
        if (CheckOrphan(orphan))
            DeleteControl(orphan, !m_options.skipped.count("DeleteOp") && Chance(2), "orphan ");
    }

    // A control handed back by its container is the test's: alive and out of every window.
    bool CheckOrphan(CControlUI *orphan)
    {
        if (m_freed.Contains(orphan)) {
            Fail("a control handed back by Remove(c, true) was freed");
            return false;
        }
        return true;
    }

    // Takes the control back from its parent, to delete it or keep it.
    bool TakeOut(CControlUI *control, bool keep)
    {
        CControlUI *parent = control->GetParent();
        auto *container = parent ? dynamic_cast<CContainerUI *>(parent) : nullptr;
        if (!container)
            return false;
        const bool deferred = container->IsDeferredDelete();
        if (!keep)
            container->SetDeferredDelete(Chance(2) && !m_options.skipped.count("Deferred"));
        Note("  Remove " + Describe(control) + " from " + Describe(container) +
             (keep                            ? " keep"
              : container->IsDeferredDelete() ? " deferred"
                                              : " at once"));
        // The container may go with the control, from a handler of its deletion.
        CControlUI::LifeCheck containerLife(container);
        bool removed = false;
        auto *node = dynamic_cast<CTreeNodeUI *>(control);
        auto *parentNode = node ? node->GetParentNode() : nullptr;
        if (!keep && parentNode && Chance(3)) {
            Note("  (through RemoveChildNode)");
            removed = parentNode->RemoveChildNode(node);
        } else if (Chance(4)) {
            const int index = container->GetItemIndex(control);
            removed = container->RemoveAt(index, keep);
        } else {
            removed = container->Remove(control, keep);
        }
        if (!containerLife.IsGone() && !m_freed.Contains(container))
            container->SetDeferredDelete(deferred);
        if (removed && keep) {
            if (IsTreeNode(control)) {
                control->Delete(); // a node keeps its place in its tree view's hierarchy
            } else if (CheckOrphan(control)) {
                if (control->GetManager() != nullptr || control->GetParent() != nullptr)
                    Fail("a control handed back by Remove(c, true) keeps a window or parent");
                TakeBack(control);
            }
        }
        return removed;
    }

    void Remove(CControlUI *sender, bool keep)
    {
        if (CControlUI *control = Target(sender, true))
            TakeOut(control, keep);
    }

    void RemoveAll(CControlUI *sender)
    {
        CControlUI *target = Target(sender, false);
        auto *container = target ? dynamic_cast<CContainerUI *>(target) : nullptr;
        if (!container || IsTreeNode(container) || HasOpenDropDown(container))
            return;
        bool fixedPart = false;
        for (const Found &found : WalkAll())
            if (found.control == container)
                fixedPart = found.part;
        if (fixedPart)
            return;
        std::vector<CControlUI *> children;
        for (int i = 0; i < container->GetCount(); ++i)
            children.push_back(container->GetItemAt(i));
        const bool deleteChildren = Chance(2);
        auto *list = dynamic_cast<CListUI *>(container);
        CContainerUI *owner = list ? list->GetBody() : container;
        owner->SetDeleteChildrenOnRemove(deleteChildren);
        Note("  RemoveAll " + Describe(container) + (deleteChildren ? " deleting" : " keeping") +
             " " + std::to_string(children.size()));
        CControlUI::LifeCheck life(owner);
        container->RemoveAll();
        if (!life.IsGone() && !m_freed.Contains(owner))
            owner->SetDeleteChildrenOnRemove(true);
        if (deleteChildren)
            return;
        for (CControlUI *child : children) {
            if (m_freed.Contains(child) || child->GetParent() != nullptr || child->IsHeld())
                continue;
            if (IsTreeNode(child))
                child->Delete();
            else
                m_orphans.push_back(child);
        }
    }

    void Move(CControlUI *sender)
    {
        CControlUI *control = Target(sender, true);
        if (!control || IsTreeNode(control) || !TakeOut(control, true))
            return;
        if (!m_orphans.empty() && m_orphans.back() == control)
            OfferOrphan(control, [&] { Place(control, Chance(2)); });
    }

    void Rename(CControlUI *sender)
    {
        int window = -1;
        CControlUI *target = Target(sender, false, &window);
        if (!target)
            return;
        std::wstring name;
        // The sanity run gives free names only: no two controls of a window share one.
        switch (m_safeOnly || m_options.skipped.count("HeldNames") ? 0 : Below(3)) {
        case 0:
            name = L"free" + std::to_wstring(m_freeNames++);
            break;
        case 1: {
            std::vector<Found> all = WalkAll();
            name = all[Below(all.size())].control->GetName().GetData();
            break;
        }
        default:
            name = kNames[Below(std::size(kNames))];
            break;
        }
        CWindowManagerUI &manager = m_windows[window]->Manager();
        switch (Below(3)) {
        case 0:
            Note("  RenameControl " + Describe(target) + " to '" + Narrow(name) + "'");
            manager.RenameControl(target, name.c_str());
            break;
        case 1: {
            // The name index told of a rename the caller made itself.
            const std::wstring old = target->GetName().GetData();
            Note("  SetName+IndexName " + Describe(target) + " to '" + Narrow(name) + "'");
            target->SetName(name.c_str());
            if (target->GetManager() == &manager)
                manager.IndexName(target, old.c_str());
            break;
        }
        default:
            Note("  SetName " + Describe(target) + " to '" + Narrow(name) + "'");
            target->SetName(name.c_str());
            break;
        }
    }

    void AttachNewRoot()
    {
        std::vector<int> windows = LiveWindows();
        if (windows.empty())
            return;
        Seat &window = *m_windows[windows[Below(windows.size())]];
        if (!m_orphans.empty() && Chance(2)) {
            CControlUI *orphan = m_orphans.back();
            if (!CheckOrphan(orphan)) {
                DropOrphan(orphan);
                return;
            }
            Note("  AttachRootControl orphan " + Describe(orphan));
            bool attached = false;
            OfferOrphan(orphan, [&] { attached = window.Manager().AttachRootControl(orphan); });
            if (attached && window.Manager().GetRoot() == orphan) {
                RECT client;
                GetClientRect(window.Handle(), &client);
                orphan->SetPos(client, false);
            }
            return;
        }
        Note("  AttachRootControl a new tree");
        window.AttachSkin(Chance(2) ? kSkin : kSmallSkin);
    }

    void AttachSameRoot()
    {
        std::vector<int> windows = LiveWindows();
        if (windows.empty())
            return;
        CWindowManagerUI &manager = m_windows[windows[Below(windows.size())]]->Manager();
        Note("  AttachRootControl the present root");
        manager.AttachRootControl(manager.GetRoot());
    }

    void Focus(CControlUI *sender)
    {
        int window = -1;
        CControlUI *target = Target(sender, false, &window);
        if (!target)
            return;
        CWindowManagerUI &manager = m_windows[window]->Manager();
        switch (Below(5)) {
        case 0:
            Note("  SetFocus " + Describe(target));
            target->SetFocus();
            break;
        case 1:
            Note("  manager SetFocus " + Describe(target));
            manager.SetFocus(target, Chance(2));
            break;
        case 2:
            Note("  SetFocusDeferred " + Describe(target));
            manager.SetFocusDeferred(target);
            break;
        case 3:
            Note("  MoveFocusToNextTabStop");
            manager.MoveFocusToNextTabStop(Chance(2));
            break;
        default:
            Note("  manager SetFocus(null)");
            manager.SetFocus(nullptr, Chance(2));
            break;
        }
    }

    void Enable(CControlUI *sender)
    {
        CControlUI *target = Target(sender, false);
        if (!target)
            return;
        const bool on = Chance(2);
        const char *what[] = {"SetEnabled", "SetMouseEnabled", "SetKeyboardEnabled",
                              "SetMouseChildEnabled"};
        const size_t which = Below(4);
        Note(std::string("  ") + what[which] + "(" + (on ? "true" : "false") + ") " +
             Describe(target));
        if (which == 0)
            target->SetEnabled(on);
        else if (which == 1)
            target->SetMouseEnabled(on);
        else if (which == 2)
            target->SetKeyboardEnabled(on);
        else if (auto *container = dynamic_cast<CContainerUI *>(target))
            container->SetMouseChildEnabled(on);
    }

    void Toggle(CControlUI *sender, const char *what, void (CControlUI::*set)(bool))
    {
        CControlUI *target = Target(sender, false);
        if (!target)
            return;
        const bool on = Chance(2);
        Note(std::string("  ") + what + "(" + (on ? "true" : "false") + ") " + Describe(target));
        (target->*set)(on);
    }

    void Timer(CControlUI *sender, bool set)
    {
        CControlUI *target = Target(sender, false);
        if (!target || !target->GetManager())
            return;
        CWindowManagerUI *manager = target->GetManager();
        const UINT id = 1 + static_cast<UINT>(Below(3));
        if (set) {
            // A registration given a control of another window or one handed back, now and
            // then: the window must refuse what its tree does not hold.
            CControlUI *control = Chance(3) ? AnyControl(manager) : target;
            if (!control)
                return;
            Note("  SetTimer " + Describe(control) + " " + std::to_string(id) + " on window of " +
                 Describe(target));
            // Long periods: the ticks the test sends itself are the only ones, so that a seed
            // runs the same way every time.
            const bool foreign = NotHeldBy(*manager, control);
            const bool accepted = manager->SetTimer(control, id, 600000);
            if (foreign)
                CheckRefused("SetTimer", accepted, manager->KillTimer(control, id));
            return;
        }
        switch (Below(4)) {
        case 0:
            Note("  KillControlTimers " + Describe(target));
            manager->KillControlTimers(target);
            break;
        case 1:
            Note("  RemoveAllTimers of the window of " + Describe(target));
            manager->RemoveAllTimers();
            break;
        default:
            Note("  KillTimer " + Describe(target) + " " + std::to_string(id));
            manager->KillTimer(target, id);
            break;
        }
    }

    void CloseWindow()
    {
        std::vector<int> windows = LiveWindows();
        if (windows.empty())
            return;
        const int index = windows[Below(windows.size())];
        Seat &window = *m_windows[index];
        // The object of a frame is deleted by its own final message; a test window's object
        // may be deleted from outside its messages.
        switch (m_depth > 0 || window.IsFrame() ? Below(3) : Below(4)) {
        case 0:
            Note("  DestroyWindow " + std::to_string(index));
            DestroyWindow(window.Handle());
            break;
        case 1:
            Note("  post WM_CLOSE to " + std::to_string(index));
            window.Post(WM_CLOSE);
            break;
        case 2:
            if (auto *frame = dynamic_cast<FrameSeat *>(&window)) {
                Note("  Close frame " + std::to_string(index));
                frame->Close();
            } else {
                Note("  send WM_CLOSE to " + std::to_string(index));
                window.Send(WM_CLOSE);
            }
            break;
        default:
            Note("  delete the window object " + std::to_string(index));
            m_windows[index].reset();
            break;
        }
    }

    void DeleteHeld(CControlUI *sender, bool byOperator)
    {
        if (CControlUI *control = Target(sender, true))
            DeleteControl(control, byOperator);
    }

    // Whether the test's own delete operator is destroying the control already, or a container
    // above it: the tree stays whole while the destroy listeners run, so a handler reaches it.
    bool DestroyedByTheOperatorAlready(CControlUI *control) const
    {
        for (CControlUI *above = control; above; above = above->GetParent())
            if (m_operatorDeleting.count(above))
                return true;
        return false;
    }

    // Deletes a control the test reaches, by Delete or by the delete operator. A control the
    // delete operator is destroying already is not deleted with it again, as an application
    // may not: that would destroy it twice. Its Delete only takes it out of its tree: it goes
    // with that operator's deletion, which gives it back as that deletion's own frames allow.
    void DeleteControl(CControlUI *control, bool byOperator, const char *what = "")
    {
        const std::string name = Describe(control);
        const bool destroyedAlready = DestroyedByTheOperatorAlready(control);
        if (byOperator && destroyedAlready) {
            Note(std::string("  delete ") + what + name +
                 " left: the delete operator is destroying it already");
            return;
        }
        Note(std::string("  ") + (byOperator ? "delete " : "Delete() ") + what + name);
        m_deleted[control] = name;
        m_deletedUntilTheTurn.emplace_back(control, name);
        if (m_handlerDepth > 0 && !destroyedAlready) {
            auto *rich = dynamic_cast<CRichEditUI *>(control);
            m_deletedInHandler.push_back(
                {control, name, byOperator, rich ? rich->GetTextHost() : nullptr});
            m_awaitingTurn.push_back(m_deletedInHandler.back());
            if (!byOperator)
                control->DestroyListeners.Add(DestroyProbeDelegate(&m_destroyProbe));
        }
        if (byOperator) {
            m_operatorDeleting.insert(control);
            delete control;
            m_operatorDeleting.erase(control);
        } else {
            control->Delete();
        }
    }

    // The framework gives back what a handler deleted only once its own code that called the
    // handler has returned: while the handler runs, every control it deleted is still there
    // (destroyed, after the delete operator, but not freed).
    void CheckNothingFreedUnderHandler()
    {
        for (const DeletedInHandler &deleted : m_deletedInHandler) {
            if (m_freed.Contains(deleted.control)) {
                Fail("a control deleted inside a handler was freed before the framework's code "
                     "that called the handler returned: " +
                     deleted.name);
                return;
            }
            if (deleted.textHost && m_freed.Contains(deleted.textHost)) {
                Fail("a rich edit's text host was freed while a handler ran: " + deleted.name);
                return;
            }
            // Delete keeps it whole until then; the delete operator destroys it at once.
            if (!deleted.byOperator && m_destroyProbe.destroyed.count(deleted.control)) {
                Fail("a control that a handler deleted by Delete was destroyed before the "
                     "framework's code that called the handler returned: " +
                     deleted.name);
                return;
            }
        }
    }

    // A step called from outside any message returns to the test with what its handlers
    // deleted still there: the framework gives it back at the next turn of the message loop,
    // not as its own outermost code returns (the step's call may have gone on past it).
    void CheckNothingFreedBeforeTheLoopTurns()
    {
        for (const DeletedInHandler &deleted : m_awaitingTurn) {
            if (m_freed.Contains(deleted.control)) {
                Fail("a control deleted inside a handler was freed before the message loop "
                     "turned: " +
                     deleted.name);
                return;
            }
            if (deleted.textHost && m_freed.Contains(deleted.textHost)) {
                Fail("a rich edit's text host was freed before the message loop turned: " +
                     deleted.name);
                return;
            }
        }
    }

    // A call into the framework that opens and closes frames of its own and changes nothing.
    void ProbeInnerFrame()
    {
        for (const Found &found : WalkAll())
            if (auto *container = dynamic_cast<CContainerUI *>(found.control))
                if (container->GetCount() > 0 && !HasOpenDropDown(container)) {
                    container->SetItemIndex(container->GetItemAt(0), 0);
                    return;
                }
    }

    // A handler's own message loop: runs what waits until the queue is empty, the manager's
    // deferred deletions among it.
    void NestedLoop()
    {
        MSG message;
        int count = 0;
        for (; count < 500 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++count)
            TestWindow::Dispatch(message);
        Note("  nested loop ran " + std::to_string(count));
    }

    // Deletes a control (half the time one the test holds out of every tree), then turns a
    // loop of its own, as a handler that takes something away and waits may: inside a
    // handler, the loop's turn gives back nothing while the framework's code is on the stack.
    void DeleteThenLoop(CControlUI *sender)
    {
        const bool byOperator = !m_options.skipped.count("DeleteOp") && Chance(2);
        if (!m_orphans.empty() && Chance(2)) {
            const size_t index = Below(m_orphans.size());
            CControlUI *orphan = m_orphans[index];
            m_orphans.erase(m_orphans.begin() + static_cast<long>(index));
            if (CheckOrphan(orphan))
                DeleteControl(orphan, byOperator, "orphan ");
        } else if (CControlUI *control = Target(sender, true)) {
            DeleteControl(control, byOperator);
        }
        NestedLoop();
    }

    // A modal frame: its loop runs what waits (input posted to the other windows among it)
    // until the close posted to it first.
    void ModalLoop()
    {
        if (m_depth > 1)
            return;
        std::vector<int> windows = LiveWindows();
        for (int index : windows)
            if (Chance(2)) {
                m_windows[index]->Post(WM_LBUTTONDOWN, MK_LBUTTON,
                                       MAKELPARAM(Below(kWidth), Below(kHeight)));
                m_windows[index]->Post(WM_LBUTTONUP, 0, MAKELPARAM(Below(kWidth), Below(kHeight)));
            }
        auto *frame = new SelfDeletingFrame(kSmallSkin);
        frame->Create(nullptr, L"modal", WS_POPUP, 0, 0, 0, 80, 60);
        frame->SendMessage(WM_NULL);
        frame->PostMessage(WM_CLOSE);
        Note("  ShowModal a frame");
        frame->ShowModal();
    }

    // Closes a window (a frame, which holds its final message, when there is one) from a loop
    // the step runs, from inside whatever handler runs the step: a framework dialog's modal
    // loop (the dialog owned by that window, by another one or by none) whose timer or focus
    // change closes it, a message box's loop during which the window's own timer closes it,
    // or a nested loop that ends before the handler returns. The window's final message must
    // come once, at the turn of the loop after the step (CheckFinalMessagesCame).
    void CloseFromLoop()
    {
        if (m_depth > 1)
            return;
        const std::vector<int> windows = LiveWindows();
        if (windows.empty())
            return;
        std::vector<int> frames;
        for (int index : windows)
            if (m_windows[index]->IsFrame())
                frames.push_back(index);
        const int target =
            frames.empty() ? windows[Below(windows.size())] : frames[Below(frames.size())];
        const int owner = Chance(2) ? target : Chance(2) ? windows[Below(windows.size())] : -1;
        const HWND targetWindow = m_windows[target]->Handle();
        const HWND ownerWindow = owner < 0 ? nullptr : m_windows[owner]->Handle();
        auto *targetFrame =
            frames.empty() ? nullptr : static_cast<FrameSeat *>(m_windows[target].get());
        const int how = static_cast<int>(Below(targetFrame ? 4 : 3));
        const int way = static_cast<int>(Below(3));
        const char *const kHows[] = {"a dialog's timer", "a dialog's focus change", "a nested loop",
                                     "the window's timer in a message box"};
        const char *const kWays[] = {"DestroyWindow", "post WM_CLOSE", "send WM_CLOSE"};
        Note("  close " + std::to_string(target) + " by " + kWays[way] + " from " + kHows[how] +
             (owner < 0 ? std::string(", owner none") : ", owner " + std::to_string(owner)));
        auto fired = std::make_shared<bool>(false);
        auto close = [targetWindow, way, fired] {
            if (*fired)
                return false;
            *fired = true;
            if (!IsWindow(targetWindow))
                return true;
            if (way == 0)
                DestroyWindow(targetWindow);
            else if (way == 1)
                PostMessageW(targetWindow, WM_CLOSE, 0, 0);
            else
                SendMessageW(targetWindow, WM_CLOSE, 0, 0);
            return true;
        };
        if (how == 2) {
            close();
            NestedLoop();
        } else if (how == 3) {
            CloseFromMessageBox(*targetFrame, ownerWindow, close);
        } else {
            CloseFromDialog(ownerWindow, how == 1, close);
        }
    }

    // A framework dialog's modal loop: at the dialog's timer, or at the focus change that a
    // Tab key posted to it makes (its timer stands in after a few ticks), the window closes,
    // and the dialog after it.
    void CloseFromDialog(HWND owner, bool byFocus, const std::function<bool()> &close)
    {
        auto *dialog = new SelfDeletingFrame(kSmallSkin);
        const HWND dialogWindow = dialog->Create(owner, L"closing", WS_POPUP, 0, 0, 0, 80, 60);
        if (!dialogWindow)
            return;
        auto ticks = std::make_shared<int>(0);
        dialog->onNotify = [byFocus, close, dialogWindow, ticks](NotifyMessage &message) {
            const bool timer = message.type == L"timer";
            const bool focus = message.type == L"setfocus" || message.type == L"killfocus";
            if (timer)
                ++*ticks;
            if ((byFocus ? focus || *ticks > 5 : timer) && close())
                PostMessageW(dialogWindow, WM_CLOSE, 0, 0);
        };
        CWindowManagerUI &manager = dialog->GetManager();
        manager.SetTimer(manager.GetRoot(), 1, 10);
        if (byFocus)
            PostMessageW(dialogWindow, WM_KEYDOWN, VK_TAB, 1);
        Note("  ShowModal a dialog");
        dialog->ShowModal();
    }

    // A message box's loop: the window's own timer closes it, and a timer of the thread closes
    // the box once the window is closed (or went some other way).
    void CloseFromMessageBox(FrameSeat &target, HWND owner, const std::function<bool()> &close)
    {
        SelfDeletingFrame *frame = target.Frame();
        CControlUI *root = frame ? frame->GetManager().GetRoot() : nullptr;
        if (!root)
            return;
        const HWND targetWindow = frame->GetHWND();
        auto closed = std::make_shared<bool>(false);
        frame->onNotify = [close, closed](NotifyMessage &message) {
            if (message.type == L"timer" && close())
                *closed = true;
        };
        frame->GetManager().SetTimer(root, 0x51, 10);
        static std::function<void()> boxTick;
        boxTick = [closed, targetWindow] {
            if (!*closed && IsWindow(targetWindow))
                return;
            EnumThreadWindows(
                GetCurrentThreadId(),
                [](HWND window, LPARAM) -> BOOL {
                    wchar_t title[32] = {};
                    GetWindowTextW(window, title, 32);
                    if (std::wcscmp(title, kBoxTitle) == 0)
                        PostMessageW(window, WM_COMMAND, IDOK, 0);
                    return TRUE;
                },
                0);
        };
        const UINT_PTR tick = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
            if (boxTick)
                boxTick();
        });
        Note("  MessageBox");
        MessageBoxW(owner, L"closing", kBoxTitle, MB_OK);
        KillTimer(nullptr, tick);
        boxTick = nullptr;
        // The window went some other way first: its handler is no more to run.
        if (SelfDeletingFrame *still = target.Frame())
            if (still->GetHWND() == targetWindow)
                still->onNotify = nullptr;
    }

    void ArmHook()
    {
        if (m_hooks.size() >= kMaxHooks)
            return;
        const auto kind = static_cast<HookKind>(Below(kHookKinds));
        if (m_options.skipped.count(kHookNames[static_cast<int>(kind)]))
            return;
        Kind action = Pick().kind;
        if (action == Kind::ArmHook)
            action = Kind::NestedLoop;
        // A quarter of the handlers take away what they fired for, or close its window.
        bool onSender = false;
        if (Chance(4)) {
            const Kind away[] = {Kind::DeleteHeld, Kind::DeleteOp,   Kind::CloseWindow,
                                 Kind::Remove,     Kind::RemoveKeep, Kind::Move};
            action = away[Below(std::size(away))];
            onSender = true;
        }
        auto hook = std::make_unique<Hook>(*this, kind, action, 1 + static_cast<int>(Below(2)),
                                           std::string(kHookNames[static_cast<int>(kind)]) + "#" +
                                               std::to_string(m_hooks.size()));
        hook->notifyType = kind == HookKind::FocusNotifier
                               ? (Chance(2) ? L"setfocus" : L"killfocus")
                               : kNotifyTypes[Below(std::size(kNotifyTypes))];
        hook->filterMessage = kFilterMessages[Below(std::size(kFilterMessages))];
        hook->onSender = onSender;
        std::string where;
        switch (kind) {
        case HookKind::Notifier:
        case HookKind::FocusNotifier:
        case HookKind::MessageFilter:
        case HookKind::PreMessageFilter:
        case HookKind::Accelerator:
        case HookKind::FinalMessage: {
            std::vector<int> windows = LiveWindows();
            if (windows.empty())
                return;
            const int index = windows[Below(windows.size())];
            CWindowManagerUI &manager = m_windows[index]->Manager();
            if (kind == HookKind::MessageFilter)
                manager.AddMessageFilter(hook.get());
            else if (kind == HookKind::PreMessageFilter)
                manager.AddPreMessageFilter(hook.get());
            else if (kind == HookKind::Accelerator)
                manager.AddTranslateAccelerator(hook.get());
            else if (kind == HookKind::FinalMessage && m_windows[index]->IsFrame())
                m_windows[index]->SetFinalHook(hook.get());
            else if (kind == HookKind::FinalMessage)
                return;
            else
                manager.AddNotifier(hook.get());
            where = "window " + std::to_string(index);
            break;
        }
        case HookKind::FindVisitor: {
            // Runs at once: a visitor of FindControl that runs a step on the controls it visits.
            CControlUI *target = Target(nullptr, false);
            if (!target)
                return;
            Note("  FindControl on " + Describe(target) + " with a visitor -> " + StepName(action));
            Hook *visitor = hook.get();
            m_hooks.push_back(std::move(hook));
            const UINT flags[] = {0, FindVisibleOnly, FindSelfFirst, FindTopFirst,
                                  FindEnabledOnly | FindPrune};
            target->FindControl(
                [](CControlUI *control, void *data) -> CControlUI * {
                    static_cast<Hook *>(data)->OnVisit(control);
                    return nullptr;
                },
                visitor, flags[Below(std::size(flags))]);
            return;
        }
        default: {
            CControlUI *target = Target(nullptr, false);
            if (!target)
                return;
            CDelegateList &list = kind == HookKind::NotifyListener      ? target->NotifyListeners
                                  : kind == HookKind::SizeListener      ? target->SizeListeners
                                  : kind == HookKind::PaintListener     ? target->PaintListeners
                                  : kind == HookKind::InitListener      ? target->InitListeners
                                  : kind == HookKind::DestroyListener   ? target->DestroyListeners
                                  : kind == HookKind::PostPaintListener ? target->PostPaintListeners
                                                                        : target->EventListeners;
            list.Add(HookDelegate(hook.get()));
            hook->target = target;
            // Half the focus-event listeners take their own control out of its window, or
            // move it: the control's own handling of the event stops there.
            if (kind == HookKind::FocusEvent && Chance(2))
                hook->TakeAwaySender(Chance(2) ? Kind::RemoveKeep : Kind::Move);
            // Now and then a second listener of the same list, after the first: it must not
            // run once the first has deleted the control.
            if (Chance(2) && m_hooks.size() + 1 < kMaxHooks) {
                if (Chance(2)) {
                    action = Chance(2) ? Kind::DeleteOp : Kind::DeleteHeld;
                    hook->TakeAwaySender(action);
                }
                auto second =
                    std::make_unique<Hook>(*this, kind, Kind::Input, 2, hook->Label() + "'");
                second->notifyType = hook->notifyType;
                second->target = target;
                list.Add(HookDelegate(second.get()));
                m_hooks.push_back(std::move(second));
            }
            if (kind == HookKind::TimerEvent && target->GetManager())
                target->GetManager()->SetTimer(target, 9, 600000);
            if (kind == HookKind::PostPaintListener && target->GetManager())
                target->GetManager()->AddPostPaint(target);
            where = Describe(target);
            break;
        }
        }
        Note("  arm " + std::string(kHookNames[static_cast<int>(kind)]) + "#" +
             std::to_string(m_hooks.size()) + " on " + where + " -> " + StepName(action) +
             (*hook->notifyType ? " on '" + Narrow(hook->notifyType) + "'" : ""));
        m_hooks.push_back(std::move(hook));
    }

    // ---- Registrations ----

    // Each registration of a window, given one of its own controls, one of another window's
    // or one handed back.
    void Register(CControlUI *sender)
    {
        int window = -1;
        CControlUI *target = Target(sender, false, &window);
        if (!target)
            return;
        Seat &seat = *m_windows[window];
        CWindowManagerUI &manager = seat.Manager();
        CControlUI *control = Chance(2) ? target : AnyControl(&manager);
        if (!control)
            return;
        const std::string what = Describe(control) + " with window " + std::to_string(window);
        const bool foreign = NotHeldBy(manager, control);
        switch (Below(9)) {
        case 0: {
            Note("  AddPostPaint " + what);
            const bool accepted = manager.AddPostPaint(control);
            if (foreign)
                CheckRefused("AddPostPaint", accepted, manager.RemovePostPaint(control));
            break;
        }
        case 1: {
            Note("  AddMouseLeaveListener " + what);
            const bool accepted = manager.AddMouseLeaveListener(control);
            if (foreign)
                CheckRefused("AddMouseLeaveListener", accepted,
                             manager.RemoveMouseLeaveListener(control));
            break;
        }
        case 2: {
            Note("  AddNativeWindow " + what);
            const bool accepted = manager.AddNativeWindow(control, seat.NativeChild());
            // The native window may be registered for a control of the window already.
            if (foreign)
                CheckRefused("AddNativeWindow", accepted, false);
            break;
        }
        case 3: {
            Note("  AddOptionGroup 'g' " + what);
            const wchar_t *group = Chance(2) ? L"g" : L"h";
            const bool accepted = manager.AddOptionGroup(group, control);
            CPointerArray *members = manager.GetOptionGroup(group);
            if (foreign)
                CheckRefused("AddOptionGroup", accepted, members && members->Find(control) >= 0);
            break;
        }
        case 4:
            Note("  SetCapture of window " + std::to_string(window));
            if (Chance(2))
                manager.SetCapture();
            else
                manager.ReleaseCapture();
            break;
        case 5:
            if (auto *option = dynamic_cast<COptionUI *>(control)) {
                Note("  SetGroup " + Describe(option));
                option->SetGroup(Chance(3) ? L"" : Chance(2) ? L"g" : L"h");
            }
            break;
        case 6: {
            // A cover: a new control, or one held elsewhere, which must be refused (a run that
            // skips "Refusals" gives new ones only).
            CControlUI *cover =
                Chance(2) || m_options.skipped.count("Refusals") ? NewControl() : control;
            if (cover == target)
                break;
            const bool fresh = cover != control;
            Note("  SetCover of " + Describe(target) + " to " + Describe(cover) +
                 (fresh ? " (new)" : ""));
            if (!fresh && IsOrphan(cover)) {
                OfferOrphan(cover, [&] { target->SetCover(cover); });
                break;
            }
            target->SetCover(cover);
            if (fresh && target->GetCover() != cover && !cover->IsHeld())
                cover->Delete();
            break;
        }
        case 7:
            // Queued for deletion by a window that does not hold it: a control the test holds
            // out of every tree stays the test's, out of every window (the checks see it).
            if (!m_orphans.empty()) {
                CControlUI *orphan = m_orphans.back();
                if (CheckOrphan(orphan)) {
                    Note("  AddDelayedCleanup orphan " + Describe(orphan) + " with window " +
                         std::to_string(window));
                    manager.AddDelayedCleanup(orphan);
                } else {
                    m_orphans.pop_back();
                }
            }
            break;
        default:
            Note("  InitControls " + Describe(target));
            if (target->GetManager() == &manager)
                manager.InitControls(target, target->GetParent());
            break;
        }
    }

    void Unregister(CControlUI *sender)
    {
        int window = -1;
        CControlUI *target = Target(sender, false, &window);
        if (!target)
            return;
        CWindowManagerUI &manager = m_windows[window]->Manager();
        switch (Below(7)) {
        case 0:
            Note("  RemovePostPaint " + Describe(target));
            manager.RemovePostPaint(target);
            break;
        case 1:
            Note("  RemoveMouseLeaveListener " + Describe(target));
            manager.RemoveMouseLeaveListener(target);
            break;
        case 2:
            Note("  RemoveNativeWindow of window " + std::to_string(window));
            manager.RemoveNativeWindow(m_windows[window]->NativeChild());
            break;
        case 3:
            Note("  RemoveOptionGroup 'g' " + Describe(target));
            manager.RemoveOptionGroup(L"g", target);
            break;
        case 4:
            if (!m_hooks.empty()) {
                Hook *hook = m_hooks[Below(m_hooks.size())].get();
                Note("  remove a handler from window " + std::to_string(window));
                manager.RemoveNotifier(hook);
                manager.RemoveMessageFilter(hook);
                manager.RemovePreMessageFilter(hook);
                manager.RemoveTranslateAccelerator(hook);
            }
            break;
        case 5: {
            // What the window forgets of a control its tree does not hold: nothing it keeps
            // may point at one (a control of its own tree would lose its names and focus).
            CControlUI *other = AnyControl(&manager);
            if (other && other->GetManager() != &manager) {
                Note("  ForgetControl " + Describe(other) + " in window " + std::to_string(window));
                manager.ForgetControl(other);
            }
            break;
        }
        default:
            Note("  Invalidate of window " + std::to_string(window));
            manager.InvalidateAll();
            break;
        }
    }

    // A control another holder keeps (a container of this or another window, a window as its
    // root, a list or combo box that keeps its account) is offered to a container or a window:
    // each must refuse it and leave it where it is.
    void OfferHeld()
    {
        std::vector<Found> all = WalkAll();
        if (all.empty())
            return;
        const Found held = all[Below(all.size())];
        CControlUI *parent = held.control->GetParent();
        CWindowManagerUI *manager = held.control->GetManager();
        bool taken = false;
        if (Chance(3)) {
            std::vector<int> windows = LiveWindows();
            CWindowManagerUI &to = m_windows[windows[Below(windows.size())]]->Manager();
            if (to.GetRoot() == held.control)
                return; // attaching the present root again keeps it
            Note("  AttachRootControl the held " + Describe(held.control));
            taken = to.AttachRootControl(held.control);
        } else {
            CContainerUI *container = TargetContainer();
            if (!container)
                return;
            Note("  offer the held " + Describe(held.control) + " to " + Describe(container));
            taken = Chance(2) ? container->Add(held.control)
                              : container->AddAt(held.control, Index(container->GetCount()));
        }
        if (taken)
            Fail("a control another holder keeps was taken: " + Describe(held.control));
        else if (!m_freed.Contains(held.control) &&
                 (held.control->GetParent() != parent || held.control->GetManager() != manager))
            Fail("a refused control left its holder: " + Describe(held.control));
    }

    // The items of combo boxes whose drop-down is open: the combo box keeps its account of
    // them, the drop-down borrows them.
    std::vector<CControlUI *> LentItems()
    {
        std::vector<CControlUI *> items;
        for (const Found &found : WalkAll())
            if (HasOpenDropDown(found.control)) {
                auto *combo = static_cast<CComboUI *>(found.control);
                for (int i = 0; i < combo->GetCount(); ++i)
                    items.push_back(combo->GetItemAt(i));
            }
        return items;
    }

    void LentItem()
    {
        std::vector<CControlUI *> items = LentItems();
        if (items.empty()) {
            // Opens a drop-down: the next steps find its items lent.
            for (const Found &found : WalkAll())
                if (auto *combo = dynamic_cast<CComboUI *>(found.control)) {
                    Note("  Activate " + Describe(combo));
                    combo->Activate();
                    return;
                }
            return;
        }
        CControlUI *item = items[Below(items.size())];
        auto *combo = dynamic_cast<CComboUI *>(item->GetParent());
        switch (Below(7)) {
        case 0:
            DeleteControl(item, false, "the lent ");
            break;
        case 1:
            if (!m_options.skipped.count("DeleteOp"))
                DeleteControl(item, true, "the lent ");
            break;
        case 2:
            if (combo) {
                Note("  Remove the lent " + Describe(item) + " from its combo box");
                if (combo->Remove(item, true) && !m_freed.Contains(item) && !item->IsHeld())
                    m_orphans.push_back(item);
            }
            break;
        case 3:
            if (combo) {
                Note("  SelectItem of an open combo box");
                combo->SelectItem(Index(combo->GetCount()), Chance(2), Chance(4) != 0);
            }
            break;
        case 4:
            Note("  SetFocus the lent " + Describe(item));
            item->SetFocus();
            break;
        case 5: {
            CContainerUI *container = TargetContainer();
            if (container) {
                Note("  offer the lent " + Describe(item) + " to " + Describe(container));
                if (container->Add(item))
                    Fail("a lent item another holder keeps was taken");
            }
            break;
        }
        default:
            if (combo) {
                Note("  DropDownEnded of a combo box");
                combo->DropDownEnded();
            }
            break;
        }
    }

    // A native child window (an edit box, a date picker) or a rich edit is focused and typed
    // into; now and then its window closes at once, while it has the focus.
    void TypeNative()
    {
        std::vector<Found> typed;
        for (const Found &found : WalkAll())
            if (dynamic_cast<CEditUI *>(found.control) ||
                dynamic_cast<CDateTimeUI *>(found.control) ||
                dynamic_cast<CRichEditUI *>(found.control))
                typed.push_back(found);
        if (typed.empty())
            return;
        const Found chosen = typed[Below(typed.size())];
        Seat &seat = *m_windows[chosen.window];
        HWND window = seat.Handle();
        const RECT place = chosen.control->GetPos();
        const int x = (place.left + place.right) / 2;
        const int y = (place.top + place.bottom) / 2;
        Note("  type into " + Describe(chosen.control) + " of window " +
             std::to_string(chosen.window));
        // A handler of what typing sends (a change, Return, the focus going) that closes the
        // window or takes the box away.
        if (Chance(3) && m_hooks.size() < kMaxHooks) {
            const wchar_t *types[] = {L"textchanged", L"return", L"killfocus", L"setfocus"};
            const Kind actions[] = {Kind::CloseWindow, Kind::DeleteHeld, Kind::DeleteOp,
                                    Kind::NestedLoop, Kind::Remove};
            // Half the rich edits are deleted from inside their own text services' change.
            const bool insideServices = dynamic_cast<CRichEditUI *>(chosen.control) && Chance(2);
            const Kind action = insideServices ? (Chance(2) ? Kind::DeleteOp : Kind::DeleteHeld)
                                               : actions[Below(std::size(actions))];
            auto hook = std::make_unique<Hook>(*this, HookKind::Notifier, action, 1,
                                               "TypingNotifier#" + std::to_string(m_hooks.size()));
            hook->notifyType = insideServices ? L"textchanged" : types[Below(std::size(types))];
            hook->onSender = true;
            seat.Manager().AddNotifier(hook.get());
            Note("  arm a notifier on '" + Narrow(hook->notifyType) + "' -> " + StepName(action));
            m_hooks.push_back(std::move(hook));
        }
        if (auto *rich = dynamic_cast<CRichEditUI *>(chosen.control)) {
            LRESULT ignored = 0;
            rich->TxSendMessage(EM_SETEVENTMASK, 0, ENM_CHANGE, &ignored);
        }
        if (Chance(2)) {
            SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            if (IsWindow(window))
                SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        } else {
            chosen.control->SetFocus();
        }
        const wchar_t keys[] = {L'a', L' ', L'\t', L'\r', L'b'};
        const int count = 1 + static_cast<int>(Below(4));
        for (int i = 0; i < count && IsWindow(window); ++i) {
            const wchar_t key = keys[Below(std::size(keys))];
            // A native child has the focus of the thread; a windowless rich edit reads the
            // window's own messages.
            HWND focus = GetFocus();
            HWND to = focus && IsChild(window, focus) ? focus : window;
            const WPARAM virtualKey = key == L'\r' ? VK_RETURN : key == L'\t' ? VK_TAB : 0;
            if (virtualKey)
                SendMessageW(to, WM_KEYDOWN, virtualKey, 1);
            if (IsWindow(to))
                SendMessageW(to, WM_CHAR, key, 1);
            if (virtualKey && IsWindow(to))
                SendMessageW(to, WM_KEYUP, virtualKey, 0xC0000001);
        }
        if (!IsWindow(window) || !Chance(3))
            return;
        switch (Below(m_depth > 0 || seat.IsFrame() ? 3 : 4)) {
        case 0:
            Note("  DestroyWindow while typing");
            DestroyWindow(window);
            break;
        case 1:
            Note("  send WM_CLOSE while typing");
            SendMessageW(window, WM_CLOSE, 0, 0);
            break;
        case 2:
            Note("  focus another window while typing");
            for (int other : LiveWindows())
                if (m_windows[other]->Handle() != window) {
                    SetFocus(m_windows[other]->Handle());
                    break;
                }
            break;
        default:
            Note("  delete the window object while typing");
            m_windows[chosen.window].reset();
            break;
        }
    }

    void SendNotify(CControlUI *sender)
    {
        int window = -1;
        CControlUI *target = Target(sender, false, &window);
        if (!target)
            return;
        CWindowManagerUI &manager = m_windows[window]->Manager();
        CControlUI *from = Chance(2) ? target : AnyControl(&manager);
        if (!from)
            return;
        const wchar_t *type = kNotifyTypes[1 + Below(std::size(kNotifyTypes) - 1)];
        if (Chance(4) && from->GetManager()) {
            Note("  NotifyAndStay '" + Narrow(type) + "' of " + Describe(from));
            from->NotifyAndStay(type);
            return;
        }
        const bool async = Chance(2);
        Note("  SendNotify '" + Narrow(type) + "' from " + Describe(from) + " through window " +
             std::to_string(window) + (async ? " async" : ""));
        if (Chance(2)) {
            manager.SendNotify(from, type, 0, 0, async);
        } else {
            NotifyMessage message;
            message.type = type;
            message.sender = from;
            manager.SendNotify(message, async);
        }
    }

    // The window's message entry points called directly, as a host application or a
    // framework of its own would.
    void Messages()
    {
        std::vector<int> windows = LiveWindows();
        if (windows.empty())
            return;
        const int index = windows[Below(windows.size())];
        Seat &seat = *m_windows[index];
        CWindowManagerUI &manager = seat.Manager();
        const int x = static_cast<int>(Below(kWidth));
        const int y = static_cast<int>(Below(kHeight));
        const UINT messages[] = {WM_MOUSEMOVE,    WM_LBUTTONDOWN, WM_LBUTTONUP,  WM_KEYDOWN,
                                 WM_CHAR,         WM_TIMER,       WM_MOUSELEAVE, WM_SETFOCUS,
                                 WM_KILLFOCUS,    WM_SIZE,        WM_NCACTIVATE, WM_NCHITTEST,
                                 WM_NCCALCSIZE,   WM_NCPAINT,     WM_SYSCOMMAND, WM_MOUSEHOVER,
                                 WM_GETMINMAXINFO};
        const UINT message = messages[Below(std::size(messages))];
        WPARAM wParam = message == WM_KEYDOWN ? VK_TAB
                        : message == WM_CHAR  ? L'x'
                        : message == WM_TIMER ? Below(256)
                                              : 0;
        LPARAM lParam = MAKELPARAM(x, y);
        MINMAXINFO minMax = {};
        if (message == WM_GETMINMAXINFO)
            lParam = reinterpret_cast<LPARAM>(&minMax);
        if (message == WM_SIZE)
            lParam = MAKELPARAM(kWidth - static_cast<int>(Below(40)), kHeight);
        if (message == WM_NCCALCSIZE || message == WM_NCPAINT)
            lParam = 0;
        if (message == WM_SYSCOMMAND) {
            wParam = SC_KEYMENU;
            lParam = 0;
        }
        switch (Below(6)) {
        case 0: {
            Note("  MessageHandler " + std::to_string(message) + " of window " +
                 std::to_string(index));
            LRESULT result = 0;
            manager.MessageHandler(message, wParam, lParam, result);
            break;
        }
        case 1:
            Note("  PreMessageHandler " + std::to_string(message) + " of window " +
                 std::to_string(index));
            manager.PreMessageHandler(message, wParam, lParam);
            break;
        case 2: {
            MSG queued = {seat.Handle(), message, wParam, lParam, 0, {x, y}};
            if (message == WM_GETMINMAXINFO || message == WM_SIZE)
                queued.message = WM_KEYDOWN;
            Note("  TranslateMessage/TranslateAccelerator " + std::to_string(queued.message) +
                 " to window " + std::to_string(index));
            if (Chance(2))
                CWindowManagerUI::TranslateMessage(&queued);
            else
                manager.TranslateAccelerator(&queued);
            break;
        }
        case 3:
            Note("  send " + std::to_string(message) + " to window " + std::to_string(index));
            seat.Send(message, wParam, lParam);
            break;
        case 4: {
            const bool layered = Chance(2);
            Note(std::string("  SetLayered(") + (layered ? "true" : "false") + ") of window " +
                 std::to_string(index));
            manager.SetLayered(layered);
            if (layered) {
                manager.SetLayeredOpacity(static_cast<BYTE>(128 + Below(128)));
                manager.SetOpacity(static_cast<BYTE>(128 + Below(128)));
            }
            break;
        }
        default: {
            const std::wstring size =
                std::to_wstring(kWidth - Below(60)) + L"," + std::to_wstring(kHeight - Below(60));
            Note("  SetWindowAttribute size " + Narrow(size) + " of window " +
                 std::to_string(index));
            manager.SetWindowAttribute(L"size", size.c_str());
            break;
        }
        }
    }

    // The manager's own way of holding a control across a call out: a step runs while it
    // holds one, which the step may take away.
    void HoldWhile(CControlUI *sender)
    {
        int window = -1;
        CControlUI *target = Target(sender, false, &window);
        if (!target || m_depth >= kMaxHandlerDepth)
            return;
        CWindowManagerUI &manager = m_windows[window]->Manager();
        CControlUI *held = Chance(3) ? AnyControl(&manager) : target;
        if (!held)
            return;
        Note("  hold " + Describe(held) + " in window " + std::to_string(window));
        const bool foreign = NotHeldBy(manager, held);
        CWindowManagerUI::HeldControl hold(manager, held);
        if (foreign && hold)
            Fail("a HeldControl holds a control its window does not hold: " + Describe(held));
        const Kind kinds[] = {Kind::DeleteHeld,  Kind::Remove, Kind::Move,
                              Kind::CloseWindow, Kind::Api,    Kind::NestedLoop};
        FireHook("held", "HeldControl", kinds[Below(std::size(kinds))], held, false);
        if (hold && m_freed.Contains(hold.Get()))
            Fail("a HeldControl points at a freed control");
    }

    // What a container does as it takes an item, done again with what it recorded, or (unless
    // "Foreign" is skipped) with an owner of another tree: the window or list must keep no
    // pointer that the tree does not hold.
    void Rewire(CControlUI *sender)
    {
        int window = -1;
        CControlUI *target = Target(sender, false, &window);
        if (!target || !target->GetManager() || !target->GetParent())
            return;
        const bool foreign = !m_options.skipped.count("Foreign") && Chance(3);
        if (auto *item = static_cast<IListItemUI *>(target->GetInterface(L"IListItem"))) {
            IListOwnerUI *owner = item->GetOwner();
            CControlUI *ownerControl = owner ? dynamic_cast<CControlUI *>(owner) : nullptr;
            CControlUI *other = foreign ? AnyControl(target->GetManager()) : ownerControl;
            if (other && (dynamic_cast<CListUI *>(other) || dynamic_cast<CComboUI *>(other))) {
                Note("  SetOwner " + Describe(target) + " to " + Describe(other));
                item->SetOwner(other);
                return;
            }
        }
        if (auto *node = dynamic_cast<CTreeNodeUI *>(target)) {
            Note("  SetParentNode/SetTreeView of " + Describe(node) + " again");
            node->SetParentNode(node->GetParentNode());
            node->SetTreeView(node->GetTreeView());
            return;
        }
        if (auto *bar = dynamic_cast<CScrollBarUI *>(target)) {
            Note("  SetOwner of " + Describe(bar) + " again");
            bar->SetOwner(bar->GetOwner());
            return;
        }
        Note("  SetManager " + Describe(target) + " again");
        target->SetManager(target->GetManager(), target->GetParent(), Chance(2));
    }

    void Api(CControlUI *sender)
    {
        CControlUI *target = Target(sender, false);
        if (!target)
            return;
        std::vector<const ApiStep *> fitting;
        for (size_t i = 0; i < kApiStepCount; ++i)
            if (kApiSteps[i].fits(target) && !m_options.skipped.count(kApiSteps[i].name))
                fitting.push_back(&kApiSteps[i]);
        if (fitting.empty())
            return;
        const ApiStep &step = *fitting[Below(fitting.size())];
        Note(std::string("  ") + step.name + " " + Describe(target));
        step.run(*this, target);
    }

    // ---- Input ----

    void SomeInput(int index, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (!m_windows[index] || !m_windows[index]->Handle())
                return;
            Seat &window = *m_windows[index];
            const int x = static_cast<int>(Below(kWidth));
            const int y = static_cast<int>(Below(kHeight));
            const WPARAM keys[] = {VK_TAB, VK_SPACE, VK_RETURN, VK_LEFT, VK_RIGHT,
                                   VK_UP,  VK_DOWN,  VK_HOME,   VK_END,  VK_ESCAPE};
            const size_t what = Below(10);
            Note("  input " + std::to_string(what) + " on window " + std::to_string(index) +
                 " at " + std::to_string(x) + "," + std::to_string(y));
            const LPARAM point = MAKELPARAM(x, y);
            switch (what) {
            case 0:
                for (int step = 0; step < 8 && window.Handle(); ++step)
                    window.Send(WM_MOUSEMOVE, 0, MAKELPARAM(x * step / 8, y * step / 8 + step * 5));
                break;
            case 1:
                window.Send(WM_LBUTTONDOWN, MK_LBUTTON, point);
                if (window.Handle())
                    window.Send(WM_LBUTTONUP, 0, point);
                break;
            case 2:
                window.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, point);
                if (window.Handle())
                    window.Send(WM_LBUTTONUP, 0, point);
                break;
            case 3:
                window.Send(WM_RBUTTONDOWN, MK_RBUTTON, point);
                if (window.Handle())
                    window.Send(WM_RBUTTONUP, 0, point);
                break;
            case 4: {
                const WPARAM key = keys[Below(std::size(keys))];
                window.Send(WM_KEYDOWN, key, 1);
                if (window.Handle())
                    window.Send(WM_KEYUP, key, 0xC0000001);
                break;
            }
            case 5: {
                // Through the message loop, where the pre-message filters see it.
                window.Post(WM_KEYDOWN, keys[Below(std::size(keys))], 1);
                TestWindow::PumpPending();
                break;
            }
            case 6: {
                POINT screen = {x, y};
                ClientToScreen(window.Handle(), &screen);
                window.Send(
                    WM_MOUSEWHEEL,
                    MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(Chance(2) ? 120 : -120))),
                    MAKELPARAM(screen.x, screen.y));
                break;
            }
            case 7:
                window.Paint();
                break;
            case 8:
                // A drag: a separator, a header item, a scroll bar's thumb, a slider.
                window.Send(WM_LBUTTONDOWN, MK_LBUTTON, point);
                for (int step = 1; step <= 4 && window.Handle(); ++step)
                    window.Send(WM_MOUSEMOVE, MK_LBUTTON,
                                MAKELPARAM(x + step * 7 - 14, y + step * 5 - 10));
                if (window.Handle())
                    window.Send(WM_LBUTTONUP, 0, point);
                break;
            default:
                for (UINT id = 0; id < 256 && window.Handle(); ++id)
                    window.Send(WM_TIMER, id, 0);
                break;
            }
        }
    }

    // Every frame that went got its final message once the loop turned with no framework code
    // on the stack: once at most, as it deletes the object.
    void CheckFinalMessagesCame()
    {
        for (size_t i = 0; i < m_windows.size(); ++i) {
            auto *frame = dynamic_cast<FrameSeat *>(m_windows[i].get());
            if (frame && frame->AwaitsFinal())
                Fail("a window went and its final message had not come when the message loop "
                     "turned with no framework code running (window " +
                     std::to_string(i) + ")");
            if (frame && frame->Finals() > 1)
                Fail("a window got its final message more than once (window " + std::to_string(i) +
                     ")");
        }
    }

    // Windows that went (closed by a step or a handler) are deleted the test's way.
    void Settle()
    {
        // By index: a window that goes runs handlers, which may open others.
        for (size_t i = 0; i < m_windows.size(); ++i) {
            auto *frame = dynamic_cast<FrameSeat *>(m_windows[i].get());
            if (frame && frame->FinalCameEarly())
                Fail("a window's final message, which deletes its object, came while a message "
                     "of the window was being handled (window " +
                     std::to_string(i) + ")");
            // A frame whose final message is still held stays, to be checked at the next
            // turn of the loop.
            if (frame && frame->AwaitsFinal())
                continue;
            if (m_windows[i] && !m_windows[i]->Handle())
                m_windows[i].reset();
        }
        while (LiveWindows().size() < 2 && Open(Chance(2) ? kSkin : kSmallSkin, Chance(4))) {
        }
    }

    // ---- Checks ----

public:
    void Fail(const std::string &what)
    {
        Note("FAILED: " + what);
        if (m_failure.empty())
            m_failure = what;
    }

private:
    bool Check()
    {
        for (int index : LiveWindows())
            CheckWindow(index);
        for (CControlUI *orphan : m_orphans) {
            if (m_freed.Contains(orphan)) {
                Fail("an orphan the test holds was freed");
                continue;
            }
            if (orphan->GetParent() || orphan->GetManager())
                Fail("an orphan the test holds has a parent or a window: " + Describe(orphan));
            // No window holds it: an event its window sent before a handler took it away
            // stops there.
            if (orphan->IsFocused())
                Fail("an orphan the test holds is focused: " + Describe(orphan));
        }
        return m_failure.empty();
    }

    void CheckWindow(int index)
    {
        CWindowManagerUI &manager = m_windows[index]->Manager();
        const std::string where = " (window " + std::to_string(index) + ")";
        std::string fault;
        const std::vector<Found> found = Walk(index, &fault);
        if (!fault.empty()) {
            Fail(fault + where);
            return;
        }
        CControlUI *root = manager.GetRoot();
        std::set<CControlUI *> held;
        for (const Found &f : found) {
            held.insert(f.control);
            if (f.control->GetManager() != &manager)
                Fail("a control of the tree has another window: " + Describe(f.control) + where);
            CControlUI *top = f.control;
            for (int up = 0; up < 512 && top->GetParent(); ++up) {
                top = top->GetParent();
                if (m_freed.Contains(top)) {
                    Fail("a parent chain reaches a freed control from " + Describe(f.control) +
                         where);
                    return;
                }
            }
            // A scroll bar a container made itself is found through its owner.
            auto *bar = dynamic_cast<CScrollBarUI *>(f.control);
            if (top != root && !(bar && f.part && !bar->GetParent()))
                Fail("a parent chain does not end at the root: " + Describe(f.control) + where);
        }
        std::set<std::wstring> names;
        for (const Found &f : found)
            names.insert(f.control->GetName().GetData());
        for (const wchar_t *name : kNames)
            names.insert(name);
        for (const std::wstring &name : names) {
            if (name.empty())
                continue;
            CControlUI *named = manager.FindControlByName(name.c_str());
            if (!named) {
                bool living = false;
                for (const Found &f : found)
                    living = living || f.control->GetName() == name.c_str();
                if (living)
                    Fail("FindControlByName lost a living control's name '" + Narrow(name) + "'" +
                         where);
                continue;
            }
            if (m_freed.Contains(named)) {
                Fail("FindControlByName('" + Narrow(name) + "') returns a freed control" + where);
                continue;
            }
            if (named->GetName() != name.c_str())
                Fail("FindControlByName('" + Narrow(name) + "') returns a control named '" +
                     Narrow(named->GetName().GetData()) + "'" + where);
            if (named->GetManager() != &manager)
                Fail("FindControlByName('" + Narrow(name) +
                     "') returns a control of another window" + where);
            if (!held.count(named))
                Fail("FindControlByName('" + Narrow(name) +
                     "') returns a control the tree does "
                     "not hold: " +
                     Describe(named) + where);
        }
        CControlUI *focus = manager.GetFocus();
        if (focus && m_freed.Contains(focus))
            Fail("the focus is a freed control" + where);
        else if (focus && !held.count(focus) && !HasOpenDropDownAnywhere(found))
            Fail("the focus is a control the tree does not hold: " + Describe(focus) + where);
        for (const wchar_t *group : {L"g", L"h"})
            if (CPointerArray *members = manager.GetOptionGroup(group))
                for (int i = 0; i < members->GetCount(); ++i) {
                    auto *member = static_cast<CControlUI *>(members->GetAt(i));
                    if (m_freed.Contains(member))
                        Fail("an option group holds a freed control" + where);
                    else if (!held.count(member) && !HasOpenDropDownAnywhere(found))
                        Fail("an option group holds a control the tree does not hold: " +
                             Describe(member) + where);
                }
    }

    // What was deleted is given back by a turn of the message loop with no frame of the
    // framework on the stack: once the test's own loop has run, none of it is left waiting.
    void CheckDeletedGivenBack()
    {
        std::vector<std::pair<CControlUI *, std::string>> deleted;
        deleted.swap(m_deletedUntilTheTurn);
        // Past the watch's room, blocks are freed as usual and may be taken again.
        if (m_freed.IsFull())
            return;
        for (const auto &control : deleted) {
            if (!m_freed.Contains(control.first)) {
                Fail("a deleted control was not given back by the turn of the message loop: " +
                     control.second);
                return;
            }
        }
    }

    static bool HasOpenDropDownAnywhere(const std::vector<Found> &found)
    {
        for (const Found &f : found)
            if (HasOpenDropDown(f.control))
                return true;
        return false;
    }

public:
    const std::string &Failure() const { return m_failure; }

private:
    // Handlers are declared first so that they go last: managers and controls point at them.
    DestroyProbe m_destroyProbe;
    std::vector<std::unique_ptr<Hook>> m_hooks;
    std::vector<std::unique_ptr<Seat>> m_windows;
    std::vector<CControlUI *> m_orphans;
    SequenceLog &m_log;
    std::vector<StepKind> m_enabled;
    std::mt19937 m_rng;
    const FreedMemoryWatch &m_freed;
    const Options &m_options;
    bool m_safeOnly;
    int m_depth = 0;
    int m_freeNames = 0;
    std::string m_failure;
    // Every control a step deleted in this sequence (its memory is kept aside, so the address
    // is never another control's), and those deleted by the handlers of the present call out
    // of the framework, which it may not free before it has returned.
    std::map<CControlUI *, std::string> m_deleted;
    // The controls the test's delete operator is destroying, until it returns.
    std::set<CControlUI *> m_operatorDeleting;
    struct DeletedInHandler
    {
        CControlUI *control;
        std::string name;
        bool byOperator;
        // A rich edit's text host: the text services that called the handler may be in it.
        const void *textHost;
    };
    std::vector<DeletedInHandler> m_deletedInHandler;
    // What was deleted since the test's own loop last turned.
    std::vector<std::pair<CControlUI *, std::string>> m_deletedUntilTheTurn;
    // What the handlers of the present step deleted.
    std::vector<DeletedInHandler> m_awaitingTurn;
    int m_handlerDepth = 0;
    bool m_onSender = false;
};

void Hook::Fire(const char *via, CControlUI *sender)
{
    if (sender && m_world.Freed().Contains(sender)) {
        m_world.Fail("a handler (" + m_label + " via " + via + ") was given a freed control");
        return;
    }
    if (m_shots <= 0)
        return;
    --m_shots;
    m_world.FireHook(m_label, via, m_action, sender, true, onSender);
}

void Hook::Notify(NotifyMessage &message)
{
    if (*notifyType && message.type != notifyType)
        return;
    Fire(Narrow(message.type.GetData()).c_str(), message.sender);
}

LRESULT Hook::MessageHandler(UINT message, WPARAM, LPARAM, bool &)
{
    if (filterMessage == 0 || message == filterMessage)
        Fire(m_kind == HookKind::PreMessageFilter ? "pre-message" : "message", nullptr);
    return 0;
}

LRESULT Hook::TranslateAccelerator(MSG *message)
{
    if (filterMessage == 0 || message->message == filterMessage || message->message == WM_KEYDOWN)
        Fire("accelerator", nullptr);
    return S_FALSE;
}

void Hook::OnFinalMessage()
{
    Fire("final message", nullptr);
}

void Hook::OnVisit(CControlUI *control)
{
    Fire("FindControl visitor", control);
}

bool Hook::OnControl(void *parameter)
{
    if (m_kind != HookKind::DestroyListener)
        m_world.ListenerRan(m_label, target);
    switch (m_kind) {
    case HookKind::EventListener:
        Fire("event", static_cast<ControlEvent *>(parameter)->sender);
        break;
    case HookKind::FocusEvent: {
        auto *event = static_cast<ControlEvent *>(parameter);
        if (event->type == EventSetFocus || event->type == EventKillFocus)
            Fire(event->type == EventSetFocus ? "setfocus event" : "killfocus event", target);
        break;
    }
    case HookKind::TimerEvent:
        if (static_cast<ControlEvent *>(parameter)->type == EventTimer)
            Fire("timer", static_cast<ControlEvent *>(parameter)->sender);
        break;
    case HookKind::NotifyListener:
        Fire("notify listener", static_cast<NotifyMessage *>(parameter)->sender);
        break;
    case HookKind::InitListener:
        Fire("init", static_cast<CControlUI *>(parameter));
        break;
    case HookKind::DestroyListener:
        // The control is being destroyed: it is no sender to act on.
        Fire("destroy", nullptr);
        break;
    case HookKind::PostPaintListener:
        Fire("post-paint", static_cast<CControlUI *>(parameter));
        break;
    default:
        Fire(m_kind == HookKind::SizeListener ? "size" : "paint",
             static_cast<CControlUI *>(parameter));
        break;
    }
    return true;
}

// ---- The steps through the controls' own public functions ----

template <class T> bool Is(CControlUI *control)
{
    return dynamic_cast<T *>(control) != nullptr;
}

const wchar_t *const kTexts[] = {L"", L"x", L"a b", L" \t\r\n", L"{a l2}link{/a}", L"line\r\nnext"};

#define SKINUI_STEP(Type, name, reaches, ...)                                                      \
    {                                                                                              \
        name, reaches, &Is<Type>, [](World &w, CControlUI *control) {                              \
            auto *c = dynamic_cast<Type *>(control);                                               \
            (void)w;                                                                               \
            __VA_ARGS__;                                                                           \
        }                                                                                          \
    }

RECT SomeRect(World &w)
{
    const LONG left = static_cast<LONG>(w.Below(kWidth + 20)) - 10;
    const LONG top = static_cast<LONG>(w.Below(kHeight + 20)) - 10;
    // Empty and inverted places too: a control squeezed out of its row gets one.
    return RECT{left, top, left + static_cast<LONG>(w.Below(120)) - 10,
                top + static_cast<LONG>(w.Below(80)) - 10};
}

void PaintInto(World &w, const std::function<void(HDC, const RECT &)> &paint)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT area = w.Chance(2) ? RECT{0, 0, kWidth, kHeight} : SomeRect(w);
    paint(dc, area);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

void SendEvent(World &w, CControlUI *control)
{
    const int types[] = {EventKeyDown,    EventKeyUp,          EventChar,        EventMouseMove,
                         EventMouseLeave, EventMouseEnter,     EventMouseHover,  EventButtonDown,
                         EventButtonUp,   EventDoubleClick,    EventContextMenu, EventScrollWheel,
                         EventKillFocus,  EventSetFocus,       EventWindowSize,  EventSetCursor,
                         EventTimer,      EventRightButtonDown};
    ControlEvent event;
    event.type = types[w.Below(std::size(types))];
    event.sender = w.Chance(4) ? w.AnyControl(control->GetManager()) : control;
    const RECT place = control->GetPos();
    event.mousePoint = {place.left + static_cast<LONG>(w.Below(20)),
                        place.top + static_cast<LONG>(w.Below(20))};
    const wchar_t keys[] = {VK_RETURN, VK_SPACE, VK_TAB, VK_LEFT, VK_DOWN, VK_F4, L'a'};
    event.key = keys[w.Below(std::size(keys))];
    event.wParam = event.type == EventScrollWheel ? (w.Chance(2) ? SB_LINEUP : SB_LINEDOWN)
                   : event.type == EventTimer     ? w.Below(30)
                                                  : event.key;
    event.timestamp = GetTickCount();
    w.Note("    event " + std::to_string(event.type) + (w.Chance(3) ? " by DoEvent" : ""));
    if (w.Chance(3))
        control->DoEvent(event);
    else
        control->Event(event);
}

void SetSomeAttribute(World &w, CControlUI *control)
{
    static const std::pair<const wchar_t *, const wchar_t *const *> kAttributes[] = {
        {L"visible", nullptr},  {L"enabled", nullptr},    {L"selected", nullptr},
        {L"float", nullptr},    {L"mouse", nullptr},      {L"keyboard", nullptr},
        {L"text", nullptr},     {L"width", nullptr},      {L"height", nullptr},
        {L"group", nullptr},    {L"value", nullptr},      {L"selectedid", nullptr},
        {L"name", nullptr},     {L"vscrollbar", nullptr}, {L"showhtml", nullptr},
        {L"readonly", nullptr}, {L"expand", nullptr},     {L"checkbox", nullptr},
        {L"pos", nullptr},      {L"autoplay", nullptr},   {L"sepwidth", nullptr}};
    const wchar_t *const values[] = {L"true", L"false", L"0", L"3",        L"g",
                                     L"x1",   L"-1",    L"",  L"0,0,20,20"};
    const wchar_t *name = kAttributes[w.Below(std::size(kAttributes))].first;
    const wchar_t *value = values[w.Below(std::size(values))];
    w.Note("    attribute " + Narrow(name) + "=\"" + Narrow(value) + "\"");
    if (w.Chance(4))
        control->SetAttributeList((std::wstring(name) + L"=\"" + value + L"\"").c_str());
    else
        control->SetAttribute(name, value);
    if (w.Chance(3)) {
        control->GetAttribute(name);
        control->GetAttributeList(w.Chance(2));
        control->StoreCustomAttribute(L"mine", value);
    }
}

void Scroll(World &w, CContainerUI *c)
{
    switch (w.Below(14)) {
    case 0:
        c->LineUp();
        break;
    case 1:
        c->LineDown();
        break;
    case 2:
        c->PageUp();
        break;
    case 3:
        c->PageDown();
        break;
    case 4:
        c->ScrollToTop();
        break;
    case 5:
        c->ScrollToBottom();
        break;
    case 6:
        c->LineLeft();
        break;
    case 7:
        c->LineRight();
        break;
    case 8:
        c->PageLeft();
        break;
    case 9:
        c->PageRight();
        break;
    case 10:
        c->ScrollToLeftEdge();
        break;
    case 11:
        c->ScrollToRightEdge();
        break;
    case 12:
        c->EnableScrollBar(w.Chance(2), w.Chance(2));
        break;
    default:
        c->SetScrollPos(SIZE{static_cast<LONG>(w.Below(60)), static_cast<LONG>(w.Below(200))});
        break;
    }
}

CTreeNodeUI *SomeNode(World &w, CTreeViewUI *tree)
{
    if (tree->GetCount() == 0 || w.Chance(4))
        return nullptr;
    return dynamic_cast<CTreeNodeUI *>(
        tree->GetItemAt(static_cast<int>(w.Below(tree->GetCount()))));
}

// A message the tree view's handlers of its nodes' parts expect, sent by a part of a node.
void TreeHandler(World &w, CTreeViewUI *tree)
{
    CTreeNodeUI *node = SomeNode(w, tree);
    if (!node)
        return;
    NotifyMessage message;
    const size_t which = w.Below(3);
    message.sender = which == 0   ? static_cast<CControlUI *>(node->GetCheckBox())
                     : which == 1 ? static_cast<CControlUI *>(node->GetFolderButton())
                                  : node;
    message.type = which == 2 ? L"itemdbclick" : L"selectchanged";
    if (!message.sender)
        return;
    if (which == 0)
        tree->OnCheckBoxChanged(&message);
    else if (which == 1)
        tree->OnFolderChanged(&message);
    else
        tree->OnItemDoubleClick(&message);
    tree->Notify(message);
}

const ApiStep kApiSteps[] = {
    // Every control.
    SKINUI_STEP(CControlUI, "SetText", "*::SetText",
                c->SetText(kTexts[w.Below(std::size(kTexts))])),
    SKINUI_STEP(CControlUI, "SetPos", "*::SetPos", c->SetPos(SomeRect(w), w.Chance(2))),
    SKINUI_STEP(CControlUI, "MoveBy", "*::Move",
                c->Move(static_cast<int>(w.Below(21)) - 10, static_cast<int>(w.Below(21)) - 10,
                        w.Chance(2))),
    SKINUI_STEP(CControlUI, "FixedSize", "*::SetFixedWidth *::SetFixedHeight *::GetDesiredSize",
                {
                    if (w.Chance(2))
                        c->SetFixedWidth(static_cast<int>(w.Below(80)));
                    else
                        c->SetFixedHeight(static_cast<int>(w.Below(60)));
                    c->GetDesiredSize(SIZE{static_cast<LONG>(w.Below(200)), 100});
                }),
    SKINUI_STEP(CControlUI, "Event", "*::Event *::DoEvent IListOwnerUI::DoEvent",
                SendEvent(w, c)),
    SKINUI_STEP(CControlUI, "Paint", "*::Paint *::DoPaint *::PostPaint CListBodyUI::PaintItems",
                PaintInto(w,
                          [&](HDC dc, const RECT &area) {
                              if (w.Chance(4))
                                  c->PostPaint(dc, area);
                              else
                                  c->Paint(dc, area, nullptr);
                          })),
    SKINUI_STEP(CControlUI, "Init", "*::Init *::DoInit", c->Init()),
    SKINUI_STEP(CControlUI, "Activate", "*::Activate CComboWnd::Init CComboBodyUI::AddAt",
                c->Activate()),
    SKINUI_STEP(CControlUI, "SetAttribute",
                "*::SetAttribute *::SetAttributeList *::GetAttribute CControlUI::GetAttributeList "
                "CControlUI::StoreCustomAttribute",
                SetSomeAttribute(w, c)),
    SKINUI_STEP(CControlUI, "SetFloat", "CControlUI::SetFloat", c->SetFloat(w.Chance(2))),
    // Containers.
    SKINUI_STEP(CContainerUI, "Scroll",
                "*::SetScrollPos *::LineUp *::LineDown *::PageUp *::PageDown *::ScrollToTop "
                "*::ScrollToBottom *::LineLeft *::LineRight *::PageLeft *::PageRight "
                "*::ScrollToLeftEdge *::ScrollToRightEdge *::EnableScrollBar",
                Scroll(w, c)),
    SKINUI_STEP(CContainerUI, "SetItemIndex", "*::SetItemIndex IContainerUI::SetItemIndex",
                {
                    if (c->GetCount() > 0)
                        c->SetItemIndex(c->GetItemAt(static_cast<int>(w.Below(c->GetCount()))),
                                        w.Index(c->GetCount()));
                }),
    SKINUI_STEP(CContainerUI, "MoveItemRange", "*::MoveItemRange IContainerUI::MoveItemRange",
                {
                    if (c->GetCount() > 0)
                        c->MoveItemRange(c->GetItemAt(static_cast<int>(w.Below(c->GetCount()))),
                                         static_cast<int>(w.Below(3)), w.Index(c->GetCount()));
                }),
    SKINUI_STEP(CContainerUI, "PlaceFloatChild",
                "CContainerUI::PlaceFloatChild CContainerUI::UpdateScrollBars",
                {
                    if (w.Chance(2) && c->GetCount() > 0) {
                        c->GetItemAt(0)->SetFloat(true);
                        c->PlaceFloatChild(0);
                    } else {
                        c->UpdateScrollBars(c->GetPos(), SIZE{static_cast<LONG>(w.Below(400)),
                                                             static_cast<LONG>(w.Below(400))});
                    }
                }),
    // Lists and combo boxes.
    SKINUI_STEP(CListUI, "ListSelectItem", "*::SelectItem IListOwnerUI::SelectItem",
                c->SelectItem(w.Index(c->GetCount()), w.Chance(2), w.Chance(4) != 0)),
    SKINUI_STEP(CListUI, "ExpandItem", "*::ExpandItem IListOwnerUI::ExpandItem",
                c->ExpandItem(w.Index(c->GetCount()), w.Chance(2))),
    SKINUI_STEP(CListUI, "EnsureVisible", "CListUI::EnsureVisible CListBodyUI::ScrollIntoView",
                {
                    if (w.Chance(2) || c->GetCount() == 0)
                        c->EnsureVisible(w.Index(c->GetCount()));
                    else
                        CListBodyUI::ScrollIntoView(
                            *c->GetBody(), *c->GetItemAt(static_cast<int>(w.Below(c->GetCount()))));
                }),
    SKINUI_STEP(CComboUI, "ComboSelectItem", "CComboUI::SelectItem CComboWnd::EnsureVisible",
                c->SelectItem(w.Index(c->GetCount()), w.Chance(2), w.Chance(4) != 0)),
    // List items.
    SKINUI_STEP(CControlUI, "ItemSelect", "*::Select IListItemUI::Select",
                {
                    if (auto *item = static_cast<IListItemUI *>(c->GetInterface(L"IListItem")))
                        item->Select(w.Chance(3) != 0, w.Chance(2));
                }),
    SKINUI_STEP(CControlUI, "ItemExpand", "*::Expand IListItemUI::Expand",
                {
                    if (auto *item = static_cast<IListItemUI *>(c->GetInterface(L"IListItem")))
                        item->Expand(w.Chance(2));
                }),
    SKINUI_STEP(CListContainerElementUI, "SetExpandable", "CListContainerElementUI::SetExpandable",
                c->SetExpandable(w.Chance(2))),
    SKINUI_STEP(CListTextElementUI, "SetColumnText",
                "CListTextElementUI::SetColumnText CListTextElementUI::GetShownText",
                {
                    c->SetColumnText(static_cast<int>(w.Below(3)), kTexts[w.Below(std::size(kTexts))]);
                    c->GetShownText(static_cast<int>(w.Below(3)));
                }),
    SKINUI_STEP(CListHeaderItemUI, "SetDragable", "CListHeaderItemUI::SetDragable",
                c->SetDragable(w.Chance(2))),
    // Trees.
    SKINUI_STEP(CTreeViewUI, "SetItemCheckBox", "CTreeViewUI::SetItemCheckBox",
                c->SetItemCheckBox(w.Chance(2), SomeNode(w, c))),
    SKINUI_STEP(CTreeViewUI, "SetItemExpand", "CTreeViewUI::SetItemExpand",
                c->SetItemExpand(w.Chance(2), SomeNode(w, c))),
    SKINUI_STEP(CTreeViewUI, "TreeButtons",
                "CTreeViewUI::SetVisibleFolderBtn CTreeViewUI::SetVisibleCheckBtn",
                {
                    if (w.Chance(2))
                        c->SetVisibleFolderBtn(w.Chance(2));
                    else
                        c->SetVisibleCheckBtn(w.Chance(2));
                }),
    SKINUI_STEP(CTreeViewUI, "TreeHandlers",
                "CTreeViewUI::OnCheckBoxChanged CTreeViewUI::OnFolderChanged "
                "CTreeViewUI::OnItemDoubleClick CTreeViewUI::Notify",
                TreeHandler(w, c)),
    SKINUI_STEP(CTreeViewUI, "AddBefore", "CTreeViewUI::AddBefore CTreeViewUI::AddAtIndex",
                {
                    CTreeNodeUI *node = new CTreeNodeUI;
                    node->SetName(L"nb");
                    bool added = false;
                    if (w.Chance(2)) {
                        CTreeNodeUI *before = SomeNode(w, c);
                        added = before && c->AddBefore(node, before);
                    } else {
                        added = c->AddAtIndex(node, w.Index(c->GetCount())) >= 0;
                    }
                    if (!added && !node->IsHeld())
                        node->Delete();
                }),
    SKINUI_STEP(CTreeNodeUI, "NodeChildren", "CTreeNodeUI::AddChildNode CTreeNodeUI::RemoveChildNode",
                {
                    if (w.Chance(2)) {
                        auto *child = new CTreeNodeUI(c);
                        if (!c->AddChildNode(child) && !child->IsHeld())
                            child->Delete();
                    } else if (c->GetCountChild() > 0) {
                        c->RemoveChildNode(c->GetChildNode(static_cast<int>(w.Below(c->GetCountChild()))));
                    }
                }),
    SKINUI_STEP(CTreeNodeUI, "NodeSelect", "CTreeNodeUI::Select CTreeNodeUI::SetNodeExpanded",
                {
                    if (w.Chance(3))
                        c->SetNodeExpanded(w.Chance(2));
                    else
                        c->Select(w.Chance(3) != 0, w.Chance(2));
                }),
    // Options, tabs, values.
    SKINUI_STEP(COptionUI, "SetSelected", "COptionUI::SetSelected",
                c->SetSelected(w.Chance(3) != 0, w.Chance(4) != 0)),
    SKINUI_STEP(CTabLayoutUI, "TabSelectItem", "CTabLayoutUI::SelectItem",
                c->SelectItem(w.Index(c->GetCount()), w.Chance(4) != 0)),
    SKINUI_STEP(CProgressUI, "SetValue", "CProgressUI::SetValue",
                c->SetValue(static_cast<int>(w.Below(14)) - 2)),
    SKINUI_STEP(CScrollBarUI, "ScrollBarPos",
                "CScrollBarUI::SetScrollPos CScrollBarUI::SetScrollRange CScrollBarUI::SetLineSize "
                "CScrollBarUI::SetScrollUnit CScrollBarUI::SetShowButton1 "
                "CScrollBarUI::SetShowButton2 CScrollBarUI::SetHorizontal",
                {
                    switch (w.Below(6)) {
                    case 0: c->SetScrollRange(static_cast<int>(w.Below(300))); break;
                    case 1: c->SetLineSize(static_cast<int>(w.Below(30))); break;
                    case 2: c->SetScrollUnit(static_cast<int>(w.Below(30))); break;
                    case 3: c->SetShowButton1(w.Chance(2)); break;
                    case 4: c->SetShowButton2(w.Chance(2)); break;
                    default: c->SetScrollPos(static_cast<int>(w.Below(300)), w.Chance(2)); break;
                    }
                }),
    // Text.
    SKINUI_STEP(CEditUI, "EditSettings",
                "CEditUI::SetReadOnly CEditUI::SetMaxChar CEditUI::SetTipValue",
                {
                    if (w.Chance(2))
                        c->SetReadOnly(w.Chance(2));
                    else if (w.Chance(2))
                        c->SetMaxChar(static_cast<int>(w.Below(5)));
                    else
                        c->SetTipValue(L"tip");
                }),
    SKINUI_STEP(CRichEditUI, "TxSendMessage", "CRichEditUI::TxSendMessage",
                {
                    LRESULT result = 0;
                    const wchar_t *text = kTexts[w.Below(std::size(kTexts))];
                    switch (w.Below(6)) {
                    case 0:
                        c->TxSendMessage(EM_SETEVENTMASK, 0, ENM_CHANGE, &result);
                        break;
                    case 1:
                        c->TxSendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text),
                                         &result);
                        break;
                    case 2:
                        c->TxSendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), &result);
                        break;
                    case 3:
                        c->TxSendMessage(EM_SETSEL, 0, -1, &result);
                        break;
                    case 4:
                        c->TxSendMessage(WM_CHAR, w.Chance(2) ? L'\r' : L'z', 1, &result);
                        break;
                    default:
                        c->TxSendMessage(WM_KEYDOWN, VK_RETURN, 1, &result);
                        break;
                    }
                }),
    SKINUI_STEP(CRichEditUI, "RichSettings",
                "CRichEditUI::SetRichText CRichEditUI::SetTransparent CRichEditUI::SetTextColor "
                "CRichEditUI::SetFont CRichEditUI::SetTextPadding CRichEditUI::OnTxViewChanged "
                "CRichEditUI::OnTxNotify",
                {
                    switch (w.Below(6)) {
                    case 0: c->SetRichText(w.Chance(2)); break;
                    case 1: c->SetTransparent(w.Chance(2)); break;
                    case 2: c->SetTextColor(0xFF000000 | static_cast<DWORD>(w.Below(0xFFFFFF))); break;
                    case 3: c->SetFont(static_cast<int>(w.Below(3)) - 1); break;
                    case 4:
                        c->SetTextPadding(RECT{static_cast<LONG>(w.Below(40)), 0,
                                               static_cast<LONG>(w.Below(40)), 0});
                        break;
                    default:
                        if (w.Chance(2))
                            c->OnTxViewChanged();
                        else
                            c->OnTxNotify(EN_CHANGE, nullptr);
                        break;
                    }
                }),
    SKINUI_STEP(CRichEditUI, "RichMessage", "CRichEditUI::MessageHandler",
                {
                    bool handled = false;
                    const UINT messages[] = {WM_CHAR, WM_KEYDOWN, WM_LBUTTONDOWN, WM_MOUSEWHEEL,
                                             WM_SETFOCUS, WM_KILLFOCUS};
                    const UINT message = messages[w.Below(std::size(messages))];
                    const RECT place = c->GetPos();
                    c->MessageHandler(message, message == WM_CHAR ? L'\t' : VK_RETURN,
                                      MAKELPARAM(place.left + 2, place.top + 2), handled);
                }),
    SKINUI_STEP(CLabelUI, "LabelSettings",
                "CLabelUI::SetShowHtml CLabelUI::SetMultiLine CLabelUI::MeasureText",
                {
                    if (w.Chance(3))
                        c->SetShowHtml(w.Chance(2));
                    else if (w.Chance(2))
                        c->SetMultiLine(w.Chance(2));
                    else
                        c->MeasureText(static_cast<int>(w.Below(100)) - 10);
                }),
    SKINUI_STEP(CDateTimeUI, "UpdateText", "CDateTimeUI::UpdateText", c->UpdateText()),
    SKINUI_STEP(CGifAnimUI, "Gif",
                "CGifAnimUI::PlayGif CGifAnimUI::StopGif CGifAnimUI::DeleteGif "
                "CGifAnimUI::SetBkImage",
                {
                    switch (w.Below(4)) {
                    case 0: c->PlayGif(); break;
                    case 1: c->StopGif(); break;
                    case 2: c->DeleteGif(); break;
                    default: c->SetBkImage(w.Chance(2) ? L"res\\anim.gif" : L"res\\still.gif"); break;
                    }
                }),
    SKINUI_STEP(CLinearLayoutUI, "Separator",
                "CLinearLayoutUI::SetImmediate CLinearLayoutUI::SetSeparatorSize",
                {
                    if (w.Chance(2))
                        c->SetImmediate(w.Chance(2));
                    else
                        c->SetSeparatorSize(static_cast<int>(w.Below(6)));
                }),
};
const size_t kApiStepCount = std::size(kApiSteps);

#undef SKINUI_STEP

// ---- What the steps reach, against the headers ----

// Public functions that neither call out to a handler (a notifier, a listener, a filter, a
// timer, a native window's procedure) nor record a pointer to a control: only what they
// state of their own object changes. A function of the headers that is in no step's list and
// not here fails EveryPublicFunctionThatCallsOutHasAStep: give it a step, or say here why it
// needs none. Functions declared const, constructors (a control made is no one's until a
// container or window takes it) and those of the classes below need no entry.
const char *const kQuietFunctions[] = {
    // Kinds and interfaces asked of a control.
    "*::GetInterface",
    "*::GetItemStyle",
    "IListItemUI::GetOwner",
    "*::GetOwner",
    "IListItemUI::SetIndex",
    "IListItemUI::SetDrawIndex",
    "*::SetIndex",
    "*::SetDrawIndex",
    "CComboWnd::GetManager",
    "WindowImplBase::GetManager",
    "WindowImplBase::GetStyle",
    "WindowImplBase::GetSkinFolder",
    "WindowImplBase::GetSkinFile",
    "CTreeNodeUI::GetLastDescendant",
    // Looks and sizes kept for the next layout or paint, which the Input and Paint steps run.
    "CControlUI::SetPadding",
    "CControlUI::SetFloatOffset",
    "CControlUI::SetFloatRatios",
    "CControlUI::SetMinWidth",
    "CControlUI::SetMaxWidth",
    "CControlUI::SetMinHeight",
    "CControlUI::SetMaxHeight",
    "CControlUI::SetToolTip",
    "CControlUI::SetToolTipWidth",
    "CControlUI::SetShortcut",
    "CControlUI::SetMenuEnabled",
    "CControlUI::SetUserData",
    "CControlUI::SetTag",
    "CControlUI::SetVirtualWnd",
    "CControlUI::Invalidate",
    "CControlUI::MarkNeedsLayout",
    "CControlUI::MarkParentNeedsLayout",
    "CControlUI::DrawImage",
    "CControlUI::DrawImageAt",
    "CControlUI::SetBkColor",
    "CControlUI::SetBkColor2",
    "CControlUI::SetBkColor3",
    "CControlUI::SetBorderColor",
    "CControlUI::SetFocusBorderColor",
    "CControlUI::SetColorHsl",
    "CControlUI::SetBorderSize",
    "CControlUI::SetBorderStyle",
    "CControlUI::SetBorderRound",
    "CControlUI::SetBkImage",
    "CContainerUI::SetInset",
    "*::SetChildPadding",
    "CContainerUI::SetChildAlign",
    "CContainerUI::SetChildVAlign",
    "CLabelUI::SetTextColor",
    "CLabelUI::SetTextPadding",
    "CLabelUI::SetEnabledEffect",
    "CLabelUI::SetShadowOffset",
    "CListUI::SetScrollSelect",
    "CListHeaderItemUI::SetSepWidth",
    "CTreeViewUI::SetItemMinWidth",
    "*::SetItemTextColor",
    "*::SetItemHotTextColor",
    "*::SetSelItemTextColor",
    "*::SetSelItemHotTextColor",
    "CTileLayoutUI::SetItemSize",
    "CTileLayoutUI::SetColumns",
    "CTileLayoutUI::SetChildVPadding",
    "CProgressUI::SetForeImage",
    "CRichEditUI::SetWantTab",
    "CRichEditUI::SetWantReturn",
    "CRichEditUI::SetWantCtrlReturn",
    "CGifAnimUI::SetAutoPlay",
    "CGifAnimUI::SetAutoSize",
    "CChildLayoutUI::SetChildLayoutXML",
    // The provider of a list's texts is the application's object, not a control.
    "*::SetTextProvider",
    // The window's resources and attributes, shared by the controls that name them.
    "CWindowManagerUI::AddWindowCustomAttribute",
    "CWindowManagerUI::SetLayeredImage",
    "CWindowManagerUI::SetOffscreen",
    "CWindowManagerUI::SetUseVirtualWindows",
    "CWindowManagerUI::MarkNeedsLayout",
    "CWindowManagerUI::AddFont",
    "CWindowManagerUI::SetDefaultFont",
    "CWindowManagerUI::GetFont",
    "CWindowManagerUI::GetFontInfo",
    "CWindowManagerUI::GetDefaultFontInfo",
    "CWindowManagerUI::RemoveAllFonts",
    "CWindowManagerUI::AddImage",
    "CWindowManagerUI::GetOrLoadImage",
    "CWindowManagerUI::RemoveAllImages",
    "CWindowManagerUI::AddDefaultAttributeList",
    "CWindowManagerUI::RemoveAllDefaultAttributeLists",
    "CWindowManagerUI::SetAlwaysShareResources",
    "CWindowManagerUI::AddLanguageString",
    "CWindowManagerUI::GetLanguageString",
    "CWindowManagerUI::RemoveAllLanguageStrings",
    "CWindowManagerUI::ReplaceLanguageTokens",
    "CWindowManagerUI::SetInstance",
    "CWindowManagerUI::GetInstance",
    "CWindowManagerUI::GetResourceInstance",
    "CWindowManagerUI::GetInstancePath",
    "CWindowManagerUI::SetResourcePath",
    "CWindowManagerUI::GetResourcePath",
    "CWindowManagerUI::SetSevenZipPackage",
    "CWindowManagerUI::IsSevenZipPackage",
    "CWindowManagerUI::SetResourcePackageMemory",
    "CWindowManagerUI::SetResourcePackageCopy",
    "CWindowManagerUI::SetResourcePackageFile",
    "CWindowManagerUI::GetResourcePackageName",
    "CWindowManagerUI::GetResourcePackageHandle",
    "CWindowManagerUI::IsResourcePackageCached",
    "CWindowManagerUI::CloseResourcePackage",
    "CWindowManagerUI::GetHsl",
    "CWindowManagerUI::GetControlFactories",
    "CWindowManagerUI::Invalidate",
    "CWindowManagerUI::InvalidateAll",
    "CWindowManagerUI::GetModifierKeyState",
    // The native window's own settings.
    "CWindowWnd::CenterWindow",
    "CWindowWnd::SetIcon",
    "CWindowWnd::GetHWND",
    "CWindowWnd::operator HWND",
    "WindowImplBase::GetMessageMap",
    "WindowImplBase::GetResourceType",
    "WindowImplBase::GetPackageFileName",
    "WindowImplBase::GetResourceID",
    "WindowImplBase::GetClassStyle",
    "WindowImplBase::GetSuperClassName",
    "CWindowWnd::GetClassStyle",
    "CWindowWnd::GetSuperClassName",
    "CWindowWnd::GetWindowClassName",
    "*::GetWindowClassName",
    // The code's own checks that a control is still there.
    "LifeCheck::LifeCheck",
    "LifeCheck::~LifeCheck",
    "LifeCheck::IsGone",
};

// Classes that need no entry, and why.
const char *const kQuietClasses[] = {
    // Interfaces to the platform's objects (the text services' host, the ActiveX site and
    // frame, enumerators, a COM reference): the platform calls them, not the application.
    "CTxtWinHost",
    "CActiveXCtrl",
    "CActiveXFrameWnd",
    "CActiveXEnum",
    "CComReference",
    // Code the list items and the native windows share, reached only through their own
    // functions.
    "ListItemCore",
    "ColumnLayout",
    // The application's own provider of a list's texts.
    "IListTextProviderUI",
    // An ActiveX control needs a COM server registered in the prefix: ActiveXTest and
    // WebBrowserTest drive these; the skin of the sequences holds none yet.
    "CActiveXUI",
    "CWebBrowserUI",
    "CActiveXWnd",
};

std::set<std::string> Words(const char *text)
{
    std::set<std::string> words;
    std::istringstream list(text);
    std::string word;
    while (list >> word) {
        // "operator new" and "operator delete" are one name of two words.
        if (word.size() > 8 && word.compare(word.size() - 8, 8, "operator") == 0) {
            std::string next;
            list >> next;
            word += " " + next;
        }
        words.insert(word);
    }
    return words;
}

std::set<std::string> Reached()
{
    std::set<std::string> reached;
    for (const StepKind &step : kSteps)
        for (const std::string &word : Words(step.reaches))
            reached.insert(word);
    for (size_t i = 0; i < kApiStepCount; ++i)
        for (const std::string &word : Words(kApiSteps[i].reaches))
            reached.insert(word);
    return reached;
}

// The headers of the controls and the window, copied beside the test program at its build.
std::vector<PublicFunction> HeaderFunctions(std::vector<std::string> &headers)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder = folder.substr(0, folder.find_last_of(L'\\') + 1) + L"lifetime-headers\\";
    std::vector<PublicFunction> functions;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*.h").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return functions;
    do {
        std::string text;
        if (FILE *file = _wfopen((folder + found.cFileName).c_str(), L"rb")) {
            char buffer[4096];
            for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
                text.append(buffer, read);
            std::fclose(file);
        }
        headers.push_back(Narrow(found.cFileName));
        for (const PublicFunction &function : PublicFunctionsOf(text))
            functions.push_back(function);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return functions;
}

// The tests of this program; those of random sequences are given the quarter of the seeds
// they run.
class ControlLifetimeGenerated : public testing::TestWithParam<uint32_t>
{
};

// Every public function of the controls and the window that calls out or records a control
// has a step that calls it, so that one added later without a step fails here.
TEST_F(ControlLifetimeGenerated, EveryPublicFunctionThatCallsOutHasAStep)
{
    std::vector<std::string> headers;
    const std::vector<PublicFunction> functions = HeaderFunctions(headers);
    ASSERT_GT(headers.size(), 40u) << "the headers beside the test program";
    std::set<std::string> reached = Reached();
    std::set<std::string> quiet(std::begin(kQuietFunctions), std::end(kQuietFunctions));
    const std::set<std::string> quietClasses(std::begin(kQuietClasses), std::end(kQuietClasses));
    std::set<std::string> declared;
    std::vector<std::string> missing;
    for (const PublicFunction &function : functions) {
        const std::string key = function.className + "::" + function.name;
        declared.insert(key);
        declared.insert("*::" + function.name);
        if (function.name[0] == '~')
            declared.insert("*::~");
        if (function.isConst || function.name == function.className ||
            quietClasses.count(function.className))
            continue;
        const std::string any = "*::" + function.name;
        const bool destructor = function.name[0] == '~' && reached.count("*::~");
        if (!reached.count(key) && !reached.count(any) && !quiet.count(key) && !quiet.count(any) &&
            !destructor)
            missing.push_back(key);
    }
    std::string list;
    for (const std::string &key : missing)
        list += "\n  " + key;
    EXPECT_TRUE(missing.empty()) << "public functions with no step and not said to be quiet:"
                                 << list;
    // And no entry names a function the headers do not declare (one renamed or gone).
    std::string stale;
    for (const std::set<std::string> *entries : {&reached, &quiet})
        for (const std::string &entry : *entries)
            if (!declared.count(entry))
                stale += "\n  " + entry;
    EXPECT_TRUE(stale.empty()) << "entries naming no public function of the headers:" << stale;
}

// ---- Running the seeds ----

// The first step after which the sequences of a run hang on purpose, to see the watchdog at
// work; -1 in every other run.
int hangAfterStep = -1;

// Runs the seeds; returns the seeds whose sequence failed a check.
std::vector<uint32_t> RunSeeds(const Options &options, bool safeOnly)
{
    SetUnhandledExceptionFilter(&ReportCrash);
    static void *const ownFaults = AddVectoredExceptionHandler(1, &ReportOwnFault);
    (void)ownFaults;
    UseControlSkinSource();
    SequenceWatchdog watchdog(options.boundMs);
    const auto *program = reinterpret_cast<const BYTE *>(GetModuleHandleW(nullptr));
    const auto *headers = reinterpret_cast<const IMAGE_NT_HEADERS *>(
        program + reinterpret_cast<const IMAGE_DOS_HEADER *>(program)->e_lfanew);
    overflow.programBegin = reinterpret_cast<DWORD64>(program);
    overflow.programEnd = overflow.programBegin + headers->OptionalHeader.SizeOfImage;
    watchdog.SetMoreReport(&WriteOverflowFrames);
    HHOOK windowsGoing =
        SetWindowsHookExW(WH_CBT, &CountWindowsGone, nullptr, GetCurrentThreadId());
    std::vector<uint32_t> failed;
    for (uint32_t seed = options.firstSeed; seed < options.firstSeed + options.seedCount; ++seed) {
        std::printf("seed %u\n", seed);
        std::fflush(stdout);
        FreedMemoryWatch freed(options.unmapped ? FreedMemoryWatch::Unmapped
                                                : FreedMemoryWatch::Poisoned);
        // The log outlives the sequence's windows: what their going does is reported with it.
        SequenceLog log;
        runningSeed = seed;
        runningLog = &log;
        // A sequence hung on purpose is watched from its hang only: on a busy machine opening
        // its windows alone may take longer than the short bound it is run with.
        if (hangAfterStep < 0)
            watchdog.Start(seed, &log);
        {
            World world(seed, freed, options, safeOnly, log);
            world.Open();
            world.Open(kSmallSkin, seed % 2 == 0);
            for (int step = 0; step < kStepsPerSequence; ++step) {
                if (!world.Step(step))
                    break;
                if (step == hangAfterStep)
                    watchdog.Start(seed, &log);
                while (step == hangAfterStep)
                    Sleep(50);
            }
            if (!world.Failure().empty()) {
                failed.push_back(seed);
                std::ostringstream steps;
                for (const std::string &line : log.Lines())
                    steps << "  " << line << "\n";
                ADD_FAILURE() << "seed " << seed << ": " << world.Failure() << "\nsteps:\n"
                              << steps.str()
                              << "reproduce: --gtest_filter=ControlLifetimeGenerated.* --seeds="
                              << seed << ":1";
            }
            log.Add("the sequence's windows go");
        }
        watchdog.Stop();
        runningLog = nullptr;
    }
    if (windowsGoing)
        UnhookWindowsHookEx(windowsGoing);
    return failed;
}

std::string Listed(const std::vector<uint32_t> &seeds)
{
    std::string text;
    for (uint32_t seed : seeds)
        text += (text.empty() ? "" : " ") + std::to_string(seed);
    return text;
}

// Run only by the test below, in a program of its own: its sequence hangs after a step.
TEST_F(ControlLifetimeGenerated, DISABLED_HangsAfterItsFirstStep)
{
    hangAfterStep = 0;
    RunSeeds(ReadOptions(), true);
}

// A sequence that hangs ends its program, with its seed and its steps, once it has run past
// its bound.
TEST_F(ControlLifetimeGenerated, AHangingSequenceIsEndedWithItsSeed)
{
    // A program the watchdog missed is ended at a bound of the test's own, below the test
    // framework's limit.
    const OwnCopyRun run = RunOwnCopy(L"--gtest_filter=ControlLifetimeGenerated."
                                      L"DISABLED_HangsAfterItsFirstStep "
                                      L"--seeds=4242:1 --bound-ms=3000",
                                      120000);
    ASSERT_TRUE(run.started) << "error " << run.startError;
    const std::string &output = run.output;
    EXPECT_EQ(124u, run.exitCode) << output;
    EXPECT_NE(std::string::npos, output.find("HANG in seed 4242")) << output;
    EXPECT_NE(std::string::npos, output.find("step 0:")) << output;
    EXPECT_NE(std::string::npos, output.find("--seeds=4242:1")) << output;
    EXPECT_LT(run.tookMs, 100000u) << "ended within its bound, not by the limit";
}

// The checks themselves raise no false alarm: steps that keep every control in its place
// (adding, renaming, focus, visibility, timers, input, nested loops) hold every invariant.
TEST_F(ControlLifetimeGenerated, SafeStepsHoldEveryInvariant)
{
    Options options = ReadOptions();
    options.seedCount = std::min<uint32_t>(options.seedCount, 10);
    const std::vector<uint32_t> failed = RunSeeds(options, true);
    EXPECT_TRUE(failed.empty()) << "failing seeds: " << Listed(failed);
}

// The seeds to run are split into quarters, a test each, so that each is a test of its own in
// ctest: on a busy machine all of them at once take minutes.
const uint32_t kSeedQuarters = 4;

Options QuarterOf(Options options, uint32_t quarter)
{
    const uint32_t share = (options.seedCount + kSeedQuarters - 1) / kSeedQuarters;
    const uint32_t skipped = std::min(options.seedCount, quarter * share);
    options.firstSeed += skipped;
    options.seedCount = std::min(share, options.seedCount - skipped);
    return options;
}

// Random sequences of every step, directly and from inside every kind of handler.
TEST_P(ControlLifetimeGenerated, RandomSequencesReachNoFreedControl)
{
    const std::vector<uint32_t> failed = RunSeeds(QuarterOf(ReadOptions(), GetParam()), false);
    EXPECT_TRUE(failed.empty()) << "failing seeds: " << Listed(failed);
}

INSTANTIATE_TEST_SUITE_P(, ControlLifetimeGenerated, testing::Range(0u, kSeedQuarters));

} // namespace
