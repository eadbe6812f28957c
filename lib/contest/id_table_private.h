// contest/id_table_private.h - the layout of the record's id tables.
//
// Ids are taken in blocks of ID_PAGE consecutive ids: the first SLOTS / ID_PAGE
// blocks that get an id each get a page of ID_PAGE slots, one per id, found through
// a small directory; the ids of later blocks go to an open-addressing hash table of
// SLOTS slots. Only the slots of stored ids are ever touched. The code of the
// library that looks ids up in its inner loops finds them inline through
// id_layout(); id_table's own members (contest.cpp) do the same out of line.
#pragma once

#include "contest/contest.h"

#include <cstring>

template <int SLOTS> struct id_table_layout {
    enum { PAGES = SLOTS / ID_PAGE, DIRECTORY = 2 * PAGES };
    struct slot {
        unsigned key; // directory: block + 1; page: 1 when stored; hashed: id + 1; 0 = free
        int value;    // directory: the block's page
    };
    slot directory[DIRECTORY]; // blocks (id / ID_PAGE) that have a page, hashed
    slot pages[PAGES][ID_PAGE];
    slot slots[SLOTS]; // ids of blocks without a page, hashed
    int pages_used;
    int hashed; // ids in slots
    int used;   // ids stored

    int find(int id, int missing) const
    {
        if (id < 0 || used == 0)
            return missing;
        const slot &entry = directory[slot_in(directory, id / ID_PAGE)];
        const slot *const s = entry.key != 0 ? &pages[entry.value][id % ID_PAGE]
                              : hashed > 0   ? &slots[slot_in(slots, id)]
                                             : nullptr;
        return s && s->key != 0 ? s->value : missing;
    }
    int store(int id, int v);
    void clear();

    // The slot of key (not negative) in a hashed table of N slots, or of the free
    // slot where it would go: the key kept in a slot is key + 1, so that a zeroed
    // slot is free, and a probe goes on linearly from the first slot.
    template <int N> static unsigned slot_in(const slot (&table)[N], int key)
    {
        const unsigned mask = N - 1;
        const unsigned k = static_cast<unsigned>(key) + 1;
        unsigned h = static_cast<unsigned>(key) * 0x9E3779B1u;
        unsigned i = (h ^ (h >> 15)) & mask;
        while (table[i].key != 0 && table[i].key != k)
            i = (i + 1) & mask;
        return i;
    }
};

template <int SLOTS> int id_table_layout<SLOTS>::store(int id, int v)
{
    if (id < 0)
        return -1;
    slot &entry = directory[slot_in(directory, id / ID_PAGE)];
    if (entry.key == 0 && pages_used < PAGES) {
        // The first id of its block: the block gets the next page, cleared here
        // (it may hold the ids of a block before a clear()). Written whole before
        // any of its slots is read, the page's memory is made writable at once
        // rather than mapped for a read and faulted in again at the first write.
        if (used >= SLOTS / 4 * 3)
            return -1;
        std::memset(pages[pages_used], 0, sizeof pages[0]);
        entry.key = static_cast<unsigned>(id / ID_PAGE) + 1;
        entry.value = pages_used++;
        pages[entry.value][id % ID_PAGE] = slot{1u, v};
        used++;
        return 0;
    }
    const bool paged = entry.key != 0;
    slot &s = paged ? pages[entry.value][id % ID_PAGE] : slots[slot_in(slots, id)];
    if (s.key == 0) {
        if (used >= SLOTS / 4 * 3)
            return -1;
        s.key = paged ? 1u : static_cast<unsigned>(id) + 1;
        if (!paged)
            hashed++;
        used++;
    }
    s.value = v;
    return 0;
}

template <int SLOTS> void id_table_layout<SLOTS>::clear()
{
    if (used == 0)
        return;
    std::memset(directory, 0, sizeof directory); // a page is cleared when handed out again
    if (hashed > 0)
        std::memset(slots, 0, sizeof slots);
    pages_used = 0;
    hashed = 0;
    used = 0;
}

// The layout behind the bytes of table t.
template <int SLOTS> id_table_layout<SLOTS> &id_layout(id_table<SLOTS> &t)
{
    static_assert(sizeof(id_table_layout<SLOTS>) == sizeof t.storage, "the storage is the layout");
    static_assert(alignof(id_table_layout<SLOTS>) <= alignof(id_table<SLOTS>), "aligned");
    return *reinterpret_cast<id_table_layout<SLOTS> *>(t.storage);
}
template <int SLOTS> const id_table_layout<SLOTS> &id_layout(const id_table<SLOTS> &t)
{
    static_assert(sizeof(id_table_layout<SLOTS>) == sizeof t.storage, "the storage is the layout");
    return *reinterpret_cast<const id_table_layout<SLOTS> *>(t.storage);
}
