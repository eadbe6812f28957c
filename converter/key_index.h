// key_index.h - first position of a key in one of the converter's tables.
//
// The log reader asks for a contestant by log id, a problem by title and a
// language by short name once per submission, and for a login in the name table
// once per contestant. A linear scan over 10000 contestants for each of 100000
// submissions would dominate the run, so each table keeps one of these indexes
// beside it. An index maps a key to the position of the FIRST row that carries it:
// add() of a key that is already present changes nothing, so a lookup answers
// exactly what a scan in table order would.
//
// The index holds only row positions; the key texts stay in the table rows, and the
// caller passes a function that returns the key of a row. Open addressing with
// linear probing in a fixed array of SLOTS entries, the least power of two at least
// twice the table's capacity, so a probe run stays short and there is always a free
// slot. Nothing is allocated.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace bridge
{

// FNV-1a over the bytes of a zero-terminated text.
inline uint32_t key_hash(const char *s)
{
    uint32_t h = 2166136261u;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) {
        h ^= *p;
        h *= 16777619u;
    }
    return h;
}

// A bijection on 32 bits (xor-shifts and multiplications by odd constants), so two
// ints with the same hash are the same int.
inline uint32_t key_hash(int id)
{
    uint32_t h = static_cast<uint32_t>(id);
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

inline bool key_equal(const char *a, const char *b)
{
    return std::strcmp(a, b) == 0;
}

inline bool key_equal(int a, int b)
{
    return a == b;
}

// The least power of two that is at least twice capacity.
constexpr unsigned index_slots(unsigned capacity, unsigned slots = 1)
{
    return slots >= 2 * capacity ? slots : index_slots(capacity, 2 * slots);
}

// Key is const char * (texts compared byte for byte) or int; CAPACITY is the number
// of rows of the table.
template <typename Key, unsigned CAPACITY> class key_index
{
  public:
    static constexpr unsigned SLOTS = index_slots(CAPACITY);
    static_assert(CAPACITY > 0 && CAPACITY <= 0x40000000u, "a table of some rows");
    static_assert((SLOTS & (SLOTS - 1)) == 0, "SLOTS must be a power of two");
    static_assert(SLOTS >= 2 * CAPACITY, "a probe run always ends at a free slot");

    // Forgets every key.
    void clear()
    {
        std::memset(slots, 0, sizeof slots);
        next_row = 0;
    }

    // Returns the first row whose key (key_of(row)) equals key, or -1 when no row
    // added so far carries it.
    template <typename KeyOf> int find(Key key, KeyOf key_of) const
    {
        const uint32_t h = key_hash(key);
        for (uint32_t i = h & (SLOTS - 1);; i = (i + 1) & (SLOTS - 1)) {
            const int p = slots[i].pos_plus_one;
            if (p == 0)
                return -1;
            if (same_key(i, h, key, key_of))
                return p - 1;
        }
    }

    // Records row under its key (key_of(row)) unless an earlier row has that key.
    // The caller adds each row once, in table order, and only rows of the table.
    template <typename KeyOf> void add(int row, KeyOf key_of)
    {
        assert(row >= next_row && row < static_cast<int>(CAPACITY));
        next_row = row + 1;
        const Key key = key_of(row);
        const uint32_t h = key_hash(key);
        for (uint32_t i = h & (SLOTS - 1);; i = (i + 1) & (SLOTS - 1)) {
            const int p = slots[i].pos_plus_one;
            if (p == 0) {
                slots[i].pos_plus_one = row + 1;
                slots[i].hash = h;
                return;
            }
            if (same_key(i, h, key, key_of))
                return;
        }
    }

  private:
    // An int key is its hash, so its row need not be read to compare it.
    template <typename KeyOf> bool same_key(uint32_t slot, uint32_t h, Key key, KeyOf key_of) const
    {
        if (slots[slot].hash != h)
            return false;
        return std::is_same<Key, int>::value ||
               key_equal(key_of(slots[slot].pos_plus_one - 1), key);
    }

    // Position and hash side by side, so a probe reads one cache line.
    struct slot {
        int pos_plus_one; // 0: free slot
        uint32_t hash;
    };
    slot slots[SLOTS] = {};
    int next_row = 0; // rows below it have been added
};

} // namespace bridge
