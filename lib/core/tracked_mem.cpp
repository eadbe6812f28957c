// core/tracked_mem.cpp - the registry of tracked heap blocks.
//
// The registry proper is the slot array `allocated`: a new block takes the lowest
// null slot below n_allocated, else slot n_allocated, and the array is extended by
// 1000 slots whenever n_allocated reaches a multiple of 1000. Beside it the registry
// keeps an index - a map from block address to slot and an ordered set of the free
// slots below n_allocated - so that finding a block or the lowest free slot costs a
// lookup instead of a scan. The index only mirrors the array: slot choice, growth
// and qor_memprint() output are exactly those of the plain linear scan.
#include "core/tracked_mem.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <unordered_map>

void **allocated = nullptr;
int32_t n_allocated = 0;

namespace
{

constexpr int32_t slot_step = 1000;

struct registry_index {
    std::unordered_map<const void *, int32_t> slot_of; // live block -> its slot
    std::set<int32_t> free_slots;                      // null slots below n_allocated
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
    idx.free_slots.insert(slot);
}

} // namespace

void *qor_alloc(int32_t size)
{
    if (size < 0)
        return nullptr;
    registry_index &idx = registry();
    int32_t slot;
    if (!idx.free_slots.empty()) {
        slot = *idx.free_slots.begin();
    } else {
        if (!grow_for_new_slot())
            return nullptr;
        slot = n_allocated++;
        idx.free_slots.insert(slot);
    }
    // A block of 0 bytes is still a distinct, trackable address.
    void *const block = std::malloc(size == 0 ? 1 : static_cast<size_t>(size));
    if (!block)
        return nullptr;
    allocated[slot] = block;
    idx.free_slots.erase(slot);
    idx.slot_of[block] = slot;
    return block;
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
    void *const moved = std::realloc(p, static_cast<size_t>(size));
    if (!moved)
        return nullptr; // p is untouched and keeps its slot
    if (moved != p) {
        registry_index &idx = registry();
        idx.slot_of.erase(p);
        idx.slot_of[moved] = slot;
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
    allocated = nullptr;
    registry_index &idx = registry();
    idx.slot_of.clear();
    idx.free_slots.clear();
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
