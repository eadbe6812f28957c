/*
 * Exercises heap text held in blocks that the tracked allocator lists in allocated[], along with a
 * pattern search, an in-place removal and a warning printer. Join, cut and insert take the address
 * of the caller's pointer and refuse text that lies outside those blocks, so the tests check the
 * text, the 0 or 1 result and often the tracking together. Reading goes through a temporary
 * stream, whose leftover bytes show where the reader stopped. The fixture empties the block table
 * before and after each test, which is why several tests leave their text unfreed.
 */
#include "core/text_buf.h"

#include "core/internal/file_ptr.h"
#include "core/tracked_mem.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// A stream holding `content`, positioned at its start.
file_ptr stream_of(const std::string &content)
{
    file_ptr f(std::tmpfile());
    if (f) {
        std::fwrite(content.data(), 1, content.size(), f.get());
        // Besides going back to the start, the rewind is what C requires between writing and
        // reading on the same update stream.
        std::rewind(f.get());
    }
    return f;
}

using qor_test::rest_of;

// A text buffer holding s ("" included).
char *text_of(const char *s)
{
    // The extra byte is for the terminator, so "" still gets a real one-byte block and is not the
    // same case as a null pointer.
    char *t = static_cast<char *>(qor_alloc(static_cast<int32_t>(std::strlen(s) + 1)));
    std::memcpy(t, s, std::strlen(s) + 1);
    return t;
}

class TextBuf : public testing::Test
{
  protected:
    // Each test owns every tracked block; none may survive it.
    void SetUp() override
    {
        // Blocks left by code that ran earlier in the process are dropped here, so a test starts
        // with no live ones.
        release_all();
    }
    void TearDown() override
    {
        release_all();
    }
    static void release_all()
    {
        // Slots below n_allocated can be null, so each one is tested before it is freed.
        for (int32_t i = 0; i < n_allocated; i++)
            if (allocated[i])
                qor_free(allocated[i]);
    }
};

TEST_F(TextBuf, JoinAppendsOrCreates)
{
    char *text = nullptr;
    // A null text pointer counts as empty text: the join makes a new tracked block and stores its
    // address in the caller's pointer.
    EXPECT_EQ(1, qor_text_join(&text, "def"));
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("def", text);
    EXPECT_EQ(1, qor_is_allocated(text));

    char *abc = text_of("abc");
    EXPECT_EQ(1, qor_text_join(&abc, "def"));
    EXPECT_STREQ("abcdef", abc);
    EXPECT_EQ(1, qor_is_allocated(abc));

    // Joining "" is a success that changes nothing, so a result of 1 does not mean that the text
    // grew.
    EXPECT_EQ(1, qor_text_join(&abc, ""));
    EXPECT_STREQ("abcdef", abc);
}

TEST_F(TextBuf, JoinRefusesUntrackedOrMissingArguments)
{
    // The array holds valid text but is not a tracked block. The refusal has to leave both the
    // pointer and the bytes as they were.
    char literal_copy[] = "abc";
    char *on_stack = literal_copy;
    EXPECT_EQ(0, qor_text_join(&on_stack, "def"));
    EXPECT_EQ(literal_copy, on_stack);
    EXPECT_STREQ("abc", literal_copy);

    char *literal = const_cast<char *>("abc");
    EXPECT_EQ(0, qor_text_join(&literal, "def"));
    EXPECT_STREQ("abc", literal);

    char *text = text_of("abc");
    EXPECT_EQ(0, qor_text_join(&text, nullptr));
    EXPECT_EQ(0, qor_text_join(nullptr, "x"));
    EXPECT_STREQ("abc", text);
}

TEST_F(TextBuf, JoinWithPartOfItself)
{
    char *text = text_of("abc");
    // The source lies inside the block that has to grow, so its bytes must not be read from an old
    // block after a move. The second join starts at text + 4 of "abcabc", which is "bc", and gives
    // "abcabcbc".
    EXPECT_EQ(1, qor_text_join(&text, text));
    EXPECT_STREQ("abcabc", text);
    EXPECT_EQ(1, qor_text_join(&text, text + 4));
    EXPECT_STREQ("abcabcbc", text);
}

TEST_F(TextBuf, ReadStopsAtTerminator)
{
    struct read_case {
        const char *stream;
        const char *terminator;
        const char *result; // null: no text
        const char *rest;
    };
    // An empty terminator reads to the end of the stream. When no text comes before the terminator
    // the result is null, not "", though the terminator is still consumed. For "ababacx" and
    // "abac", the match breaks at the second 'b' after "aba"; the last two bytes "ab" begin a new
    // match, which "ac" completes, leaving "ab" as text and "x" unread.
    const read_case cases[] = {
        {"abcENDxyz", "END", "abc", "xyz"},
        {"ENDxyz", "END", nullptr, "xyz"},
        {"", "END", nullptr, ""},
        {"abc", "", "abc", ""},
        {"abc\nEND", "END", "abc\n", ""},
        // A failed partial match does not hide a terminator that starts inside it.
        {"aab", "ab", "a", ""},
        {"aaabz", "aab", "a", "z"},
        {"ababacx", "abac", "ab", "x"},
        // A terminator cut short by the end of the stream is text.
        {"abcEN", "END", "abcEN", ""},
        {"EN", "END", "EN", ""},
        {"\xe0\xe1\xff\x01|\xfe", "|", "\xe0\xe1\xff\x01", "\xfe"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stream);
        file_ptr in = stream_of(c.stream);
        ASSERT_TRUE(in);
        char *const text = qor_text_read(c.terminator, in.get());
        if (c.result) {
            ASSERT_NE(nullptr, text);
            EXPECT_STREQ(c.result, text);
            EXPECT_EQ(1, qor_is_allocated(text));
        } else {
            EXPECT_EQ(nullptr, text);
        }
        // The remainder proves that the terminator was taken off the stream and that nothing after
        // it was read.
        EXPECT_EQ(c.rest, rest_of(in.get()));
        qor_free(text);
    }
}

TEST_F(TextBuf, ReadWithoutStreamGivesNull)
{
    EXPECT_EQ(nullptr, qor_text_read("END", nullptr));
}

TEST_F(TextBuf, ReadKeepsZeroBytesOutOfTheWay)
{
    // Every byte before the terminator is kept, a zero byte included.
    file_ptr in = stream_of(std::string("ab\0cd;ef", 8));
    char *const text = qor_text_read(";", in.get());
    ASSERT_NE(nullptr, text);
    // A string comparison would stop at the inner zero, so six bytes are compared: the five that
    // were read and the terminator added after them.
    EXPECT_EQ(0, std::memcmp("ab\0cd", text, 6));
    EXPECT_EQ("ef", rest_of(in.get()));
}

TEST_F(TextBuf, CutRemovesCharacters)
{
    struct cut_case {
        const char *text;
        uint32_t pos;
        uint32_t count;
        int result;
        const char *after;
    };
    // The position must lie inside the text even for a count of 0, so an empty text refuses every
    // cut tried here. The count may run past the end and is then limited to what is left: 10
    // characters from position 4 of "abcdef" remove just "ef". With a count of UINT32_MAX at
    // position 1, a 32-bit sum of the two would wrap to 0, so the end cannot be worked out that
    // way.
    const cut_case cases[] = {
        {"abcdef", 1, 2, 1, "adef"},
        {"abcdef", 4, 10, 1, "abcd"},
        {"abcdef", 0, 6, 1, ""},
        {"abcdef", 5, 1, 1, "abcde"},
        {"abcdef", 2, 0, 1, "abcdef"},
        {"abcdef", 1, UINT32_MAX, 1, "a"},
        {"abcdef", 6, 1, 0, "abcdef"},
        {"abcdef", UINT32_MAX, 1, 0, "abcdef"},
        {"", 0, 1, 0, ""},
        {"", 3, 0, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.pos));
        char *text = text_of(c.text);
        EXPECT_EQ(c.result, qor_text_cut(&text, c.pos, c.count));
        EXPECT_STREQ(c.after, text);
        EXPECT_EQ(1, qor_is_allocated(text));
        qor_free(text);
    }
}

TEST_F(TextBuf, InsertPutsTextBeforePosition)
{
    struct insert_case {
        const char *text;
        uint32_t pos;
        const char *s;
        int result;
        const char *after;
    };
    // Unlike a cut, an insert accepts the position right after the last character, where it
    // appends: 6 works for "abcdef" and 7 is refused.
    const insert_case cases[] = {
        {"abcdef", 1, "XY", 1, "aXYbcdef"},
        {"abcdef", 0, "XY", 1, "XYabcdef"},
        {"abcdef", 6, "XY", 1, "abcdefXY"},
        {"abcdef", 7, "XY", 0, "abcdef"},
        {"abcdef", UINT32_MAX, "XY", 0, "abcdef"},
        {"", 0, "XY", 1, "XY"},
        {"abc", 1, "", 1, "abc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.pos));
        char *text = text_of(c.text);
        EXPECT_EQ(c.result, qor_text_insert(&text, c.pos, c.s));
        EXPECT_STREQ(c.after, text);
        EXPECT_EQ(1, qor_is_allocated(text));
        qor_free(text);
    }
}

TEST_F(TextBuf, InsertPartOfItself)
{
    char *text = text_of("abcdef");
    // The source "def" sits in the tail that moves to make room, so it must be read as it was
    // before the move: "ab" + "def" + "cdef".
    EXPECT_EQ(1, qor_text_insert(&text, 2, text + 3));
    EXPECT_STREQ("abdefcdef", text);
}

TEST_F(TextBuf, CutAndInsertRefuseUntrackedBlocks)
{
    char on_stack[] = "abcdef";
    char *text = on_stack;
    EXPECT_EQ(0, qor_text_cut(&text, 1, 2));
    EXPECT_EQ(0, qor_text_insert(&text, 1, "XY"));
    EXPECT_EQ(on_stack, text);
    EXPECT_STREQ("abcdef", on_stack);

    // A null text is refused here, whereas a join would create a block for it.
    char *none = nullptr;
    EXPECT_EQ(0, qor_text_cut(&none, 0, 1));
    EXPECT_EQ(0, qor_text_insert(&none, 0, "XY"));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(0, qor_text_cut(nullptr, 0, 1));
    EXPECT_EQ(0, qor_text_insert(nullptr, 0, "XY"));

    char *tracked = text_of("abc");
    EXPECT_EQ(0, qor_text_insert(&tracked, 0, nullptr));
    EXPECT_STREQ("abc", tracked);
}

TEST_F(TextBuf, MatchPatternWalksOverlappingOccurrences)
{
    const char data[] = "aaaa";
    // The offset is both input and output: the search starts there, and a hit sets it to one past
    // the start of the match, not past its end. That is how "aa" is found at 0, 1 and 2 in "aaaa".
    // A miss leaves the offset alone.
    int32_t offset = 0;
    EXPECT_EQ(data + 0, qor_text_match_pattern(data, "aa", &offset));
    EXPECT_EQ(1, offset);
    EXPECT_EQ(data + 1, qor_text_match_pattern(data, "aa", &offset));
    EXPECT_EQ(2, offset);
    EXPECT_EQ(data + 2, qor_text_match_pattern(data, "aa", &offset));
    EXPECT_EQ(3, offset);
    EXPECT_EQ(nullptr, qor_text_match_pattern(data, "aa", &offset));
    EXPECT_EQ(3, offset);
}

TEST_F(TextBuf, MatchPatternRefusesBadArguments)
{
    struct match_case {
        const char *what;
        const char *pattern;
        int32_t offset;
    };
    // An offset equal to the length, 3 for "abc", is already refused, and a refused call must not
    // change the offset.
    const match_case cases[] = {
        {"no occurrence", "x", 0},       {"empty pattern", "", 0},
        {"negative offset", "a", -1},    {"offset on the end", "a", 3},
        {"offset past the end", "a", 4}, {"far past", "a", INT32_MAX},
        {"null pattern", nullptr, 0},
    };
    const char data[] = "abc";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        int32_t offset = c.offset;
        EXPECT_EQ(nullptr, qor_text_match_pattern(data, c.pattern, &offset));
        EXPECT_EQ(c.offset, offset);
    }
    EXPECT_EQ(nullptr, qor_text_match_pattern(data, "a", nullptr));
    int32_t offset = 0;
    EXPECT_EQ(nullptr, qor_text_match_pattern(static_cast<const char *>(nullptr), "a", &offset));
}

TEST_F(TextBuf, MatchPatternOnWritableText)
{
    char data[] = "x@y@";
    int32_t offset = 0;
    char *const at = qor_text_match_pattern(data, "@", &offset);
    ASSERT_EQ(data + 1, at);
    *at = '#';
    // The first hit at 1 moved the offset to 2, so this search starts at "y@" and does not depend
    // on the character just overwritten.
    EXPECT_EQ(data + 3, qor_text_match_pattern(data, "@", &offset));
    EXPECT_STREQ("x#y@", data);
}

TEST_F(TextBuf, StrremoveTakesFirstOccurrenceOnly)
{
    struct remove_case {
        const char *s;
        const char *pattern;
        const char *after;
    };
    // The text is not scanned again after a removal: "abcdcd" without its first "cd" is "abcd",
    // which still contains one.
    const remove_case cases[] = {
        {"abcdcd", "cd", "abcd"}, {"abc", "x", "abc"},    {"abc", "", "abc"},
        {"cd", "cd", ""},         {"abc", "abcd", "abc"}, {"aab", "ab", "a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.s);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s", c.s);
        // The result is 0 whether or not something was removed, so it cannot be used to tell the
        // two apart.
        EXPECT_EQ(0, strremove(buf, c.pattern));
        EXPECT_STREQ(c.after, buf);
    }
    char buf[] = "abc";
    EXPECT_EQ(0, strremove(buf, nullptr));
    EXPECT_EQ(0, strremove(nullptr, "a"));
    EXPECT_STREQ("abc", buf);
}

TEST_F(TextBuf, WarnPrintsMessageLiterally)
{
    struct warn_case {
        const char *message;
        const char *printed;
    };
    // The message is text and not a format, so its percent signs come out unchanged. A null
    // message prints the same line as an empty one.
    const warn_case cases[] = {
        {"disk full", "qor_lib warning:: disk full\n"},
        {"100% %s %d", "qor_lib warning:: 100% %s %d\n"},
        {"", "qor_lib warning:: \n"},
        {nullptr, "qor_lib warning:: \n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.printed);
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, qor_warn(c.message));
        EXPECT_EQ(c.printed, testing::internal::GetCapturedStderr());
    }
}

} // namespace
