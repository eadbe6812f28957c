/*
 * Checks a reader that turns text such as "1,3,5-7" into integers, and a registry that appends
 * records of up to six texts to a growing array. The registry lives in the globals qor_url_list
 * and n_qor_urls, so the fixture starts each test with an empty list and frees whatever the test
 * added. The reader tests fill their output with -777 first, which shows exactly which slots a
 * call wrote.
 */
#include "web/url_registry.h"

#include "core/tracked_mem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class UrlRegistry : public testing::Test
{
  protected:
    void SetUp() override
    {
        qor_url_list = nullptr;
        n_qor_urls = 0;
    }

    void TearDown() override
    {
        // The texts are separate allocations, so they go before the array that holds their
        // pointers. Texts given as null are stored as null and reach qor_free as such.
        for (int i = 0; i < n_qor_urls; ++i)
            for (char *t : qor_url_list[i].texts)
                qor_free(t);
        qor_free(qor_url_list);
        qor_url_list = nullptr;
        n_qor_urls = 0;
    }
};

TEST_F(UrlRegistry, RecognizesNumbersAndRanges)
{
    struct list_case {
        const char *text;
        int capacity;
        int result;
        std::vector<int> stored; // the values written, whatever the result says
    };
    // Capacity limits what is stored and counted: "2-4,10" with room for 2 gives 2 and 3. A
    // descending range adds nothing but isn't an error, so "7-5,1" still gives 1. Blanks may
    // precede a number, but any character after one other than a comma or dash ends the list
    // normally.
    const list_case cases[] = {
        {"1,3,5-7", 10, 5, {1, 3, 5, 6, 7}},
        {"2-4,10", 2, 2, {2, 3}},
        {"1,2,3", 2, 2, {1, 2}},
        {"7-5", 10, 0, {}},
        {"7-5,1", 10, 1, {1}},
        {"4-4", 10, 1, {4}},
        {"1 ,2", 10, 1, {1}},
        {"1, 2", 10, 2, {1, 2}},
        {" 8", 10, 1, {8}},
        {"-3", 10, 1, {-3}},
        {"-3--1", 10, 3, {-3, -2, -1}},
        {"5 -7", 10, 1, {5}},
        {"5- 7", 10, 3, {5, 6, 7}},
        {"3;4", 10, 1, {3}},
        {"3x", 10, 1, {3}},
        {"2147483646-2147483647", 10, 2, {2147483646, 2147483647}},
        // Malformed lists count 0; values stored before the fault stay.
        {"", 10, 0, {}},
        {"x", 10, 0, {}},
        {",1", 10, 0, {}},
        {"1,x", 10, 0, {1}},
        {"1,", 10, 0, {1}},
        {"1,2-", 10, 0, {1}},
        {"5-", 10, 0, {}},
        {"5-x", 10, 0, {}},
        {"1-2,3-", 10, 0, {1, 2}},
        {"99999999999", 10, 0, {}},
        {"1-99999999999", 10, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Twelve slots exceed the largest capacity of 10, so a write past the limit would show.
        std::vector<int> values(12, -777);
        EXPECT_EQ(c.result, qor_recognize_list(c.text, values.data(), c.capacity));
        std::vector<int> expected = c.stored;
        expected.resize(12, -777);
        EXPECT_EQ(expected, values);
    }
}

TEST_F(UrlRegistry, DashWithoutNumberReusesNothingFromEarlierItem)
{
    int values[10];
    ASSERT_EQ(3, qor_recognize_list("1-3", values, 10));
    // The first call left 2 in values[1]; refilling makes the last check see only what the second
    // call writes.
    for (int &v : values)
        v = -777;
    EXPECT_EQ(0, qor_recognize_list("5-", values, 10));
    EXPECT_EQ(-777, values[1]);
}

TEST_F(UrlRegistry, RefusesMissingArguments)
{
    int values[2] = {-777, -777};
    EXPECT_EQ(0, qor_recognize_list(nullptr, values, 2));
    EXPECT_EQ(0, qor_recognize_list("1", nullptr, 2));
    EXPECT_EQ(0, qor_recognize_list("1", values, 0));
    EXPECT_EQ(0, qor_recognize_list("1", values, -1));
    EXPECT_EQ(-777, values[0]);
}

TEST_F(UrlRegistry, RecordKeepsTrackedCopies)
{
    char first[] = "standings";
    EXPECT_EQ(1, new_qor_url(first, nullptr, "c", "d", "e", nullptr));
    // Changing the caller's buffer after the call proves that the record holds its own copy.
    first[0] = 'S';
    ASSERT_EQ(1, n_qor_urls);
    const qor_url &u = qor_url_list[0];
    EXPECT_EQ(1, u.has_fifth);
    EXPECT_STREQ("standings", u.texts[0]);
    EXPECT_EQ(1, qor_is_allocated(u.texts[0]));
    EXPECT_EQ(nullptr, u.texts[1]);
    EXPECT_STREQ("c", u.texts[2]);
    EXPECT_STREQ("d", u.texts[3]);
    EXPECT_STREQ("e", u.texts[4]);
    EXPECT_EQ(nullptr, u.texts[5]);

    // Appending may move the array, so the second record is read through qor_url_list and not
    // through u. has_fifth follows whether the fifth text is null.
    EXPECT_EQ(1, new_qor_url("a", "b", "c", "d", nullptr, "f"));
    EXPECT_EQ(0, qor_url_list[1].has_fifth);
    EXPECT_STREQ("f", qor_url_list[1].texts[5]);
}

TEST_F(UrlRegistry, GrowsPastOneChunkKeepingRecords)
{
    // ASSERT stops at the first failed append, so the indexes read below exist.
    for (int i = 0; i < 1001; ++i)
        ASSERT_EQ(
            1, new_qor_url(std::to_string(i).c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(1001, n_qor_urls);
    EXPECT_STREQ("0", qor_url_list[0].texts[0]);
    EXPECT_STREQ("999", qor_url_list[999].texts[0]);
    EXPECT_STREQ("1000", qor_url_list[1000].texts[0]);
}

TEST_F(UrlRegistry, LastEventsPrintNothing)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, print_last_events());
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

} // namespace
