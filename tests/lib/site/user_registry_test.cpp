// user_registry_test.cpp - team passwords and user lists from the fixture user
// registry, the entry operations, no_hack_path and load_tag_value.
#include "site/user_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "site/site_config.h"
#include "support/test_files.h"
#include "xml/xml_scan.h"

namespace
{

// The directory that stands in for ejudge_data; the registry is looked up below it as
// db/userlist.xml.
std::string fixture_dir()
{
    return qor_test::data_dir() + "/users";
}

// Releases a list with the texts its entries own. The caller passes the count because the list
// does not carry it. Fields that were never filled are null and go to qor_free as they are.
void free_list(userlist_entry *list, int count)
{
    if (!list)
        return;
    for (int i = 0; i < count; i++) {
        qor_free(list[i].login);
        qor_free(list[i].name);
        qor_free(list[i].password);
        qor_free(list[i].screenname);
    }
    qor_free(list);
}

// Points the registry lookup at the fixture directory before each test; a test that needs another
// registry sets ejudge_data again itself.
class UserRegistry : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The XML scanner keeps its current line in this global, so the remains of an earlier
        // test's tag have to be wiped.
        std::memset(&cur_xml_line, 0, sizeof cur_xml_line);
        copy_field(ejudge_data, fixture_dir().c_str());
    }
};

// Which password is found depends on the contest as well as the user. The result is 1 for a
// password found, -1 for one that is not in plain form, and 0 for none.
TEST_F(UserRegistry, TeamPasswordScopes)
{
    struct password_case {
        int user, contest;
        int result;
        const char *password; // "untouched": the buffer keeps what it held
    };
    // User 12 shows the order of choice: contest 7 has its own block and gives "cnts7pw", while
    // contest 8 has none and falls back to "direct12".
    const password_case cases[] = {
        {12, 7, 1, "cnts7pw"},   // the contest's own cntsinfo wins
        {12, 8, 1, "direct12"},  // no cntsinfo of 8: the one in the user's block
        {12, 9, 1, "cnts9pw"},   // a later cntsinfo block still counts
        {13, 7, -1, ""},         // not stored in plain form
        {14, 7, 0, "untouched"}, // after another contest's cntsinfo nothing counts
        {14, 8, 1, "cnts8pw"},
        {15, 7, 0, "untouched"},        // "15x" is nobody
        {123456789, 7, 0, "untouched"}, // nor is "1234567890123"
        {16, 7, 1, "noscope16"},        // a cntsinfo without contest number changes nothing
        {17, 7, 1, ""},                 // an empty plain password is the one found
        {17, 8, 1, "direct17"},
        {99, 7, 0, "untouched"},
    };
    for (const auto &p : cases) {
        SCOPED_TRACE(std::to_string(p.user) + " in " + std::to_string(p.contest));
        char buf[100];
        // Known text in the buffer separates the outcomes: a result of 0 must leave it alone,
        // whereas -1 must empty it.
        copy_field(buf, "untouched");
        EXPECT_EQ(p.result, qor_get_team_password(p.user, p.contest, buf, sizeof buf));
        EXPECT_STREQ(p.password, buf);
    }
}

// "cnts7pw" is cut to four characters plus the terminating null, and this still counts as found.
// Without any room, or without a buffer, the result is 0.
TEST_F(UserRegistry, TeamPasswordIsCutToTheBuffer)
{
    char buf[5];
    EXPECT_EQ(1, qor_get_team_password(12, 7, buf, sizeof buf));
    EXPECT_STREQ("cnts", buf);
    EXPECT_EQ(0, qor_get_team_password(12, 7, buf, 0));
    EXPECT_EQ(0, qor_get_team_password(12, 7, nullptr, 5));
}

// A registry that cannot be opened looks like an unknown user to the password lookup, but gives no
// list at all to the list reader.
TEST_F(UserRegistry, MissingRegistry)
{
    copy_field(ejudge_data, "/nonexistent");
    char buf[20];
    copy_field(buf, "untouched");
    EXPECT_EQ(0, qor_get_team_password(12, 7, buf, sizeof buf));
    EXPECT_STREQ("untouched", buf);
    const int ids[] = {12};
    EXPECT_EQ(nullptr, qor_read_userlist_data(ids, 1, 7));
}

// Reads the same eight ids for two contests, so the differences come from the contest alone: user
// 12 is registered and invisible in contest 7, and has no flags in contest 8.
TEST_F(UserRegistry, ReadsTheRequestedUsers)
{
    // What one list entry must hold. A null password means that none was found, which is different
    // from the empty text of users 13 and 17 in contest 7.
    struct entry_case {
        int id;
        const char *login; // null: none
        int flags;
        const char *password;
    };
    struct list_case {
        int contest;
        entry_case entries[8];
    };
    const list_case cases[] = {
        {7,
         {{12, "team12", ul_registered | ul_invisible, "cnts7pw"},
          {13, "team13", 0, ""},
          {99, nullptr, 0, nullptr},
          {12, nullptr, 0, nullptr}, // only the first entry of an id is filled
          {15, nullptr, 0, nullptr},
          {14, "team14", 0, nullptr},
          {16, "team16", ul_registered, "noscope16"},
          {17, "team17", 0, ""}}}, // an empty plain password is the one found
        {8,
         {{12, "team12", 0, "direct12"},
          {13, "team13", 0, ""},
          {99, nullptr, 0, nullptr},
          {12, nullptr, 0, nullptr},
          {15, nullptr, 0, nullptr},
          {14, "team14", 0, "cnts8pw"},
          {16, "team16", 0, "noscope16"},
          {17, "team17", 0, "direct17"}}},
    };
    for (const auto &l : cases) {
        SCOPED_TRACE(l.contest);
        // The request repeats id 12 and includes 99 and 15, which match nobody. The list must
        // still have one entry per requested id, in the order of the request.
        int ids[8];
        for (int i = 0; i < 8; i++)
            ids[i] = l.entries[i].id;
        userlist_entry *const list = qor_read_userlist_data(ids, 8, l.contest);
        // Fatal, since the loop below indexes the list.
        ASSERT_NE(nullptr, list);
        for (int i = 0; i < 8; i++) {
            SCOPED_TRACE(i);
            const entry_case &e = l.entries[i];
            EXPECT_EQ(e.id, list[i].id);
            EXPECT_EQ(e.flags, list[i].flags);
            if (e.login)
                EXPECT_STREQ(e.login, list[i].login);
            else
                EXPECT_EQ(nullptr, list[i].login);
            // A null expectation needs the pointer itself to be null; an empty string would not
            // do.
            if (e.password)
                EXPECT_STREQ(e.password, list[i].password);
            else
                EXPECT_EQ(nullptr, list[i].password);
            // The reader fills in neither of these two, whatever the user.
            EXPECT_EQ(nullptr, list[i].name);
            EXPECT_EQ(nullptr, list[i].screenname);
        }
        free_list(list, 8);
    }
}

// New entries start with no flags and no texts, and take their ids from the array when there is
// one.
TEST_F(UserRegistry, CreateEntries)
{
    const int ids[] = {5, 6, 7};
    userlist_entry *const list = create_userlist_entries(3, ids);
    ASSERT_NE(nullptr, list);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(ids[i], list[i].id);
        EXPECT_EQ(0, list[i].flags);
        EXPECT_EQ(nullptr, list[i].login);
        EXPECT_EQ(nullptr, list[i].password);
    }
    free_list(list, 3);

    // Without an array of ids, the entries get id 0.
    userlist_entry *const zeros = create_userlist_entries(2, nullptr);
    ASSERT_NE(nullptr, zeros);
    EXPECT_EQ(0, zeros[0].id);
    EXPECT_EQ(0, zeros[1].id);
    free_list(zeros, 2);

    // A list of no entries is still a real allocation, distinct from the null that reports
    // failure, and has to be released like any other.
    userlist_entry *const empty = create_userlist_entries(0, nullptr);
    EXPECT_NE(nullptr, empty);
    free_list(empty, 0);
    // A negative count, and one too large to be allocated, both give null.
    EXPECT_EQ(nullptr, create_userlist_entries(-1, nullptr));
    EXPECT_EQ(nullptr, create_userlist_entries(2147483647, nullptr));
}

// The setters differ in what happens to the text they replace: the name setter leaves the old one
// allocated, while the password and screen name setters release it.
TEST_F(UserRegistry, AddOperations)
{
    userlist_entry *const list = create_userlist_entries(1, nullptr);
    ASSERT_NE(nullptr, list);
    userlist_entry &e = list[0];

    EXPECT_EQ(1, qor_ul_addname(&e, "Name"));
    // Kept because the next call overwrites the only pointer to the old name, which then has to be
    // freed by hand.
    char *const old_name = e.name;
    EXPECT_EQ(1, qor_ul_addname(&e, "Other"));
    EXPECT_STREQ("Other", e.name);
    EXPECT_EQ(1, qor_is_allocated(old_name)); // left to its owner
    qor_free(old_name);

    EXPECT_EQ(1, qor_ul_addlogin(&e, "login"));
    EXPECT_STREQ("login", e.login);

    EXPECT_EQ(1, qor_ul_addpassword(&e, "first"));
    // Kept only to ask the allocator about it; the text must not be read after the next call.
    char *const old_password = e.password;
    EXPECT_EQ(1, qor_ul_addpassword(&e, "second"));
    EXPECT_STREQ("second", e.password);
    EXPECT_EQ(0, qor_is_allocated(old_password)); // released at once

    EXPECT_EQ(1, qor_ul_addscreenname(&e, "screen"));
    char *const old_screen = e.screenname;
    // A null text is stored as an empty string, so the field does not become null.
    EXPECT_EQ(1, qor_ul_addscreenname(&e, nullptr));
    EXPECT_STREQ("", e.screenname);
    EXPECT_EQ(0, qor_is_allocated(old_screen));

    // Without an entry to change, the setters report 0.
    EXPECT_EQ(0, qor_ul_addname(nullptr, "x"));
    EXPECT_EQ(0, qor_ul_addpassword(nullptr, "x"));
    free_list(list, 1);
}

// Refuses a path that starts with a slash or has two dots in a row anywhere, even inside a name as
// in "a..b". Single dots are allowed, so "./x" and "tests/.hidden" pass.
TEST_F(UserRegistry, NoHackPath)
{
    struct path_case {
        const char *path;
        int result;
    };
    const path_case cases[] = {
        {"/etc", -1},         {"../x", -1}, {"a..b", -1},   {"tests/..", -1}, {"..", -1},
        {"tests/001", 0},     {"", 0},      {"a.b/c.d", 0}, {"./x", 0},       {"x/./y", 0},
        {"tests/.hidden", 0},
    };
    for (const auto &p : cases) {
        SCOPED_TRACE(p.path);
        EXPECT_EQ(p.result, no_hack_path(p.path));
    }
    // A null path is refused, whereas the empty one above is accepted.
    EXPECT_EQ(-1, no_hack_path(nullptr));
}

// parse_xml_tag leaves its result in the scanner's global state and load_tag_value copies the
// value from there, so the order of the two calls matters. The copy belongs to the caller.
TEST_F(UserRegistry, LoadTagValue)
{
    parse_xml_tag("<login>team12</login>");
    char *const value = load_tag_value();
    ASSERT_NE(nullptr, value);
    EXPECT_STREQ("team12", value);
    EXPECT_EQ(1, qor_is_allocated(value));
    qor_free(value);
    // An opening tag with nothing after it has no value, and the one from the previous tag must
    // not come back.
    parse_xml_tag("<users>");
    EXPECT_EQ(nullptr, load_tag_value());
}

// Feeds the readers a long shuffle of tag fragments, stray quotes and odd bytes. The content has
// no meaning, so what matters is that both calls return.
TEST_F(UserRegistry, SurvivesArbitraryBytes)
{
    const qor_test::temp_dir tmp("user_registry_test");
    const std::string &dir = tmp.path();
    ASSERT_NE("", dir);
    std::filesystem::create_directories(dir + "/db");
    // The fragments include real tags for user 12 and contest 7, the pair asked for below, so the
    // search gets into the user and contest blocks instead of skipping everything.
    const char *const pieces[] = {
        "<user id=\"12\">\n",
        "</user>\n",
        "<login>",
        "</login>\n",
        "<cntsinfo contest_id=\"7\">\n",
        "</cntsinfo>\n",
        "<team_password method=\"plain\">",
        "<contest id=\"7\" status=\"ok\"/>\n",
        "\"",
        "<",
        ">",
        "\n",
        "\0",
        "\xff",
        " ",
    };
    qor_test::write_file(dir + "/db/userlist.xml", qor_test::random_text(pieces, 50000, 4242));
    copy_field(ejudge_data, dir.c_str());

    char buf[50];
    // The result is ignored, because any of the possible answers is acceptable for such a file.
    qor_get_team_password(12, 7, buf, sizeof buf);
    const int ids[] = {12, 12};
    userlist_entry *const list = qor_read_userlist_data(ids, 2, 7);
    // A file that can be opened gives a list however broken its text is; only the entries may stay
    // unfilled.
    ASSERT_NE(nullptr, list);
    free_list(list, 2);
}

} // namespace
