// coach_list_test.cpp - cap logins of a contest description.
#include "site/coach_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/internal/field_copy.h"
#include "site/site_config.h"
#include "support/test_files.h"
#include "xml/xml_scan.h"

namespace
{

std::string fixture_dir()
{
    return qor_test::data_dir() + "/users";
}

// The reader works through globals, so each test starts with the XML line buffer and the shared
// list zeroed and the data directory set to the stored fixtures, which describe contest 7 but not
// contest 8.
class CoachList : public testing::Test
{
  protected:
    void SetUp() override
    {
        std::memset(&cur_xml_line, 0, sizeof cur_xml_line);
        std::memset(coach_list, 0, sizeof coach_list);
        copy_field(ejudge_data, fixture_dir().c_str());
    }
};

// A login must match in full and in case, so "coach" and "Coach1" fail. A contest that cannot be
// read gives -1, not the 0 of an unlisted login.
TEST_F(CoachList, IsCoach)
{
    struct login_case {
        const char *login;
        int result;
    };
    const login_case cases[] = {
        {"coach1", 1}, {"judge2", 1},  {"coach3", 1},     {"Coach1", 0},
        {"coach", 0},  {"oneline", 0}, {"selfclosed", 0}, {"", 0},
    };
    for (const auto &l : cases) {
        SCOPED_TRACE(l.login);
        EXPECT_EQ(l.result, is_coach(7, l.login));
    }
    EXPECT_EQ(0, is_coach(7, nullptr));
    EXPECT_EQ(-1, is_coach(8, "coach1"));
}

TEST_F(CoachList, ListsTheLoginsInFileOrder)
{
    // Stale values, to show that filling an entry also resets its id and state.
    coach_list[0].id = coach_list[0].state = 5;
    EXPECT_EQ(3, get_coach_list(7, coach_list));
    EXPECT_STREQ("coach1", coach_list[0].login);
    EXPECT_STREQ("judge2", coach_list[1].login);
    EXPECT_STREQ("coach3", coach_list[2].login);
    EXPECT_EQ(0, coach_list[0].id);
    EXPECT_EQ(0, coach_list[0].state);
    EXPECT_STREQ("", coach_list[3].login);
    EXPECT_EQ(-1, get_coach_list(8, coach_list));
}

// The third argument is the room in the list: with 2, the third login is dropped and the sentinel
// survives. No room or no list gives 0.
TEST_F(CoachList, NeverWritesPastTheCallersList)
{
    coach_entry list[3];
    std::memset(list, 0, sizeof list);
    copy_field(list[2].login, "sentinel");
    EXPECT_EQ(2, get_coach_list(7, list, 2));
    EXPECT_STREQ("judge2", list[1].login);
    EXPECT_STREQ("sentinel", list[2].login);
    EXPECT_EQ(0, get_coach_list(7, list, 0));
    EXPECT_EQ(0, get_coach_list(7, nullptr, 5));
}

// File names pad the contest number to six digits but do not cut a longer one.
TEST_F(CoachList, NumbersAndLongLogins)
{
    const qor_test::temp_dir tmp("coach_list_test");
    const std::string &dir = tmp.path();
    ASSERT_NE("", dir);
    std::filesystem::create_directories(dir + "/contests");
    const std::string long_login(150, 'L');
    const std::string caps = "<cap login=\"" + long_login + "\">\n</cap>\n<cap login=\"twice\">\n" +
                             "<cap login=\"twice\">\n";
    qor_test::write_file(dir + "/contests/1234567.xml", caps);
    qor_test::write_file(dir + "/contests/000123.xml", "<cap login=\"c123\">\n");
    copy_field(ejudge_data, dir.c_str());

    // A repeated login is listed twice. The list keeps 99 characters of a login, while is_coach
    // compares all 150, so the shortened form does not match.
    EXPECT_EQ(3, get_coach_list(1234567, coach_list));
    EXPECT_EQ(std::string(99, 'L'), coach_list[0].login);
    EXPECT_STREQ("twice", coach_list[2].login);
    EXPECT_EQ(1, is_coach(1234567, long_login.c_str()));
    EXPECT_EQ(0, is_coach(1234567, std::string(99, 'L').c_str()));
    EXPECT_EQ(1, is_coach(123, "c123"));
}

} // namespace
