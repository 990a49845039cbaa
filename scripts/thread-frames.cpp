#include "thread-frames.h"

#include <tlhelp32.h>
#include <winternl.h>

#include <cstdio>
#include <cstring>

namespace {

const int kMostFrames = 48;

void WriteText(HANDLE file, const char *text, int length)
{
    DWORD written = 0;
    if (length > 0)
        WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
}

// The part of a thread's information block that tells where the thread is: its block's
// address, the rest left as the system fills it.
struct ThreadBasics
{
    LONG exitStatus;
    NT_TIB *block;
    CLIENT_ID client;
    KAFFINITY affinity;
    LONG priority;
    LONG basePriority;
};

// The stack of another thread, as its information block tells it; read before the thread is
// held, since asking the system may need what a held thread holds.
bool StackOf(HANDLE thread, StackBounds &stack)
{
    ThreadBasics basics = {};
    if (NtQueryInformationThread(thread, ThreadBasicInformation, &basics, sizeof(basics),
                                 nullptr) != 0 ||
        basics.block == nullptr)
        return false;
    stack.low = reinterpret_cast<DWORD64>(basics.block->StackLimit);
    stack.high = reinterpret_cast<DWORD64>(basics.block->StackBase);
    return true;
}

} // namespace

void ModuleTable::Take()
{
    m_count = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    MODULEENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL found = Module32FirstW(snapshot, &entry); found && m_count < kCapacity;
         found = Module32NextW(snapshot, &entry)) {
        Module &module = m_modules[m_count++];
        module.base = reinterpret_cast<DWORD64>(entry.modBaseAddr);
        module.end = module.base + entry.modBaseSize;
        std::snprintf(module.name, sizeof(module.name), "%ls", entry.szModule);
    }
    CloseHandle(snapshot);
}

bool ModuleTable::Describe(DWORD64 address, char *text, int size) const
{
    for (int i = 0; i < m_count; ++i) {
        if (address >= m_modules[i].base && address < m_modules[i].end) {
            std::snprintf(text, size, "%s+0x%llx", m_modules[i].name,
                          static_cast<unsigned long long>(address - m_modules[i].base));
            return true;
        }
    }
    std::snprintf(text, size, "?+0x%llx", static_cast<unsigned long long>(address));
    return false;
}

StackBounds CurrentStack()
{
    const NT_TIB *block = reinterpret_cast<const NT_TIB *>(NtCurrentTeb());
    return StackBounds{reinterpret_cast<DWORD64>(block->StackLimit),
                       reinterpret_cast<DWORD64>(block->StackBase)};
}

int WalkFrames(CONTEXT context, const StackBounds &stack, DWORD64 *frames, int capacity)
{
    int count = 0;
    if (context.Rsp < stack.low || context.Rsp >= stack.high) {
        // Nothing of its stack can be trusted: only where it stands.
        if (capacity > 0 && context.Rip != 0)
            frames[count++] = context.Rip;
        return count;
    }
    // The stack grows down: from a place within it, every frame above lies within it too.
    while (count < capacity && context.Rip != 0 && context.Rsp < stack.high) {
        frames[count++] = context.Rip;
        DWORD64 imageBase = 0;
        PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
        if (function == nullptr) {
            // A leaf, or a call through a pointer into freed memory: the return address is on
            // top of the stack.
            if (context.Rsp + sizeof(DWORD64) > stack.high)
                break;
            context.Rip = *reinterpret_cast<const DWORD64 *>(context.Rsp);
            context.Rsp += sizeof(DWORD64);
            continue;
        }
        void *handlerData = nullptr;
        DWORD64 establisher = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context,
                         &handlerData, &establisher, nullptr);
    }
    return count;
}

void WriteFrames(HANDLE file, const ModuleTable &modules, const DWORD64 *frames, int count)
{
    for (int i = 0; i < count; ++i) {
        char where[96];
        // The place a thread stands may lie in no module (a call into freed memory); a return
        // address never does.
        if (!modules.Describe(frames[i], where, sizeof(where)) && i > 0)
            break;
        char line[128];
        WriteText(file, line, std::snprintf(line, sizeof(line), "  #%d %s\n", i, where));
    }
}

void WriteOtherThreadsFrames(HANDLE file, const ModuleTable &modules, DWORD markedThreadId,
                             const char *mark, DWORD skippedThreadId)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        const char text[] = "  (the program's threads could not be listed)\n";
        WriteText(file, text, sizeof(text) - 1);
        return;
    }
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL found = Thread32First(snapshot, &entry); found;
         found = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId() ||
            entry.th32ThreadID == GetCurrentThreadId() || entry.th32ThreadID == skippedThreadId)
            continue;
        char line[160];
        WriteText(file, line,
                  std::snprintf(line, sizeof(line), "thread %lu%s%s:\n",
                                static_cast<unsigned long>(entry.th32ThreadID),
                                entry.th32ThreadID == markedThreadId ? " " : "",
                                entry.th32ThreadID == markedThreadId ? mark : ""));
        HANDLE thread =
            OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE,
                       entry.th32ThreadID);
        if (thread == nullptr)
            continue;
        DWORD64 frames[kMostFrames];
        int count = 0;
        StackBounds stack = {};
        // Held only while its stack is read, so that the stack stands still.
        if (StackOf(thread, stack) && SuspendThread(thread) != static_cast<DWORD>(-1)) {
            CONTEXT context = {};
            context.ContextFlags = CONTEXT_FULL;
            if (GetThreadContext(thread, &context))
                count = WalkFrames(context, stack, frames, kMostFrames);
            ResumeThread(thread);
        }
        CloseHandle(thread);
        if (count == 0) {
            const char text[] = "  (its place could not be read)\n";
            WriteText(file, text, sizeof(text) - 1);
        }
        WriteFrames(file, modules, frames, count);
    }
    CloseHandle(snapshot);
}
