// Generated lifetime sequences: from a seed, windows of a small skin run random steps of the
// public API (adding, removing, moving, renaming, deleting controls, new roots, focus, timers,
// filters, closing windows), directly and from inside every kind of handler, each step
// followed by input and by checks of what must hold of every live tree. Freed memory is kept
// aside while a sequence runs, so a control reached after it is gone faults at once.
//
// Each sequence prints its seed before it starts. A crash prints the seed, the steps that led
// to it and the faulting frames (module+offset: `addr2line -f -C -e <exe> <0x140000000+offset>`).
//
// Seeds to run (default: the fixed range CI runs):
//   --seeds=FIRST:COUNT        on the command line, or SKINUI_LIFETIME_SEEDS=FIRST:COUNT
// Step kinds to leave out (comma-separated names of the step table, e.g. DeleteHeld), and
// to look past the faults they find: "Refusals" adds only what containers take (AddAt in
// range, tree views given nodes only), "HeldNames" gives free names only, "Deferred" removes
// at once only:
//   --skip=NAME,NAME           on the command line, or SKINUI_LIFETIME_SKIP=NAME,NAME
// Every step as it runs, not only on a failure: --verbose or SKINUI_LIFETIME_VERBOSE=1.
// A longer run by hand, from build/win64 with its wine server started:
//   ./wine-run skinui/controls/tests/skinui_controls_ControlLifetimeGeneratedTest.exe
//       --gtest_filter='*RandomSequences*' --seeds=1:2000 --skip=DeleteHeld
// (one command line; ctest -N -V -R ControlLifetimeGenerated shows how ctest runs it).
#include "ComboUI.h"
#include "ComboWnd.h"
#include "ContainerUI.h"
#include "DialogBuilder.h"
#include "FreedMemoryWatch.h"
#include "ListBodyUI.h"
#include "ListHeaderUI.h"
#include "ListLabelElementUI.h"
#include "ListUI.h"
#include "OptionUI.h"
#include "TestWindow.h"
#include "TreeNodeUI.h"
#include "VerticalLayoutUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
const int kMaxHooks = 24;
const int kMaxWindows = 3;
const int kWidth = 240;
const int kHeight = 160;

const wchar_t kSkin[] =
    L"<Window><VerticalLayout name=\"root\">"
    L"<HorizontalLayout name=\"bar\" height=\"30\">"
    L"<Button name=\"b1\" width=\"40\"/><Button name=\"b2\" width=\"40\"/>"
    L"<Option name=\"o1\" group=\"g\" width=\"30\"/>"
    L"<Option name=\"o2\" group=\"g\" width=\"30\" selected=\"true\"/>"
    L"<Slider name=\"s\" width=\"60\" min=\"0\" max=\"10\"/></HorizontalLayout>"
    L"<HorizontalLayout name=\"mid\" height=\"80\">"
    L"<List name=\"list\" width=\"80\"><ListLabelElement name=\"i0\" text=\"a\" height=\"20\"/>"
    L"<ListLabelElement name=\"i1\" text=\"b\" height=\"20\"/></List>"
    L"<TreeView name=\"tree\" width=\"80\"><TreeNode name=\"n0\" text=\"r\">"
    L"<TreeNode name=\"n1\" text=\"c\"/></TreeNode><TreeNode name=\"n2\" text=\"d\"/></TreeView>"
    L"<TabLayout name=\"tabs\"><VerticalLayout name=\"p0\"><Button name=\"pb\" height=\"20\"/>"
    L"</VerticalLayout><VerticalLayout name=\"p1\"><Label name=\"pl\" text=\"x\"/>"
    L"</VerticalLayout></TabLayout></HorizontalLayout>"
    L"<HorizontalLayout name=\"low\" height=\"30\">"
    L"<Combo name=\"combo\" width=\"60\"><ListLabelElement name=\"ci0\" text=\"x\" height=\"20\"/>"
    L"<ListLabelElement name=\"ci1\" text=\"y\" height=\"20\"/></Combo>"
    L"<Edit name=\"edit\" width=\"60\"/><RichEdit name=\"rich\" width=\"60\"/>"
    L"</HorizontalLayout></VerticalLayout></Window>";
const wchar_t kSmallSkin[] = L"<Window><HorizontalLayout name=\"root\">"
                             L"<Button name=\"b1\"/><Option name=\"o1\" group=\"g\"/>"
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
    for (int i = 1; i < __argc; ++i) {
        const std::string argument = __argv[i];
        if (argument.rfind("--seeds=", 0) == 0)
            ReadSeeds(argument.c_str() + 8, options);
        else if (argument.rfind("--skip=", 0) == 0)
            ReadSkipped(argument.c_str() + 7, options);
        else if (argument == "--verbose")
            options.verbose = true;
    }
    return options;
}

// ---- What a crash tells ----

// The sequence that runs, for the crash report: a crash ends the program, so the report is
// written from the unhandled-exception filter.
uint32_t runningSeed = 0;
const std::vector<std::string> *runningLog = nullptr;

void PrintFrame(int index, DWORD64 pc)
{
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH] = L"?";
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(pc), &module))
        GetModuleFileNameW(module, path, MAX_PATH);
    const wchar_t *name = wcsrchr(path, L'\\') ? wcsrchr(path, L'\\') + 1 : path;
    std::fprintf(
        stderr, "  #%d %p %ls+0x%llx\n", index, reinterpret_cast<void *>(pc), name,
        static_cast<unsigned long long>(module ? pc - reinterpret_cast<DWORD64>(module) : 0));
}

void PrintStack(CONTEXT context)
{
    for (int i = 0; i < 40 && context.Rip; ++i) {
        PrintFrame(i, context.Rip);
        DWORD64 imageBase = 0;
        PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
        if (!function) {
            // A leaf, or a call through a pointer into freed memory: the return address is on
            // top of the stack.
            if (IsBadReadPtr(reinterpret_cast<void *>(context.Rsp), 8))
                return;
            context.Rip = *reinterpret_cast<DWORD64 *>(context.Rsp);
            context.Rsp += 8;
            continue;
        }
        void *handlerData = nullptr;
        DWORD64 establisher = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context,
                         &handlerData, &establisher, nullptr);
    }
}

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
        for (const std::string &line : *runningLog)
            std::fprintf(stderr, "  %s\n", line.c_str());
    std::fprintf(stderr, "frames:\n");
    PrintStack(*exception->ContextRecord);
    std::fprintf(stderr, "reproduce: --gtest_filter=ControlLifetimeGenerated.* --seeds=%u:1\n",
                 runningSeed);
    std::fflush(stderr);
    return EXCEPTION_CONTINUE_SEARCH;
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
    DeleteHeld,
    NestedLoop,
    Input,
    ArmHook,
};

struct StepKind
{
    Kind kind;
    const char *name;
    int weight;
    bool safe; // keeps every control where it is: the sanity run uses these only
};

const StepKind kSteps[] = {
    {Kind::AddNew, "AddNew", 6, true},
    {Kind::AddAt, "AddAt", 5, true},
    {Kind::AdoptOrphan, "AdoptOrphan", 5, false},
    {Kind::DeleteOrphan, "DeleteOrphan", 2, false},
    {Kind::Remove, "Remove", 6, false},
    {Kind::RemoveKeep, "RemoveKeep", 5, false},
    {Kind::RemoveAll, "RemoveAll", 3, false},
    {Kind::Move, "Move", 6, false},
    {Kind::Rename, "Rename", 5, true},
    {Kind::AttachNewRoot, "AttachNewRoot", 2, false},
    {Kind::AttachSameRoot, "AttachSameRoot", 2, true},
    {Kind::Focus, "Focus", 4, true},
    {Kind::Enable, "Enable", 3, true},
    {Kind::Hide, "Hide", 3, true},
    {Kind::SetTimer, "SetTimer", 3, true},
    {Kind::KillTimer, "KillTimer", 2, true},
    {Kind::CloseWindow, "CloseWindow", 2, false},
    {Kind::OpenWindow, "OpenWindow", 1, true},
    {Kind::DeleteHeld, "DeleteHeld", 3, false},
    {Kind::NestedLoop, "NestedLoop", 3, true},
    {Kind::Input, "Input", 3, true},
    {Kind::ArmHook, "ArmHook", 14, false},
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
};

const char *const kHookNames[] = {
    "Notifier",   "FocusNotifier", "MessageFilter",  "PreMessageFilter", "EventListener",
    "FocusEvent", "TimerEvent",    "NotifyListener", "SizeListener",     "PaintListener"};
const int kHookKinds = 10;

const wchar_t *const kNotifyTypes[] = {
    L"",         L"click",     L"selectchanged", L"itemselect", L"itemclick", L"itemactivate",
    L"setfocus", L"killfocus", L"valuechanged",  L"tabselect",  L"dropdown",  L"windowinit"};
const UINT kFilterMessages[] = {0,          WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                WM_KEYDOWN, WM_TIMER,     WM_PAINT,       WM_MOUSEWHEEL};

class World;

class Hook : public INotifyUI, public IMessageFilterUI
{
public:
    Hook(World &world, HookKind kind, Kind action, int shots, std::string label)
        : m_world(world), m_kind(kind), m_action(action), m_shots(shots), m_label(std::move(label))
    {
    }
    virtual ~Hook() = default;

    HookKind kind() const { return m_kind; }
    const wchar_t *notifyType = L"";
    UINT filterMessage = 0;

    void Notify(NotifyMessage &message) override;
    LRESULT MessageHandler(UINT message, WPARAM, LPARAM, bool &) override;
    bool OnControl(void *parameter);

private:
    void Fire(const char *via, CControlUI *sender);

    World &m_world;
    HookKind m_kind;
    Kind m_action;
    int m_shots;
    std::string m_label;
};

using HookDelegate = CDelegate<Hook, &Hook::OnControl>;

// A control of a live tree as a walk found it.
struct Found
{
    CControlUI *control;
    int window;
    bool root;
    bool part; // a tree node's own row and buttons: the node keeps them, they are not items
    bool container;
};

// The windows, the controls the test holds out of every tree, and the handlers of one
// sequence. The test reaches controls only by walking the live trees (or through its orphans),
// never through a pointer kept from an earlier step.
class World
{
public:
    World(uint32_t seed, const FreedMemoryWatch &freed, const Options &options, bool safeOnly)
        : m_rng(seed), m_freed(freed), m_options(options), m_safeOnly(safeOnly)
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
        for (CControlUI *orphan : m_orphans)
            if (!m_freed.Contains(orphan))
                orphan->Delete();
        m_orphans.clear();
        for (auto &window : m_windows)
            window.reset();
    }

    const std::vector<std::string> &Log() const { return m_log; }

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
        for (auto &window : m_windows)
            window.release();
        for (auto &hook : m_hooks)
            hook.release();
        m_orphans.clear();
        MSG message;
        for (int i = 0; i < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i)
            DispatchMessageW(&message);
    }

    // False when no more windows are to be opened in this sequence.
    bool Open(const wchar_t *skin = kSkin)
    {
        if (m_windows.size() >= kMaxWindows * 2 || LiveWindows().size() >= kMaxWindows)
            return false;
        auto window = std::make_unique<TestWindow>(kWidth, kHeight);
        window->AttachSkin(skin);
        window->Show();
        m_windows.push_back(std::move(window));
        Note("open window " + std::to_string(m_windows.size() - 1));
        return true;
    }

    // One step of the sequence at the top level, then input and the checks; false after a
    // failed check.
    bool Step(int index)
    {
        const StepKind &step = Pick();
        Note("step " + std::to_string(index) + ": " + step.name);
        Run(step.kind, nullptr);
        Settle();
        // Checked before the input too: the input would fault on what a check can say.
        if (!Check())
            return false;
        for (int window : LiveWindows())
            SomeInput(window, 3);
        TestWindow::PumpPending();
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
            OnTarget(sender, "SetFocus", [](CControlUI *c) { c->SetFocus(); });
            break;
        case Kind::Enable:
            Toggle(sender, "SetEnabled", &CControlUI::SetEnabled);
            break;
        case Kind::Hide:
            Toggle(sender, "SetVisible", &CControlUI::SetVisible);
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
        case Kind::DeleteHeld:
            DeleteHeld(sender);
            break;
        case Kind::NestedLoop:
            NestedLoop();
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
        }
    }

    // A handler's step, bounded in depth.
    void FireHook(const std::string &label, const char *via, Kind action, CControlUI *sender)
    {
        if (m_depth >= kMaxHandlerDepth)
            return;
        ++m_depth;
        Note("[" + label + " via " + via + "] " + StepName(action) +
             (sender ? " sender=" + Describe(sender) : ""));
        Run(action, sender);
        --m_depth;
    }

private:
    // ---- Randomness ----
    size_t Below(size_t n)
    {
        return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(m_rng);
    }
    bool Chance(int oneIn) { return Below(static_cast<size_t>(oneIn)) == 0; }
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

    void Note(const std::string &line)
    {
        const std::string text = std::string(static_cast<size_t>(m_depth) * 2, ' ') + line;
        m_log.push_back(text);
        if (m_options.verbose) {
            std::printf("    %s\n", text.c_str());
            std::fflush(stdout);
        }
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
            if (!container || !next.enter || HasOpenDropDown(next.control))
                continue;
            // A list answers its body's items; its header and body are parts of it.
            if (auto *list = dynamic_cast<CListUI *>(next.control)) {
                if (list->GetHeader())
                    pending.push_back({list->GetHeader(), 64, true});
                if (list->GetBody())
                    pending.push_back({list->GetBody(), 1, false});
            }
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

    bool IsLive(CControlUI *control) const
    {
        if (!control || m_freed.Contains(control))
            return false;
        for (const Found &found : WalkAll())
            if (found.control == control)
                return true;
        return false;
    }

    // A control known alive: half the time the handler's sender, when a live tree holds it.
    // Items only (not roots, not a tree node's own parts) where it is to leave its parent.
    CControlUI *Target(CControlUI *sender, bool itemOnly, int *window = nullptr)
    {
        std::vector<Found> all = WalkAll();
        if (sender && Chance(2)) {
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

    static std::string Describe(CControlUI *control)
    {
        const std::wstring name = control->GetName().GetData();
        return std::string(Narrow(control->GetClass())) + "'" + Narrow(name) + "'";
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
        switch (Below(5)) {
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
            control = new CListLabelElementUI;
            break;
        case 3:
            control = new CLabelUI;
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
    bool Place(CControlUI *control, bool at)
    {
        CContainerUI *container = TargetContainer();
        if (!container)
            return false;
        const int count = container->GetCount();
        // The sanity run keeps to what containers take: indexes in range, tree views given
        // nodes only; so does a run that skips "Refusals", to look past their faults.
        const bool taken = m_safeOnly || m_options.skipped.count("Refusals");
        if (taken && container->GetInterface(L"TreeView") && !IsTreeNode(control))
            return false;
        const int index = taken ? static_cast<int>(Below(static_cast<size_t>(count + 1)))
                                : static_cast<int>(Below(static_cast<size_t>(count + 5))) - 2;
        const bool added = at ? container->AddAt(control, index) : container->Add(control);
        Note("  " + Describe(control) + (at ? " AddAt " + std::to_string(index) : " Add") + " to " +
             Describe(container) + (added ? "" : " (refused)"));
        if (!added && (control->GetManager() || control->GetParent()))
            Fail("a control a container refused keeps its window or parent: " + Describe(control));
        return added;
    }

    void AddNew(bool at, CControlUI *)
    {
        CControlUI *control = NewControl();
        if (!Place(control, at))
            control->Delete();
    }

    // By value: the handlers a step runs may have taken or handed back other orphans.
    void DropOrphan(CControlUI *orphan)
    {
        m_orphans.erase(std::remove(m_orphans.begin(), m_orphans.end(), orphan), m_orphans.end());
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
        if (Place(orphan, Chance(2)))
            DropOrphan(orphan);
    }

    void DeleteOrphan()
    {
        if (m_orphans.empty())
            return;
        const size_t index = Below(m_orphans.size());
        CControlUI *orphan = m_orphans[index];
        m_orphans.erase(m_orphans.begin() + static_cast<long>(index));
        if (CheckOrphan(orphan)) {
            Note("  Delete orphan " + Describe(orphan));
            orphan->Delete();
        }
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
        const bool removed = container->Remove(control, keep);
        if (!containerLife.IsGone() && !m_freed.Contains(container))
            container->SetDeferredDelete(deferred);
        if (removed && keep) {
            if (IsTreeNode(control)) {
                control->Delete(); // a node keeps its place in its tree view's hierarchy
            } else if (CheckOrphan(control)) {
                if (control->GetManager() != nullptr || control->GetParent() != nullptr)
                    Fail("a control handed back by Remove(c, true) keeps a window or parent");
                m_orphans.push_back(control);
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
            if (m_freed.Contains(child) || child->GetParent() != nullptr)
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
        if (!m_orphans.empty() && m_orphans.back() == control && Place(control, Chance(2)))
            DropOrphan(control);
    }

    void Rename(CControlUI *sender)
    {
        CControlUI *target = Target(sender, false);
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
        Note("  SetName " + Describe(target) + " to '" + Narrow(name) + "'");
        target->SetName(name.c_str());
    }

    void AttachNewRoot()
    {
        std::vector<int> windows = LiveWindows();
        if (windows.empty())
            return;
        TestWindow &window = *m_windows[windows[Below(windows.size())]];
        if (!m_orphans.empty() && Chance(2)) {
            CControlUI *orphan = m_orphans.back();
            if (!CheckOrphan(orphan)) {
                DropOrphan(orphan);
                return;
            }
            Note("  AttachRootControl orphan " + Describe(orphan));
            if (window.Manager().AttachRootControl(orphan)) {
                DropOrphan(orphan);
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
        const UINT id = 1 + static_cast<UINT>(Below(3));
        Note(std::string("  ") + (set ? "SetTimer " : "KillTimer ") + Describe(target) + " " +
             std::to_string(id));
        // Long periods: the ticks the test sends itself are the only ones, so that a seed
        // runs the same way every time.
        if (set)
            target->GetManager()->SetTimer(target, id, 600000);
        else
            target->GetManager()->KillTimer(target, id);
    }

    void CloseWindow()
    {
        std::vector<int> windows = LiveWindows();
        if (windows.empty())
            return;
        const int index = windows[Below(windows.size())];
        switch (m_depth > 0 ? Below(2) : Below(3)) {
        case 0:
            Note("  DestroyWindow " + std::to_string(index));
            DestroyWindow(m_windows[index]->Handle());
            break;
        case 1:
            Note("  post WM_CLOSE to " + std::to_string(index));
            m_windows[index]->Post(WM_CLOSE);
            break;
        default:
            Note("  delete TestWindow " + std::to_string(index));
            m_windows[index].reset();
            break;
        }
    }

    void DeleteHeld(CControlUI *sender)
    {
        if (CControlUI *control = Target(sender, true)) {
            Note("  Delete() " + Describe(control));
            control->Delete();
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

    void ArmHook()
    {
        if (m_hooks.size() >= kMaxHooks)
            return;
        const auto kind = static_cast<HookKind>(Below(kHookKinds));
        Kind action = Pick().kind;
        if (action == Kind::ArmHook)
            action = Kind::NestedLoop;
        auto hook = std::make_unique<Hook>(*this, kind, action, 1 + static_cast<int>(Below(2)),
                                           std::string(kHookNames[static_cast<int>(kind)]) + "#" +
                                               std::to_string(m_hooks.size()));
        hook->notifyType = kind == HookKind::FocusNotifier
                               ? (Chance(2) ? L"setfocus" : L"killfocus")
                               : kNotifyTypes[Below(std::size(kNotifyTypes))];
        hook->filterMessage = kFilterMessages[Below(std::size(kFilterMessages))];
        std::string where;
        switch (kind) {
        case HookKind::Notifier:
        case HookKind::FocusNotifier:
        case HookKind::MessageFilter:
        case HookKind::PreMessageFilter: {
            std::vector<int> windows = LiveWindows();
            if (windows.empty())
                return;
            const int index = windows[Below(windows.size())];
            CWindowManagerUI &manager = m_windows[index]->Manager();
            if (kind == HookKind::MessageFilter)
                manager.AddMessageFilter(hook.get());
            else if (kind == HookKind::PreMessageFilter)
                manager.AddPreMessageFilter(hook.get());
            else
                manager.AddNotifier(hook.get());
            where = "window " + std::to_string(index);
            break;
        }
        default: {
            CControlUI *target = Target(nullptr, false);
            if (!target)
                return;
            CDelegateList &list = kind == HookKind::NotifyListener  ? target->NotifyListeners
                                  : kind == HookKind::SizeListener  ? target->SizeListeners
                                  : kind == HookKind::PaintListener ? target->PaintListeners
                                                                    : target->EventListeners;
            list.Add(HookDelegate(hook.get()));
            if (kind == HookKind::TimerEvent && target->GetManager())
                target->GetManager()->SetTimer(target, 9, 600000);
            where = Describe(target);
            break;
        }
        }
        Note("  arm " + std::string(kHookNames[static_cast<int>(kind)]) + "#" +
             std::to_string(m_hooks.size()) + " on " + where + " -> " + StepName(action) +
             (*hook->notifyType ? " on '" + Narrow(hook->notifyType) + "'" : ""));
        m_hooks.push_back(std::move(hook));
    }

    // ---- Input ----

    void SomeInput(int index, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (!m_windows[index] || !m_windows[index]->Handle())
                return;
            TestWindow &window = *m_windows[index];
            const int x = static_cast<int>(Below(kWidth));
            const int y = static_cast<int>(Below(kHeight));
            const WPARAM keys[] = {VK_TAB, VK_SPACE, VK_RETURN, VK_LEFT, VK_RIGHT,
                                   VK_UP,  VK_DOWN,  VK_HOME,   VK_END};
            const size_t what = Below(9);
            Note("  input " + std::to_string(what) + " on window " + std::to_string(index) +
                 " at " + std::to_string(x) + "," + std::to_string(y));
            switch (what) {
            case 0:
                for (int step = 0; step < 8 && window.Handle(); ++step)
                    window.MouseMove(x * step / 8, y * step / 8 + step * 5);
                break;
            case 1:
                window.Click(x, y);
                break;
            case 2:
                window.DoubleClick(x, y);
                if (window.Handle())
                    window.LeftUp(x, y);
                break;
            case 3:
                window.RightDown(x, y);
                if (window.Handle())
                    window.Send(WM_RBUTTONUP, 0, TestWindow::PointParam(x, y));
                break;
            case 4: {
                const WPARAM key = keys[Below(std::size(keys))];
                window.KeyDown(key);
                if (window.Handle())
                    window.KeyUp(key);
                break;
            }
            case 5: {
                // Through the message loop, where the pre-message filters see it.
                window.Post(WM_KEYDOWN, keys[Below(std::size(keys))], 1);
                TestWindow::PumpPending();
                break;
            }
            case 6:
                window.Wheel(x, y, Chance(2) ? 120 : -120);
                break;
            case 7:
                window.PaintWindow();
                break;
            default:
                for (UINT id = 0; id < 256 && window.Handle(); ++id)
                    window.Tick(id);
                break;
            }
        }
    }

    // Windows that went (closed by a step or a handler) are deleted the test's way.
    void Settle()
    {
        for (auto &window : m_windows)
            if (window && !window->Handle())
                window.reset();
        while (LiveWindows().size() < 2 && Open(Chance(2) ? kSkin : kSmallSkin)) {
        }
    }

    // ---- Checks ----

    void Fail(const std::string &what)
    {
        Note("FAILED: " + what);
        if (m_failure.empty())
            m_failure = what;
    }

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
            if (top != root)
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
    std::vector<std::unique_ptr<Hook>> m_hooks;
    std::vector<std::unique_ptr<TestWindow>> m_windows;
    std::vector<CControlUI *> m_orphans;
    std::vector<std::string> m_log;
    std::vector<StepKind> m_enabled;
    std::mt19937 m_rng;
    const FreedMemoryWatch &m_freed;
    const Options &m_options;
    bool m_safeOnly;
    int m_depth = 0;
    int m_freeNames = 0;
    std::string m_failure;
};

void Hook::Fire(const char *via, CControlUI *sender)
{
    if (m_shots <= 0)
        return;
    --m_shots;
    m_world.FireHook(m_label, via, m_action, sender);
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

bool Hook::OnControl(void *parameter)
{
    switch (m_kind) {
    case HookKind::EventListener:
        Fire("event", static_cast<ControlEvent *>(parameter)->sender);
        break;
    case HookKind::FocusEvent: {
        auto *event = static_cast<ControlEvent *>(parameter);
        if (event->type == EventSetFocus || event->type == EventKillFocus)
            Fire(event->type == EventSetFocus ? "setfocus event" : "killfocus event", nullptr);
        break;
    }
    case HookKind::TimerEvent:
        if (static_cast<ControlEvent *>(parameter)->type == EventTimer)
            Fire("timer", static_cast<ControlEvent *>(parameter)->sender);
        break;
    case HookKind::NotifyListener:
        Fire("notify listener", static_cast<NotifyMessage *>(parameter)->sender);
        break;
    default:
        Fire(m_kind == HookKind::SizeListener ? "size" : "paint",
             static_cast<CControlUI *>(parameter));
        break;
    }
    return true;
}

// Runs the seeds; returns the seeds whose sequence failed a check.
std::vector<uint32_t> RunSeeds(const Options &options, bool safeOnly)
{
    SetUnhandledExceptionFilter(&ReportCrash);
    std::vector<uint32_t> failed;
    for (uint32_t seed = options.firstSeed; seed < options.firstSeed + options.seedCount; ++seed) {
        std::printf("seed %u\n", seed);
        std::fflush(stdout);
        FreedMemoryWatch freed;
        World world(seed, freed, options, safeOnly);
        runningSeed = seed;
        runningLog = &world.Log();
        world.Open();
        world.Open(kSmallSkin);
        for (int step = 0; step < kStepsPerSequence; ++step)
            if (!world.Step(step))
                break;
        if (!world.Failure().empty()) {
            failed.push_back(seed);
            std::ostringstream steps;
            for (const std::string &line : world.Log())
                steps << "  " << line << "\n";
            ADD_FAILURE() << "seed " << seed << ": " << world.Failure() << "\nsteps:\n"
                          << steps.str()
                          << "reproduce: --gtest_filter=ControlLifetimeGenerated.* --seeds=" << seed
                          << ":1";
        }
        runningLog = nullptr;
    }
    return failed;
}

std::string Listed(const std::vector<uint32_t> &seeds)
{
    std::string text;
    for (uint32_t seed : seeds)
        text += (text.empty() ? "" : " ") + std::to_string(seed);
    return text;
}

// The checks themselves raise no false alarm: steps that keep every control in its place
// (adding, renaming, focus, visibility, timers, input, nested loops) hold every invariant.
TEST(ControlLifetimeGenerated, SafeStepsHoldEveryInvariant)
{
    Options options = ReadOptions();
    options.seedCount = std::min<uint32_t>(options.seedCount, 10);
    const std::vector<uint32_t> failed = RunSeeds(options, true);
    EXPECT_TRUE(failed.empty()) << "failing seeds: " << Listed(failed);
}

// Random sequences of every step, directly and from inside every kind of handler.
TEST(ControlLifetimeGenerated, RandomSequencesReachNoFreedControl)
{
    const std::vector<uint32_t> failed = RunSeeds(ReadOptions(), false);
    EXPECT_TRUE(failed.empty()) << "failing seeds: " << Listed(failed);
}

} // namespace
