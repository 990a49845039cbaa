#include "FreedMemoryWatch.h"

#include "SpinLock.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace SkinUI {
namespace Testing {

namespace {

// Every block carries its size in front of it, and whether it was given back while watched.
const size_t kHeader = 16;
const size_t kStateOffset = 8;
const uint64_t kLiveBlock = 0x4B434F4C42564C4CULL;
const uint64_t kKeptBlock = 0x4B434F4C4254504BULL;
// Where a block deleted twice writes: it faults as any other use of freed memory does, which
// the program reports with its caller (an exception raised instead may be swallowed by the
// window procedure that runs the deletion).
char *volatile faultAt = reinterpret_cast<char *>(16);
const size_t kMaxKept = 1 << 16;
const unsigned char kFreedPattern = 0xDD;

// The address space that blocks with pages of their own are taken from, in order; a page is
// never handed out twice.
const size_t kPage = 4096;
const size_t kArenaBytes = size_t(64) << 30;

struct Kept
{
    char *base;
    size_t size;
    bool unmapped;
};

std::atomic_flag lock = ATOMIC_FLAG_INIT;
bool watching = false;
std::atomic<bool> unmapping{false};
Kept kept[kMaxKept];
size_t keptCount = 0;
char *arena = nullptr;
size_t arenaUsed = 0;

class Locked : public SpinLocked
{
public:
    Locked() : SpinLocked(lock) {}
};

size_t PagesFor(size_t size)
{
    return (size + kHeader + kPage - 1) / kPage * kPage;
}

bool InArena(const char *base)
{
    return arena != nullptr && base >= arena && base < arena + kArenaBytes;
}

// A read or write of a page given back is a use of freed memory: the program ends at once,
// also where the platform would catch the fault and go on (in a window procedure that a
// message sent through the system runs).
LONG CALLBACK EndAtFreedPageAccess(EXCEPTION_POINTERS *exception)
{
    const EXCEPTION_RECORD *record = exception->ExceptionRecord;
    if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    const auto *address = reinterpret_cast<const char *>(record->ExceptionInformation[1]);
    if (!InArena(address))
        return EXCEPTION_CONTINUE_SEARCH;
    std::fprintf(stderr, "use of freed memory at %p by the code at %p\n",
                 static_cast<const void *>(address), record->ExceptionAddress);
    std::fflush(stderr);
    // The program's own report of a crash, when it has one, tells more of where it was.
    LPTOP_LEVEL_EXCEPTION_FILTER report = SetUnhandledExceptionFilter(nullptr);
    SetUnhandledExceptionFilter(report);
    if (report)
        report(exception);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_CONTINUE_SEARCH;
}

// Called locked.
void ReserveArena()
{
    if (arena != nullptr)
        return;
    arena = static_cast<char *>(VirtualAlloc(nullptr, kArenaBytes, MEM_RESERVE, PAGE_NOACCESS));
    if (arena != nullptr)
        AddVectoredExceptionHandler(1, &EndAtFreedPageAccess);
}

// Called locked. Null when the arena is used up: the block then comes from the heap.
char *AllocatePages(size_t size)
{
    const size_t bytes = PagesFor(size);
    if (arena == nullptr || arenaUsed + bytes > kArenaBytes)
        return nullptr;
    char *base = arena + arenaUsed;
    if (!VirtualAlloc(base, bytes, MEM_COMMIT, PAGE_READWRITE))
        return nullptr;
    arenaUsed += bytes;
    return base;
}

void *Allocate(size_t size)
{
    char *base = nullptr;
    if (unmapping) {
        Locked locked;
        base = AllocatePages(size);
    }
    if (!base)
        base = static_cast<char *>(std::malloc(size + kHeader));
    if (!base)
        return nullptr;
    std::memcpy(base, &size, sizeof(size));
    std::memcpy(base + kStateOffset, &kLiveBlock, sizeof(kLiveBlock));
    return base + kHeader;
}

void Release(void *pointer)
{
    if (!pointer)
        return;
    char *base = static_cast<char *>(pointer) - kHeader;
    size_t size;
    std::memcpy(&size, base, sizeof(size));
    uint64_t state;
    std::memcpy(&state, base + kStateOffset, sizeof(state));
    // Kept once already: freed twice at the watch's end, it would corrupt the heap and fault
    // far from here, in whatever allocates next. (A block with pages of its own faults above,
    // its pages given back.)
    if (state == kKeptBlock) {
        std::fprintf(stderr, "\na block of %zu bytes at %p is deleted a second time\n", size,
                     pointer);
        std::fflush(stderr);
        *faultAt = 0;
    }
    Locked locked;
    if (InArena(base)) {
        VirtualFree(base, PagesFor(size), MEM_DECOMMIT);
        if (watching && keptCount < kMaxKept)
            kept[keptCount++] = Kept{base, size, true};
        return;
    }
    if (watching && keptCount < kMaxKept) {
        std::memset(pointer, kFreedPattern, size);
        std::memcpy(base + kStateOffset, &kKeptBlock, sizeof(kKeptBlock));
        kept[keptCount++] = Kept{base, size, false};
        return;
    }
    std::free(base);
}

void *AllocateOrThrow(size_t size)
{
    void *pointer = Allocate(size);
    if (!pointer)
        throw std::bad_alloc();
    return pointer;
}

} // namespace

FreedMemoryWatch::FreedMemoryWatch(Kind kind)
{
    Locked locked;
    watching = true;
    if (kind == Unmapped) {
        ReserveArena();
        unmapping = true;
    }
}

FreedMemoryWatch::~FreedMemoryWatch()
{
    Locked locked;
    watching = false;
    unmapping = false;
    for (size_t i = 0; i < keptCount; ++i) {
        if (!kept[i].unmapped)
            std::free(kept[i].base);
    }
    keptCount = 0;
}

bool FreedMemoryWatch::Contains(const void *pointer) const
{
    const char *address = static_cast<const char *>(pointer);
    Locked locked;
    for (size_t i = 0; i < keptCount; ++i) {
        const char *begin = kept[i].base + kHeader;
        if (address >= begin && address < begin + kept[i].size)
            return true;
    }
    return false;
}

bool FreedMemoryWatch::IsFull() const
{
    Locked locked;
    return keptCount >= kMaxKept;
}

std::vector<FreedMemoryWatch::Block> FreedMemoryWatch::Blocks() const
{
    // The copy's room is taken before the lock: taking it allocates, which locks.
    std::vector<Kept> copy;
    for (;;) {
        size_t count = 0;
        {
            Locked locked;
            count = keptCount;
        }
        copy.reserve(count);
        Locked locked;
        if (keptCount <= copy.capacity()) {
            copy.assign(kept, kept + keptCount);
            break;
        }
    }
    std::vector<Block> blocks;
    for (const Kept &block : copy)
        blocks.push_back(Block{block.base + kHeader, block.size});
    return blocks;
}

} // namespace Testing
} // namespace SkinUI

void *operator new(size_t size)
{
    return SkinUI::Testing::AllocateOrThrow(size);
}
void *operator new[](size_t size)
{
    return SkinUI::Testing::AllocateOrThrow(size);
}
void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    return SkinUI::Testing::Allocate(size);
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    return SkinUI::Testing::Allocate(size);
}
void operator delete(void *pointer) noexcept
{
    SkinUI::Testing::Release(pointer);
}
void operator delete[](void *pointer) noexcept
{
    SkinUI::Testing::Release(pointer);
}
void operator delete(void *pointer, size_t) noexcept
{
    SkinUI::Testing::Release(pointer);
}
void operator delete[](void *pointer, size_t) noexcept
{
    SkinUI::Testing::Release(pointer);
}
void operator delete(void *pointer, const std::nothrow_t &) noexcept
{
    SkinUI::Testing::Release(pointer);
}
void operator delete[](void *pointer, const std::nothrow_t &) noexcept
{
    SkinUI::Testing::Release(pointer);
}
