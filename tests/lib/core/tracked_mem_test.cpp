/*
 * Checks the registry of tracked blocks through its two globals: allocated, the array of slots,
 * and n_allocated, the reach of the slots in use. Blocks are allocated, resized and freed, and the
 * tests then look at which slot holds which address. The registry is shared by the whole process,
 * so the fixture frees what is tracked before and after each test, and tests compare n_allocated
 * with a saved value where an earlier test may have raised it. Cases that need an untouched
 * registry or the end of the process run in a child process and report through its exit status.
 */
#include "core/tracked_mem.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The registry cannot be reset while the process goes on; releasing every tracked
// block makes slot 0 the lowest free slot again, which is all the slot rules need.
void release_all_blocks()
{
    for (int32_t i = 0; i < n_allocated; i++)
        if (allocated[i])
            qor_free(allocated[i]);
}

// Needs a non-null address: a free slot holds null, so searching for null could return a free slot
// instead of -1.
int32_t slot_of(const void *p)
{
    for (int32_t i = 0; i < n_allocated; i++)
        if (allocated[i] == p)
            return i;
    return -1;
}

// Gives lowercase digits without a "0x" prefix, the form in which qor_memprint is expected to
// write addresses; the output of %p varies between platforms.
std::string hex(const void *p)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%" PRIxPTR, reinterpret_cast<uintptr_t>(p));
    return buf;
}

class TrackedMem : public testing::Test
{
  protected:
    void SetUp() override
    {
        release_all_blocks();
    }
    void TearDown() override
    {
        release_all_blocks();
    }
};

TEST_F(TrackedMem, FirstAllocationCreatesThousandSlotsAndFillsSlotZero)
{
    // A fresh registry only exists in a new process: the child re-runs this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The conditions are folded into one flag because a failed expectation inside the child would
    // not change its exit status. n_allocated is 1 although 1000 slots exist, since it tells how
    // far slots are used and not how many there are.
    EXPECT_EXIT(
        {
            const bool empty_before = allocated == nullptr && n_allocated == 0;
            void *const p = qor_alloc(16);
            // Slot 999 lies inside the array; reading it is checked by the sanitizers.
            const bool ok = empty_before && p && allocated && allocated[0] == p &&
                            n_allocated == 1 && allocated[999] == nullptr;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(TrackedMem, NewBlockTakesLowestFreeSlot)
{
    void *const a = qor_alloc(8);
    void *const b = qor_alloc(8);
    void *const c = qor_alloc(8);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(0, slot_of(a));
    EXPECT_EQ(1, slot_of(b));
    EXPECT_EQ(2, slot_of(c));
    // Saved and not assumed to be 3, because an earlier test in the same process may have used
    // more slots.
    const int32_t high = n_allocated;

    EXPECT_EQ(0, qor_free(b));
    void *const d = qor_alloc(8);
    EXPECT_EQ(1, slot_of(d));
    EXPECT_EQ(high, n_allocated);

    // Slots 2 and 0 are freed in that order while d keeps slot 1. The next two blocks must land in
    // 0 and then 2: the slot number decides, not the order of release. The reach stays the same
    // because both slots lie below it.
    EXPECT_EQ(0, qor_free(c));
    EXPECT_EQ(0, qor_free(a));
    void *const e = qor_alloc(8);
    void *const f = qor_alloc(8);
    EXPECT_EQ(0, slot_of(e));
    EXPECT_EQ(2, slot_of(f));
    EXPECT_EQ(high, n_allocated);
}

TEST_F(TrackedMem, GrowsInStepsOfThousandSlots)
{
    std::vector<void *> blocks;
    // Blocks 0 to 999 fill the first thousand slots, and the last one forces the array to grow.
    for (int i = 0; i < 1001; i++)
        blocks.push_back(qor_alloc(1));
    EXPECT_EQ(1000, slot_of(blocks.back()));
    ASSERT_GE(n_allocated, 1001);
    if (n_allocated <= 2000) {
        // The array now holds 2000 slots: its last one is readable and free.
        EXPECT_EQ(nullptr, allocated[1999]);
    }
    // Growing may move the array, so the earlier entries must have been carried over.
    for (void *p : blocks)
        EXPECT_EQ(1, qor_is_allocated(p));
}

// A refused size must leave no trace: the count stays, a resized block survives with its old
// address, and the next block takes slot 1, directly after a.
TEST_F(TrackedMem, NegativeSizeIsRefused)
{
    void *const a = qor_alloc(8);
    const int32_t high = n_allocated;
    EXPECT_EQ(nullptr, qor_alloc(-1));
    EXPECT_EQ(nullptr, qor_alloc(INT32_MIN));
    EXPECT_EQ(high, n_allocated);
    EXPECT_EQ(nullptr, qor_realloc(a, -5));
    EXPECT_EQ(1, qor_is_allocated(a));
    EXPECT_EQ(1, slot_of(qor_alloc(8)));
}

// Plain malloc(0) may return null, which callers could not tell from a failure; here a size of 0
// has to give a real, tracked block.
TEST_F(TrackedMem, ZeroSizeBlockIsTracked)
{
    void *const p = qor_alloc(0);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(1, qor_is_allocated(p));
    EXPECT_EQ(0, qor_free(p));
}

TEST_F(TrackedMem, CallocGivesZeroedTrackedBlocks)
{
    for (const int32_t size : {0, 1, 4096, 64 << 20}) {
        SCOPED_TRACE(size);
        unsigned char *const p = static_cast<unsigned char *>(qor_calloc(size));
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(1, qor_is_allocated(p));
        // The step is just under 4096, so each 4096-byte stretch is sampled without reading all
        // 67108864 bytes of the largest block. The last byte is checked separately, as the steps
        // may miss it.
        for (int32_t i = 0; i < size; i += 4093)
            ASSERT_EQ(0, p[i]) << i;
        if (size > 0) {
            EXPECT_EQ(0, p[size - 1]);
        }
        EXPECT_EQ(0, qor_free(p));
    }
    EXPECT_EQ(nullptr, qor_calloc(-1));
}

TEST_F(TrackedMem, FreeReleasesOnce)
{
    void *const p = qor_alloc(4);
    EXPECT_EQ(0, qor_free(p));
    EXPECT_EQ(0, qor_is_allocated(p));
    EXPECT_EQ(-1, qor_free(p));
}

TEST_F(TrackedMem, ForeignAddressesAreLeftAlone)
{
    char on_stack[8] = "stack";
    void *const from_system = std::malloc(8);
    char *const tracked = static_cast<char *>(qor_alloc(8));
    struct foreign_case {
        const char *what;
        void *p;
    };
    // Only the exact start of a tracked block counts, so an address one byte inside it is as
    // foreign as a literal.
    const foreign_case cases[] = {
        {"null", nullptr},
        {"stack", on_stack},
        {"literal", const_cast<char *>("literal")},
        {"system allocator", from_system},
        {"inside a tracked block", tracked + 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(0, qor_is_allocated(c.p));
        EXPECT_EQ(-1, qor_free(c.p));
        // Null is left out because resizing null is a valid request for a new block.
        if (c.p) {
            EXPECT_EQ(nullptr, qor_realloc(c.p, 16));
        }
    }
    EXPECT_STREQ("stack", on_stack);
    EXPECT_EQ(1, qor_is_allocated(tracked));
    std::free(from_system);
}

TEST_F(TrackedMem, ReallocKeepsSlotAndContents)
{
    // Occupies slot 0, so the block under test sits in slot 1 and a resize that filed it under the
    // lowest slot by default would be noticed.
    void *const first = qor_alloc(4);
    char *const p = static_cast<char *>(qor_alloc(4));
    std::memcpy(p, "abc", 4);
    const int32_t slot = slot_of(p);

    char *const q = static_cast<char *>(qor_realloc(p, 1 << 16));
    ASSERT_NE(nullptr, q);
    EXPECT_STREQ("abc", q);
    EXPECT_EQ(slot, slot_of(q));
    EXPECT_EQ(1, qor_is_allocated(q));
    // A resize may extend the block where it is; the old address is only unknown afterwards if the
    // block moved.
    if (q != p) {
        EXPECT_EQ(0, qor_is_allocated(p));
    }
    EXPECT_EQ(1, qor_is_allocated(first));
}

TEST_F(TrackedMem, ReallocOfNullAllocates)
{
    void *const p = qor_realloc(nullptr, 32);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(1, qor_is_allocated(p));
    EXPECT_EQ(0, slot_of(p));
}

// Null means success here, in contrast to a negative size, where null comes back and the block
// stays tracked. The slot is free for the next allocation.
TEST_F(TrackedMem, ReallocToZeroReleases)
{
    void *const p = qor_alloc(32);
    const int32_t slot = slot_of(p);
    EXPECT_EQ(nullptr, qor_realloc(p, 0));
    EXPECT_EQ(0, qor_is_allocated(p));
    EXPECT_EQ(nullptr, allocated[slot]);
    EXPECT_EQ(slot, slot_of(qor_alloc(1)));
}

TEST_F(TrackedMem, MemprintListsEverySlot)
{
    void *const a = qor_alloc(8);
    void *const b = qor_alloc(8);
    void *const c = qor_alloc(8);
    qor_free(b);
    // Expected output is the array's address, then one entry per slot with a space after each. The
    // freed slot 1 prints as 0, as do slots from 3 upwards that earlier tests may have used.
    std::string expected = "All:=" + hex(allocated) + "<br>\n" + hex(a) + " 0 " + hex(c) + " ";
    for (int32_t i = 3; i < n_allocated; i++)
        expected += "0 ";
    expected += "\n";

    testing::internal::CaptureStdout();
    EXPECT_EQ(0, qor_memprint());
    EXPECT_EQ(expected, testing::internal::GetCapturedStdout());
}

TEST_F(TrackedMem, MemprintOnEmptyRegistryPrintsZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testing::internal::CaptureStdout();
            qor_memprint();
            std::exit(testing::internal::GetCapturedStdout() == "All:=0<br>\n\n" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Calling exit again from an exit handler is undefined, so a failure ends the process with _Exit;
// 99 then replaces the status 3 that the parent expects.
void note_registry_state()
{
    // Runs inside exit(): the registry must already be gone, the status kept.
    if (allocated != nullptr)
        std::_Exit(99);
}

// Runs inside exit(), after qor_exit() has emptied the registry: a block can still
// be tracked and released there, and printing the registry reads no released array.
void use_registry_on_the_way_out()
{
    // The codes 97 and 98 tell a stale count from a failed allocation or release when the parent
    // reports the status.
    if (n_allocated != 0)
        std::_Exit(97);
    void *const p = qor_alloc(4);
    if (!p || allocated[0] != p || n_allocated != 1 || qor_free(p) != 0)
        std::_Exit(98);
    qor_memprint();
}

// The handler has to be registered before qor_exit, which does not return. Three blocks are in use
// by then, so a count that was not reset would show as 3 in the handler and end in status 97.
TEST_F(TrackedMem, RegistryStaysUsableAfterExit)
{
    EXPECT_EXIT(
        {
            // Slots in use before the exit must not be counted after it.
            qor_alloc(10);
            qor_alloc(20);
            qor_alloc(30);
            std::atexit(use_registry_on_the_way_out);
            qor_exit(3);
        },
        testing::ExitedWithCode(3), "");
}

TEST_F(TrackedMem, ExitReleasesEverythingAndEndsWithStatus)
{
    EXPECT_EXIT(
        {
            qor_alloc(10);
            qor_alloc(20);
            std::atexit(note_registry_state);
            qor_exit(3);
        },
        testing::ExitedWithCode(3), "");
}

} // namespace
