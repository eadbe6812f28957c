/*
 * Checks that copying into a fixed char field cuts the text to leave room for the terminator and
 * returns the uncut source length, much as strlcpy does.
 */
#include "core/internal/field_copy.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FieldCopy, CutsToFieldWidthAndReportsFullLength)
{
    struct copy_case {
        const char *src;
        const char *stored;
        size_t returned;
    };
    const copy_case cases[] = {
        {"", "", 0},
        {"abc", "abc", 3},
        {"abcd", "abcd", 4},
        {"abcde", "abcd", 5},
        {"\xc0\xc1\xc2\xc3\xc4\xc5", "\xc0\xc1\xc2\xc3", 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.src);
        char field[5];
        // With no zero byte left in the field, a terminator that was not written would show up in
        // the string comparison.
        std::memset(field, 'x', sizeof field);
        EXPECT_EQ(c.returned, copy_field(field, c.src));
        EXPECT_STREQ(c.stored, field);
    }
}

TEST(FieldCopy, TokenCopyStopsAtItsLength)
{
    char field[8];
    EXPECT_EQ(3u, copy_field_n(field, "abcdef", 3));
    EXPECT_STREQ("abc", field);
    // Eight bytes hold "0123456" and the terminator, yet the result is still 20.
    EXPECT_EQ(20u, copy_field_n(field, "0123456789abcdefghij", 20));
    EXPECT_STREQ("0123456", field);
}

TEST(FieldCopy, ZeroSizeWritesNothing)
{
    char guard = 'g';
    EXPECT_EQ(3u, copy_field(&guard, 0, "abc"));
    EXPECT_EQ('g', guard);
}

TEST(FieldCopy, NullSourceStoresEmptyText)
{
    char field[4] = "old";
    EXPECT_EQ(0u, copy_field(field, nullptr));
    EXPECT_STREQ("", field);
}
