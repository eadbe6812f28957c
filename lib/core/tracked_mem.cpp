// core/tracked_mem.cpp - the registry of tracked heap blocks.
//
// The registry proper is the slot array `allocated`: a new block takes the lowest
// null slot below n_allocated, else slot n_allocated, and the array is extended by
// 1000 slots whenever n_allocated reaches a multiple of 1000. Beside it the registry
// keeps an index - a map from block address to slot, and the lowest slot that may be
// free (every slot below it is in use) - so that finding a block costs a lookup and
// the search for a free slot starts where one can be. The index only mirrors the
// array: slot choice, growth and qor_memprint() output are exactly those of the
// plain linear scan. Releasing or resizing a block never allocates, so it cannot
// fail; a new block whose address the index cannot take is given back and the
// result is null, as when the system has no memory.
#include "core/tracked_mem.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <utility>

void **allocated = nullptr;
int32_t n_allocated = 0;

namespace
{

constexpr int32_t slot_step = 1000;

struct registry_index {
    std::unordered_map<const void *, int32_t> slot_of; // live block -> its slot
    int32_t lowest_free = 0;                           // every slot below it is in use
};

// Built on first use and never destroyed, so that a block can be released from
// any exit handler or static destructor.
registry_index &registry()
{
    static registry_index *const idx = new registry_index;
    return *idx;
}

// The slot of tracked block p, or -1.
int32_t find_slot(const void *p)
{
    if (!p)
        return -1;
    const auto &slot_of = registry().slot_of;
    const auto it = slot_of.find(p);
    return it == slot_of.end() ? -1 : it->second;
}

// Makes slot n_allocated usable, growing the array first when n_allocated is a
// multiple of slot_step. Returns false, with nothing changed, when the array cannot
// grow.
bool grow_for_new_slot()
{
    if (n_allocated % slot_step != 0)
        return true;
    if (n_allocated > INT32_MAX - slot_step)
        return false;
    const size_t n_slots = static_cast<size_t>(n_allocated) + slot_step;
    void *const grown = std::realloc(allocated, n_slots * sizeof(void *));
    if (!grown)
        return false;
    allocated = static_cast<void **>(grown);
    for (size_t i = static_cast<size_t>(n_allocated); i < n_slots; i++)
        allocated[i] = nullptr;
    return true;
}

void release_slot(int32_t slot)
{
    registry_index &idx = registry();
    idx.slot_of.erase(allocated[slot]);
    allocated[slot] = nullptr;
    if (slot < idx.lowest_free)
        idx.lowest_free = slot;
}

// The lowest null slot below n_allocated, or -1 when every slot is in use.
int32_t lowest_free_slot()
{
    registry_index &idx = registry();
    while (idx.lowest_free < n_allocated && allocated[idx.lowest_free])
        idx.lowest_free++;
    return idx.lowest_free < n_allocated ? idx.lowest_free : -1;
}

} // namespace

namespace
{

// qor_alloc and qor_calloc: a new block from `obtain` in the lowest free slot.
template <typename Obtain> void *track_new_block(int32_t size, Obtain obtain)
{
    if (size < 0)
        return nullptr;
    registry_index &idx = registry();
    int32_t slot = lowest_free_slot();
    if (slot < 0) {
        if (!grow_for_new_slot())
            return nullptr;
        slot = n_allocated++;
    }
    // A block of 0 bytes is still a distinct, trackable address.
    void *const block = obtain(size == 0 ? 1 : static_cast<size_t>(size));
    if (!block)
        return nullptr;
    try {
        idx.slot_of.emplace(block, slot);
    } catch (const std::bad_alloc &) {
        std::free(block);
        return nullptr;
    }
    allocated[slot] = block;
    return block;
}

} // namespace

void *qor_alloc(int32_t size)
{
    return track_new_block(size, [](size_t n) { return std::malloc(n); });
}

void *qor_calloc(int32_t size)
{
    return track_new_block(size, [](size_t n) { return std::calloc(1, n); });
}

void *qor_realloc(void *p, int32_t size)
{
    if (!p)
        return qor_alloc(size);
    const int32_t slot = find_slot(p);
    if (slot < 0 || size < 0)
        return nullptr;
    if (size == 0) {
        std::free(p);
        release_slot(slot);
        return nullptr;
    }
    auto &slot_of = registry().slot_of;
    const auto tracked = slot_of.find(p); // found before p may be given back
    void *const moved = std::realloc(p, static_cast<size_t>(size));
    if (!moved)
        return nullptr; // p is untouched and keeps its slot
    if (moved != p) {
        // The entry's own node is re-keyed: the map neither allocates nor grows.
        auto entry = slot_of.extract(tracked);
        entry.key() = moved;
        slot_of.insert(std::move(entry));
        allocated[slot] = moved;
    }
    return moved;
}

int qor_free(void *p)
{
    const int32_t slot = find_slot(p);
    if (slot < 0)
        return -1;
    std::free(p);
    release_slot(slot);
    return 0;
}

int qor_is_allocated(const void *p)
{
    return find_slot(p) >= 0 ? 1 : 0;
}

void qor_exit(int status)
{
    for (int32_t i = 0; i < n_allocated; i++) {
        std::free(allocated[i]);
        allocated[i] = nullptr;
    }
    std::free(static_cast<void *>(allocated));
    // The registry is empty again, as at start, for whatever still runs on the way
    // out (exit handlers, destructors of static objects).
    allocated = nullptr;
    n_allocated = 0;
    registry_index &idx = registry();
    idx.slot_of.clear();
    idx.lowest_free = 0;
    std::exit(status);
}

int qor_memprint()
{
    // uintptr_t with PRIxPTR prints the whole address whatever the pointer width.
    std::printf("All:=%" PRIxPTR "<br>\n", reinterpret_cast<uintptr_t>(allocated));
    for (int32_t i = 0; i < n_allocated; i++)
        std::printf("%" PRIxPTR " ", reinterpret_cast<uintptr_t>(allocated[i]));
    std::printf("\n");
    return 0;
}
