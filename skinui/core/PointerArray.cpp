/*
 * A growable array of untyped pointers, kept in one block from calloc and free, with a count of
 * used slots and a capacity. Grow goes through GrowArrayStorage, which leaves one new counted slot
 * that Add and InsertAt then fill, and Remove closes gaps with memmove. The array never frees what
 * its pointers point to.
 */
#include "PointerArray.h"

#include "ArrayGrowth.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace SkinUI {

CPointerArray::CPointerArray(int preallocated) : m_items(nullptr), m_count(0), m_capacity(0)
{
    if (preallocated > 0) {
        // When calloc fails the array stays usable but empty, with capacity 0, and the first Add
        // allocates.
        m_items = static_cast<void **>(calloc(static_cast<size_t>(preallocated), sizeof(void *)));
        if (m_items != nullptr)
            m_capacity = preallocated;
    }
}

// Copies only the used slots, one Add at a time, so the copy's capacity follows the growth rule
// and not the source's capacity.
CPointerArray::CPointerArray(const CPointerArray &other) : CPointerArray()
{
    for (int i = 0; i < other.m_count; ++i)
        Add(other.m_items[i]);
}

// Left empty: code of a control destroyed under it may still ask the array (its storage is
// kept until that code returns).
CPointerArray::~CPointerArray()
{
    free(m_items);
    m_items = nullptr;
    m_count = m_capacity = 0;
}

bool CPointerArray::Grow()
{
    void *storage = m_items;
    if (!GrowArrayStorage(storage, m_count, m_capacity, sizeof(void *)))
        return false;
    m_items = static_cast<void **>(storage);
    return true;
}

bool CPointerArray::Add(void *item)
{
    if (!Grow())
        return false;
    // Grow has already counted the new slot, so the last slot, m_count - 1, is the one to fill.
    m_items[m_count - 1] = item;
    return true;
}

bool CPointerArray::InsertAt(int index, void *item)
{
    if (index == m_count)
        return Add(item);
    if (index < 0 || index > m_count)
        return false;
    if (!Grow())
        return false;
    // After Grow the count includes the new slot: with 4 items and index 1, m_count is 5, so 5 - 1
    // - 1 = 3 pointers move up one place.
    memmove(&m_items[index + 1], &m_items[index],
            static_cast<size_t>(m_count - 1 - index) * sizeof(void *));
    m_items[index] = item;
    return true;
}

bool CPointerArray::Remove(int index, int count)
{
    // Written as index > m_count - count so that index + count cannot overflow; with 5 items,
    // Remove(3, 2) passes and moves nothing, while Remove(4, 2) fails.
    if (index < 0 || count <= 0 || index > m_count - count)
        return false;
    memmove(&m_items[index], &m_items[index + count],
            static_cast<size_t>(m_count - index - count) * sizeof(void *));
    m_count -= count;
    return true;
}

int CPointerArray::Find(void *item) const
{
    for (int i = 0; i < m_count; ++i) {
        if (m_items[i] == item)
            return i;
    }
    return -1;
}

void *CPointerArray::GetAt(int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    return m_items[index];
}

void CPointerArray::Empty()
{
    free(m_items);
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
}

// Drops every item and leaves count slots, all null, in use; a failed allocation leaves the array
// empty.
void CPointerArray::Resize(int count)
{
    Empty();
    if (count <= 0)
        return;
    m_items = static_cast<void **>(calloc(static_cast<size_t>(count), sizeof(void *)));
    if (m_items == nullptr)
        return;
    m_count = count;
    m_capacity = count;
}

} // namespace SkinUI
