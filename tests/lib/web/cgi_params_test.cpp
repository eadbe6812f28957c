/*
 * Feeds request text to parse_cgi and qor_cgi_init and checks the name and value lists they build,
 * the lookups on those lists and the edits to them. A list is either local to a test, which then
 * releases it with free_list, or the global params with its count n_params, which the fixture
 * resets before a test and releases after it. Requests reach qor_cgi_init through environment
 * variables and a redirected standard input, so both must be in place before the call. A count of
 * -1 marks a failed request, and lookup, adding, changing and printing are checked in that state
 * too.
 */
#include "web/cgi_params.h"

#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{

using pairs = std::vector<std::pair<std::string, std::string>>;

// Names and values are released one by one before the array that holds their pointers. A null list
// or a count of zero or below skips the loop, so only the array pointer goes to qor_free.
void free_list(cgivar *list, int count)
{
    for (int i = 0; list && i < count; ++i) {
        qor_free(list[i].name);
        qor_free(list[i].value);
    }
    qor_free(list);
}

// Copies the entries into owned strings so that whole lists can be compared and printed by one
// EXPECT_EQ. With a count of zero or below the list is not read, so it may be null.
pairs entries(const cgivar *list, int count)
{
    pairs out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(list[i].name, list[i].value);
    return out;
}

class CgiParams : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The request state is global and the process may have inherited CGI variables from its
        // environment; without this reset one test's request would show up in the next.
        params = nullptr;
        n_params = 0;
        in_cgi = 0;
        qor_ip = qor_servername = qor_ownname = nullptr;
        for (const char *var :
             {"REMOTE_ADDR", "QUERY_STRING", "SERVER_NAME", "SCRIPT_NAME", "CONTENT_LENGTH"})
            unsetenv(var);
        // set_stdin appends "/body" to this path, so an empty directory name would put the file in
        // the root directory.
        ASSERT_NE("", dir_);
    }

    void TearDown() override
    {
        free_list(params, n_params);
        params = nullptr;
        n_params = 0;
    }

    // Makes standard input read `body`.
    void set_stdin(const std::string &body)
    {
        // The ASSERT macros return from this helper only; after a failure here the calling test
        // still runs on.
        const std::string path = dir_ + "/body";
        ASSERT_TRUE(qor_test::write_file(path, body));
        // freopen keeps the same stdin stream and closes what it had open, so code that reads
        // stdin starts at the first byte of the body.
        ASSERT_NE(nullptr, std::freopen(path.c_str(), "rb", stdin));
    }

    // Must stay declared before dir_, whose initializer calls tmp_.path(): members are initialized
    // in the order of their declaration.
    const qor_test::temp_dir tmp_{"cgi_params_test"};
    const std::string dir_ = tmp_.path();
};

// The first '=' splits a pair, so "a=b=c" has the value "b=c", and a pair without one gets an
// empty value. An empty pair ends the parse, as a newline does: "a=1&&b=2" yields only a, and
// "&a=1" yields nothing. Names keep '+' and "%21" as they are, while values turn '+' into a space
// and "%21" into '!'.
TEST_F(CgiParams, ParseSplitsPairsAndDecodesValuesOnly)
{
    struct parse_case {
        const char *text;
        pairs expected;
    };
    // Decoding makes a single pass, so "%2541" becomes "%41" and not "A". The cases with a sign or
    // a blank after '%' would catch a number conversion in the manner of strtol, which accepts
    // those: in "%+1" the '%' stays and only the '+' becomes a space.
    const parse_case cases[] = {
        {"", {}},
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"a=1&&b=2", {{"a", "1"}}},
        {"&a=1", {}},
        {"a=1&", {{"a", "1"}}},
        {"\na=1", {}},
        {"flag", {{"flag", ""}}},
        {"a=", {{"a", ""}}},
        {"=v&b=2", {{"", "v"}, {"b", "2"}}},
        {"a=b=c", {{"a", "b=c"}}},
        {"x+y=1+2%21", {{"x+y", "1 2!"}}},
        {"a%21=%41", {{"a%21", "A"}}},
        {"a=%2B%25", {{"a", "+%"}}},
        {"a=%2541", {{"a", "%41"}}},
        {"a=1&b=2\nc=3", {{"a", "1"}, {"b", "2"}}},
        {"a=1\r", {{"a", "1\r"}}},
        {"a=x y\tz", {{"a", "x y\tz"}}},
        {"a=%e4%C4", {{"a", "\xe4\xc4"}}},
        // A '%' without two hexadecimal digits stays as it is.
        {"a=%", {{"a", "%"}}},
        {"a=%4", {{"a", "%4"}}},
        {"a=%4&b=%", {{"a", "%4"}, {"b", "%"}}},
        {"a=%zz", {{"a", "%zz"}}},
        {"a=%4g", {{"a", "%4g"}}},
        {"a=%+1", {{"a", "% 1"}}},
        {"a=%-1", {{"a", "%-1"}}},
        {"a=% 1", {{"a", "% 1"}}},
        {"a=%41%4", {{"a", "A%4"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A null list with start index 0 makes parse_cgi build a new list for each case.
        cgivar *list = nullptr;
        const int n = parse_cgi(c.text, &list, 0);
        EXPECT_EQ(static_cast<int>(c.expected.size()), n);
        EXPECT_EQ(c.expected, entries(list, n));
        free_list(list, n);
    }
}

// The third argument is both the number of entries already present and the index where new ones
// go; the result is the new total, so two pairs appended at 2 give 4. Empty or null text leaves
// the total as it was.
TEST_F(CgiParams, ParseAppendsFromStartIndex)
{
    cgivar *list = nullptr;
    ASSERT_EQ(2, parse_cgi("a=1&b=2", &list, 0));
    EXPECT_EQ(4, parse_cgi("c=3&d=4", &list, 2));
    EXPECT_EQ((pairs{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}), entries(list, 4));
    EXPECT_EQ(4, parse_cgi("", &list, 4));
    EXPECT_EQ(4, parse_cgi(nullptr, &list, 4));
    // A negative start index is refused, and the list stays as it was, which is why its four
    // entries are still released below.
    EXPECT_EQ(-1, parse_cgi("e=5", &list, -1));
    free_list(list, 4);
}

// The limit covers the whole text, name and '=' included: "a=" and 999998 characters make exactly
// 1000000 and are accepted.
TEST_F(CgiParams, ParseRefusesTextOverMillionCharacters)
{
    std::string text = "a=" + std::string(1000000 - 2, 'x');
    cgivar *list = nullptr;
    ASSERT_EQ(1, parse_cgi(text.c_str(), &list, 0));
    EXPECT_EQ(1000000 - 2, static_cast<int>(std::strlen(list[0].value)));
    free_list(list, 1);

    // One more character makes 1000001, and the refusal must come without a list being allocated.
    text += 'x';
    list = nullptr;
    EXPECT_EQ(-1, parse_cgi(text.c_str(), &list, 0));
    EXPECT_EQ(nullptr, list);
}

// 1001 entries go one past the 1000 mark, so indexes 999 and 1000 lie on either side of it and
// index 0 shows that the earliest entry survived the growth. The second half repeats this for the
// global list, which grows by one entry per addcgikey call.
TEST_F(CgiParams, ListGrowsInChunksAndKeepsEveryEntry)
{
    std::string text;
    for (int i = 0; i < 1001; ++i)
        text += (i ? "&k" : "k") + std::to_string(i) + "=v" + std::to_string(i);
    cgivar *list = nullptr;
    ASSERT_EQ(1001, parse_cgi(text.c_str(), &list, 0));
    for (const int i : {0, 999, 1000}) {
        char value[16];
        const std::string name = "k" + std::to_string(i);
        ASSERT_EQ(0, getcgikey(value, list, 1001, name.c_str()));
        EXPECT_EQ("v" + std::to_string(i), value);
    }
    free_list(list, 1001);

    // addcgikey returns the new number of entries, hence i + 1 for the entry at index i.
    for (int i = 0; i < 1001; ++i)
        ASSERT_EQ(i + 1, addcgikey(("n" + std::to_string(i)).c_str(), "x"));
    char value[4];
    EXPECT_EQ(0, getcgikey(value, params, n_params, "n1000"));
    EXPECT_EQ(0, getcgikey(value, params, n_params, "n0"));
}

TEST_F(CgiParams, LongRequestsLeaveTheCapacityOfTheGrowthRule)
{
    // Pairs appended in pieces that start inside a chunk, at its end and at its
    // start; after each piece the next entry is made by hand where the rule puts
    // it, which the sanitizers check against the list's real size.
    cgivar *list = nullptr;
    // count is the length of the list and next_name the number of the next pair name. They drift
    // apart because each piece is followed by one entry named "h": the six pieces hold 6999 pairs,
    // p0 to p6998, while count ends at 7005.
    int count = 0;
    int next_name = 0;
    for (const int n : {1500, 1499, 1, 1000, 2001, 998}) {
        SCOPED_TRACE(n);
        std::string text;
        for (int i = 0; i < n; ++i)
            text += (i ? "&p" : "p") + std::to_string(next_name++) + "=";
        ASSERT_EQ(count + n, parse_cgi(text.c_str(), &list, count));
        count += n;
        // The entry is made at index count, and the loop raises count itself afterwards so that
        // the next piece starts behind it. After the first two pieces count is 1501 + 1499 = 3000,
        // so this entry is the first beyond three full thousands.
        ASSERT_EQ(0, new_cgivar(&list, count, 1, 1));
        copy_field(list[count].name, 2, "h");
        copy_field(list[count].value, 2, "v");
        count++;
    }
    for (const int i : {0, 1499, 1500, 2999, 3000, 4000, 6998}) {
        // Starts as "x" so that the empty string expected below proves the getter wrote to it.
        char value[4] = "x";
        ASSERT_EQ(0, getcgikey(value, list, count, ("p" + std::to_string(i)).c_str())) << i;
        EXPECT_STREQ("", value);
    }
    EXPECT_EQ(-1, getcgikey(nullptr, 0, list, count, ("p" + std::to_string(next_name)).c_str()));
    free_list(list, count);
}

// Names match exactly and with regard to case, the first of several equal names wins, and entries
// at or beyond the given count do not exist for the getters.
TEST_F(CgiParams, GettersFindFirstMatchWithinCount)
{
    cgivar *list = nullptr;
    const int n = parse_cgi("a=first&b=bee&a=second&Z=last", &list, 0);
    ASSERT_EQ(4, n);

    char value[16] = "untouched";
    EXPECT_EQ(0, getcgikey(value, list, n, "a"));
    EXPECT_STREQ("first", value);

    struct missing_case {
        const char *name;
        int count;
    };
    // "Z" is the fourth entry, so a count of 3 hides it; counts of 0 and -1 hide everything.
    const missing_case missing[] = {{"z", n}, {"A", n}, {"Z", 3}, {"a", 0}, {"a", -1}, {"", n}};
    for (const auto &m : missing) {
        SCOPED_TRACE(m.name);
        // Ten bytes are the word and its terminator, restored for each case so that a write by a
        // failing getter shows.
        std::memcpy(value, "untouched", 10);
        EXPECT_EQ(-1, getcgikey(value, list, m.count, m.name));
        EXPECT_STREQ("untouched", value);
        // Starts non-null because getcgikey_alloc, unlike the getters that fill a buffer, has to
        // change its output on failure: it sets the pointer to null.
        char *copy = value;
        EXPECT_EQ(-1, getcgikey_alloc(&copy, list, m.count, m.name));
        EXPECT_EQ(nullptr, copy);
        EXPECT_EQ(-1, getncgikey(value, list, m.count, m.name, 4));
        EXPECT_STREQ("untouched", value);
    }
    EXPECT_EQ(-1, getcgikey(value, nullptr, 3, "a"));
    free_list(list, n);
}

// Given an array, getcgikey takes the size from its type; given a pointer, it needs the size as an
// argument. Both count the terminator, so 4 bytes keep "abc" and 2 bytes keep "a", and the cut is
// not reported: the result is still 0.
TEST_F(CgiParams, GetcgikeyCutsToBuffer)
{
    cgivar *list = nullptr;
    const int n = parse_cgi("a=abcdef", &list, 0);
    char small[4];
    EXPECT_EQ(0, getcgikey(small, list, n, "a"));
    EXPECT_STREQ("abc", small);
    char *buf = small;
    EXPECT_EQ(0, getcgikey(buf, 2, list, n, "a"));
    EXPECT_STREQ("a", small);
    free_list(list, n);
}

// The caller owns the copy and releases it apart from the list. If the pointer were the list's own
// value, the two releases at the end would free the same block twice.
TEST_F(CgiParams, GetcgikeyAllocGivesOwnTrackedCopy)
{
    cgivar *list = nullptr;
    const int n = parse_cgi("a=abc%20def", &list, 0);
    char *copy = nullptr;
    ASSERT_EQ(0, getcgikey_alloc(&copy, list, n, "a"));
    EXPECT_STREQ("abc def", copy);
    EXPECT_NE(list[0].value, copy);
    // The block is known to the tracked allocator, so it goes back through qor_free and not
    // through free.
    EXPECT_EQ(1, qor_is_allocated(copy));
    qor_free(copy);
    free_list(list, n);
}

// Works like strncpy: a shorter value is padded with zeros up to size, and a value that fills size
// gets no terminator. "abcdef" with size 6 is therefore unterminated and with size 7 ends in a
// zero. A size of zero or below writes nothing but still returns 0 when the name exists.
TEST_F(CgiParams, GetncgikeyCopiesExactlySizeBytes)
{
    cgivar *list = nullptr;
    const int n = parse_cgi("long=abcdef&short=ab", &list, 0);
    struct bounded_case {
        const char *name;
        int size;
        // An array compared by memcmp and not a string, since some results have no terminator.
        const char expected[8];
    };
    // Bytes beyond size keep the guard '#'.
    const bounded_case cases[] = {
        {"long", 4, {'a', 'b', 'c', 'd', '#', '#', '#', '#'}},
        {"short", 4, {'a', 'b', 0, 0, '#', '#', '#', '#'}},
        {"long", 6, {'a', 'b', 'c', 'd', 'e', 'f', '#', '#'}},
        {"long", 7, {'a', 'b', 'c', 'd', 'e', 'f', 0, '#'}},
        {"long", 0, {'#', '#', '#', '#', '#', '#', '#', '#'}},
        {"long", -3, {'#', '#', '#', '#', '#', '#', '#', '#'}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
        char dst[8];
        std::memset(dst, '#', sizeof dst);
        EXPECT_EQ(0, getncgikey(dst, list, n, c.name, c.size));
        EXPECT_EQ(0, std::memcmp(c.expected, dst, sizeof dst));
    }
    free_list(list, n);
}

// Adding never looks for an existing name. As lookups take the first match, the second "a" is in
// the list but getcgikey keeps answering "1".
TEST_F(CgiParams, AddcgikeyAppendsEvenWhenNamePresent)
{
    EXPECT_EQ(1, addcgikey("a", "1"));
    EXPECT_EQ(2, addcgikey("a", "2"));
    EXPECT_EQ(2, n_params);
    char value[8];
    EXPECT_EQ(0, getcgikey(value, params, n_params, "a"));
    EXPECT_STREQ("1", value);
    // An added entry gets room for 1000 characters and a terminator even for a value of one
    // character, which lets modcgikey later change it in place.
    EXPECT_EQ(1001, params[0].value_size);
}

TEST_F(CgiParams, ModcgikeyReplacesInPlaceOrAppends)
{
    addcgikey("a", "1");
    addcgikey("b", "2");
    // Kept to show by address that the change reuses the entry's storage; a pointer held to the
    // value would then stay valid.
    const char *const old_storage = params[0].value;
    EXPECT_EQ(0, modcgikey("a", "changed", params));
    EXPECT_EQ(2, n_params);
    EXPECT_EQ(old_storage, params[0].value);
    EXPECT_STREQ("changed", params[0].value);

    // An unknown name is appended to the global list and n_params grows, yet the result is 0 as
    // for a replacement and not the new count as from addcgikey.
    EXPECT_EQ(0, modcgikey("c", "3", params));
    EXPECT_EQ(3, n_params);
    EXPECT_EQ((pairs{{"a", "changed"}, {"b", "2"}, {"c", "3"}}), entries(params, n_params));
}

// Covers both kinds of entry, since a parsed one has little spare room and an added one has much:
// "ab" must give way to a far longer text, and the 5000 characters exceed the usual 1000 of an
// added entry. addcgikey has to make room for such a value as well.
TEST_F(CgiParams, ModcgikeyGivesLongValueNewStorage)
{
    n_params = parse_cgi("p=ab&q=1", &params, 0);
    const std::string longer = "a much longer value than the request gave";
    EXPECT_EQ(0, modcgikey("p", longer.c_str(), params));
    EXPECT_EQ(longer, params[0].value);

    addcgikey("r", "short");
    const std::string huge(5000, 'h');
    EXPECT_EQ(0, modcgikey("r", huge.c_str(), params));
    EXPECT_EQ(huge, params[2].value);
    EXPECT_EQ(5001, params[2].value_size);
    EXPECT_EQ(4, addcgikey("s", huge.c_str()));
    EXPECT_EQ(huge, params[3].value);
}

TEST_F(CgiParams, ModcgikeyKeepsStorageWhileTheValueFitsItsRoom)
{
    // A request entry has room for its own value and one more character; an
    // added entry for 1000 characters.
    n_params = parse_cgi("p=ab", &params, 0);
    addcgikey("r", "short");
    struct room_case {
        const char *name;
        std::string value;
        bool in_place;
        int value_size;
    };
    // The cases build on each other. The parsed "ab" has 4 bytes, so "abc" with its terminator
    // just fits, while "abcd" needs 5 and moves to storage of exactly that size. The added entry
    // fits 1000 characters into its 1001 bytes and moves for 1001.
    const room_case cases[] = {
        {"p", "", true, 4},
        {"p", "abc", true, 4},
        {"p", "abcd", false, 5},
        {"r", std::string(1000, 'r'), true, 1001},
        {"r", std::string(1001, 'r'), false, 1002},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(std::string(t.name) + " " + std::to_string(t.value.size()));
        cgivar &e = params[t.name[0] == 'p' ? 0 : 1];
        // Only the address is compared later; once the value has moved, this pointer must not be
        // read through.
        const char *const before = e.value;
        ASSERT_EQ(0, modcgikey(t.name, t.value.c_str(), params));
        EXPECT_EQ(t.in_place, e.value == before);
        EXPECT_EQ(t.value_size, e.value_size);
        EXPECT_EQ(t.value, e.value);
    }
}

TEST_F(CgiParams, FailedRequestListIsEmptiedBeforeUse)
{
    n_params = parse_cgi("old=1", &params, 0);
    // Sets the failed state by hand while the list still holds "old", so the entry is there in
    // memory but must not be found or kept by the next addition.
    n_params = -1;
    char value[8];
    EXPECT_EQ(-1, getcgikey(value, params, n_params, "old"));
    EXPECT_EQ(1, addcgikey("a", "1"));
    EXPECT_EQ((pairs{{"a", "1"}}), entries(params, n_params));

    n_params = -1;
    EXPECT_EQ(0, modcgikey("b", "2", params));
    EXPECT_EQ((pairs{{"b", "2"}}), entries(params, n_params));
}

// Body entries come first and query entries are appended behind them. At most CONTENT_LENGTH bytes
// are read: 3 of "a=1&b=2" leave "&b=2" unread, and a length of 50 simply stops at the end of the
// input. A newline ends the parse of the body but not its reading, so nothing remains of
// "a=1\nb=2\n".
TEST_F(CgiParams, InitReadsBodyBeforeQueryString)
{
    struct init_case {
        const char *length; // null: unset
        const char *body;   // on standard input
        const char *query;  // null: unset
        int result;
        pairs expected;
        // Shows how much the call consumed; a refused or invalid length must leave the body whole.
        const char *left_on_stdin;
    };
    const init_case cases[] = {
        {nullptr, "", nullptr, 0, {}, ""},
        {nullptr, "", "", 0, {}, ""},
        {"0", "a=1", nullptr, 0, {}, "a=1"},
        {"0", "", "q=1", 0, {{"q", "1"}}, ""},
        {"7", "a=1&b=2", "b=3&c=4", 0, {{"a", "1"}, {"b", "2"}, {"b", "3"}, {"c", "4"}}, ""},
        {"3", "a=1&b=2", nullptr, 0, {{"a", "1"}}, "&b=2"},
        {"50", "a=1&b=2", nullptr, 0, {{"a", "1"}, {"b", "2"}}, ""},
        {"9", "a=1\nb=2\n", "q=1", 0, {{"a", "1"}, {"q", "1"}}, ""},
        {"9", "a= x\t y\n", nullptr, 0, {{"a", " x\t y"}}, ""},
        // A CONTENT_LENGTH that is not a non-negative decimal number: no body.
        {"", "a=1", "q=1", 0, {{"q", "1"}}, "a=1"},
        {"abc", "a=1", "q=1", 0, {{"q", "1"}}, "a=1"},
        {"-3", "a=1", "q=1", 0, {{"q", "1"}}, "a=1"},
        {"3x", "a=1", "q=1", 0, {{"q", "1"}}, "a=1"},
        {" 3", "a=1", "q=1", 0, {{"q", "1"}}, "a=1"},
        {"+3", "a=1", "q=1", 0, {{"q", "1"}}, "a=1"},
        // Too long: refused before anything is read; the query string is not parsed.
        {"1000001", "a=1", "q=1", -1, {}, "a=1"},
        {"99999999999999999999999", "a=1", "q=1", -1, {}, "a=1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.length ? c.length : "(unset)") + " / " + c.body);
        // An unset variable and an empty one are separate cases, and a value from the previous
        // case would otherwise remain.
        unsetenv("CONTENT_LENGTH");
        unsetenv("QUERY_STRING");
        if (c.length)
            setenv("CONTENT_LENGTH", c.length, 1);
        if (c.query)
            setenv("QUERY_STRING", c.query, 1);
        set_stdin(c.body);
        // Cleared so that the check below shows the call setting it, which it does for failed
        // requests too.
        in_cgi = 0;
        EXPECT_EQ(c.result, qor_cgi_init());
        EXPECT_EQ(1, in_cgi);
        if (c.result == 0) {
            EXPECT_EQ(c.expected, entries(params, n_params));
        } else {
            EXPECT_EQ(-1, n_params);
        }
        EXPECT_EQ(c.left_on_stdin, qor_test::rest_of(stdin));
    }
}

// Both entries are in the list; the body wins only because it is parsed first and getcgikey
// returns the first match.
TEST_F(CgiParams, InitFindsBodyValueOfNameInBoth)
{
    setenv("CONTENT_LENGTH", "5", 1);
    setenv("QUERY_STRING", "x=get", 1);
    set_stdin("x=put");
    ASSERT_EQ(0, qor_cgi_init());
    char value[8];
    EXPECT_EQ(0, getcgikey(value, params, n_params, "x"));
    EXPECT_STREQ("put", value);
}

TEST_F(CgiParams, InitSetsRequestGlobals)
{
    setenv("REMOTE_ADDR", "10.0.0.7", 1);
    setenv("SERVER_NAME", "contest.example.org", 1);
    setenv("SCRIPT_NAME", "/cgi-bin/standings", 1);
    set_stdin("");
    ASSERT_EQ(0, qor_cgi_init());
    EXPECT_STREQ("10.0.0.7", qor_ip);
    EXPECT_STREQ("contest.example.org", qor_servername);
    EXPECT_STREQ("/cgi-bin/standings", qor_ownname);

    // The second call must set the globals back to null when the variables are gone, so that
    // nothing of the earlier request survives.
    unsetenv("REMOTE_ADDR");
    unsetenv("SERVER_NAME");
    unsetenv("SCRIPT_NAME");
    ASSERT_EQ(0, qor_cgi_init());
    EXPECT_EQ(nullptr, qor_ip);
    EXPECT_EQ(nullptr, qor_servername);
    EXPECT_EQ(nullptr, qor_ownname);
}

// The body alone would parse, but the query has 1000002 characters, over the limit of 1000000. The
// whole request then counts as failed, and even the body's "a" can no longer be found.
TEST_F(CgiParams, InitFailsOnOverlongQueryString)
{
    setenv("CONTENT_LENGTH", "3", 1);
    set_stdin("a=1");
    const std::string query = "q=" + std::string(1000000, 'x');
    setenv("QUERY_STRING", query.c_str(), 1);
    EXPECT_EQ(-1, qor_cgi_init());
    EXPECT_EQ(-1, n_params);
    EXPECT_EQ(1, in_cgi);
    char value[4];
    EXPECT_EQ(-1, getcgikey(value, params, n_params, "a"));
}

// A second call fills from index 0 and does not append, so the two entries of the first request
// disappear.
TEST_F(CgiParams, InitRereadRefillsFromStart)
{
    setenv("QUERY_STRING", "a=1&b=2", 1);
    set_stdin("");
    ASSERT_EQ(0, qor_cgi_init());
    setenv("QUERY_STRING", "c=3", 1);
    ASSERT_EQ(0, qor_cgi_init());
    EXPECT_EQ((pairs{{"c", "3"}}), entries(params, n_params));
}

// The page on standard output gets the count line and escaped values; standard error gets the same
// pairs raw and without the count. The stored value is the decoded one, so "%3C" is first '<' and
// only in the page "&lt;".
TEST_F(CgiParams, ShowcgikeysEscapesPageCopyOnly)
{
    n_params = parse_cgi("a=1&q=%3Cb%3E%22x%22%26y", &params, 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, showcgikeys());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ("2<br>\na=1\nq=&lt;b&gt;&quot;x&quot;&amp;y\n", out);
    EXPECT_EQ("a=1\nq=<b>\"x\"&y\n", err);
}

// The count line shows the -1 itself, and the loop over entries must not run, as params is null
// here.
TEST_F(CgiParams, ShowcgikeysOfFailedRequestListsNothing)
{
    n_params = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, showcgikeys());
    EXPECT_EQ("-1<br>\n", testing::internal::GetCapturedStdout());
    n_params = 0;
}

} // namespace
