#pragma once

#include <cstddef>
#include <vector>

namespace SkinUI {
namespace Testing {

// While a watch lives, memory given back with delete is filled with a pattern and kept
// instead of freed, so no later allocation reuses it: a pointer that still points into it
// afterwards is known to dangle. The program that uses it must be linked with
// FreedMemoryWatch.cpp, which takes the place of the global operator new and delete.
class FreedMemoryWatch
{
public:
    struct Block
    {
        const char *begin;
        size_t size;
    };

    enum Kind
    {
        // Freed blocks are filled with the pattern; reading a count or a flag from one goes
        // unnoticed.
        Poisoned,
        // Blocks allocated while the watch lives take pages of their own, which are given
        // back to the system when the block is freed and never used again: any read or write
        // of it afterwards ends the program at once, with a message, even where the platform
        // would catch the fault. Slower; blocks allocated before are poisoned.
        Unmapped,
    };

    explicit FreedMemoryWatch(Kind kind = Poisoned);
    FreedMemoryWatch(const FreedMemoryWatch &) = delete;
    FreedMemoryWatch &operator=(const FreedMemoryWatch &) = delete;
    // Frees the kept blocks.
    ~FreedMemoryWatch();

    // Whether the pointer points into a block freed while the watch lived.
    bool Contains(const void *pointer) const;
    std::vector<Block> Blocks() const;
    // Whether the watch has run out of room: blocks freed from then on are freed as usual,
    // and their memory may be taken again.
    bool IsFull() const;
};

} // namespace Testing
} // namespace SkinUI
