// Where a thread of a Windows test program is: the frames of its stack, each as the module it
// lies in and the offset into that module ("uninst_window_test.exe+0x1a2b3"), which a
// disassembler or winedbg turns back into a function of the build.
//
// Made for reports from a program in trouble (a crash, a hang): the frames are walked and
// written without taking memory or a lock that the thread in trouble may hold, straight to a
// file handle.
#pragma once

#include <windows.h>

// The modules of the program, as a report names them; taken once, before any thread is held,
// since finding them takes memory.
class ModuleTable
{
public:
    // Fills the table from a snapshot of the process's modules.
    void Take();
    // Writes "<module>+0x<offset>" (or "?+0x<address>") into text; false for an address in no
    // module.
    bool Describe(DWORD64 address, char *text, int size) const;

private:
    struct Module
    {
        DWORD64 base;
        DWORD64 end;
        char name[64];
    };
    static const int kCapacity = 256;
    Module m_modules[kCapacity] = {};
    int m_count = 0;
};

// The addresses a thread's stack lies between.
struct StackBounds
{
    DWORD64 low;
    DWORD64 high;
};
StackBounds CurrentStack();

// The return addresses of the stack that a context stands at, the context's own instruction
// first; walked by the unwind data of the modules, and only within the thread's stack.
// Returns how many it found, at most capacity.
int WalkFrames(CONTEXT context, const StackBounds &stack, DWORD64 *frames, int capacity);

// Writes the frames, one a line, indented, as "  #<n> <module>+0x<offset>", up to the first
// return address in no module: where a window procedure was called back from the system, the
// stack goes on in the system's own frames, which the walk cannot follow.
void WriteFrames(HANDLE file, const ModuleTable &modules, const DWORD64 *frames, int count);

// Writes every thread of this process but the calling one and the skipped one, each held while
// its frames are walked: a line "thread <id>", marked where it is the given thread, then its
// frames.
void WriteOtherThreadsFrames(HANDLE file, const ModuleTable &modules, DWORD markedThreadId,
                             const char *mark, DWORD skippedThreadId);
