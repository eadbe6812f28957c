// registration_test.cpp - reading registration folders of both forms, refusing bad ones
// with their file and line, and the teams of filtered boards.
#include "site/registration.h"

#include "contest/awards.h"
#include "contest/contest.h"
#include "contest/scoring.h"
#include "contest/standings_pass.h"
#include "contest/team_subset.h"
#include "core/tracked_mem.h"
#include "support/contest_build.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A registration as text, one line per entry:
//   org <id>|<name>|<formal name>|<country>
//   group <id>|<name>|<hidden>
//   team <user id>|<name>|<organization id or ->|<country>|<group ids>|<hidden>
std::string dump(const registration *r, bool group_names = true)
{
    // Teams refer to organizations and groups by index. The text shows the ids behind the indexes,
    // so a wrong index appears as a wrong name in the comparison.
    std::string text;
    for (int k = 0; k < r->n_organizations; k++) {
        const reg_organization &o = r->organizations[k];
        text += std::string("org ") + o.id + "|" + o.name + "|" + o.formal_name + "|" + o.country +
                "\n";
    }
    for (int k = 0; k < r->n_groups; k++) {
        const reg_group &g = r->groups[k];
        text += std::string("group ") + g.id + "|" + (group_names ? g.name : "") + "|" +
                std::to_string(g.hidden) + "\n";
    }
    for (int k = 0; k < r->n_teams; k++) {
        const reg_team &t = r->teams[k];
        std::string groups;
        for (int g = 0; g < t.n_groups; g++)
            groups += (g ? "," : "") + std::string(r->groups[t.groups[g]].id);
        // A negative organization index means that the team has none and is written as "-".
        text += "team " + std::to_string(t.user_id) + "|" + t.name + "|" +
                (t.organization >= 0 ? r->organizations[t.organization].id : "-") + "|" +
                t.country + "|" + groups + "|" + std::to_string(t.hidden) + "\n";
    }
    return text;
}

// Writes registration folders into a scratch directory and reads them, keeping the last result in
// r_ and its message in message_. Tests compare dump(r_) after a success, and the result code with
// the message after a refusal.
class Registration : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_NE("", tmp_.path());
    }
    void TearDown() override
    {
        free_registration(r_);
    }

    // A folder of a fresh scratch directory holding the given files.
    std::string folder(const std::map<std::string, std::string> &files)
    {
        // The counter gives every call a folder of its own (reg1, reg2 and so on), so files of an
        // earlier case cannot be picked up by a later one.
        const std::string dir = tmp_.path() + "/reg" + std::to_string(++n_folders_);
        EXPECT_TRUE(std::filesystem::create_directory(dir));
        for (const auto &f : files)
            EXPECT_TRUE(qor_test::write_file(dir + "/" + f.first, f.second));
        return dir;
    }

    // Reads dir; returns the result, with the message in message_ ("<dir>" for dir).
    int read(const std::string &dir)
    {
        // Releases the result of the previous read, so that a test can read many folders in a row
        // with r_ holding only the latest.
        free_registration(r_);
        r_ = nullptr;
        // Starts with text in it, so that an empty message after a success shows that the reader
        // cleared the buffer and did not just leave it alone.
        char message[300] = "unchanged";
        const int code = read_registration(dir.c_str(), &r_, message, sizeof message);
        message_ = message;
        // The scratch path differs from run to run. Replacing it lets the expected messages be
        // written as constants.
        const size_t at = message_.find(dir);
        if (at != std::string::npos)
            message_.replace(at, dir.size(), "<dir>");
        return code;
    }

    qor_test::temp_dir tmp_{"registration_test"};
    int n_folders_ = 0;
    // Owned by the fixture. A test that wants to keep a registration across another read() has to
    // take the pointer and set this to null.
    registration *r_ = nullptr;
    std::string message_;
};

const char header[] = "user_id,team_name,organization,organization_formal_name,country,groups\n";

// Climbs from the test data to the example folders of the source tree, so the examples that users
// copy are themselves tested.
std::string example(const char *form)
{
    return qor_test::data_dir() + "/../../../../examples/registration/" + form;
}

// The example registration, written in both forms: the same teams, organizations and
// groups; the JSON groups carry names and a hidden flag of their own, while the CSV
// file marks the team hidden on its row. The entry without an ejudge user is left out.
TEST_F(Registration, BothFormsOfTheExampleGiveTheSameTeams)
{
    // Listed by user id and shared by both comparisons: only the group names and the groups'
    // hidden flags may differ between the forms.
    const std::string teams = "team 101|SPbSU 1|SPbSU|RUS|students|0\n"
                              "team 102|SPbSU 2|SPbSU|RUS|students|0\n"
                              "team 103|Team \"Alpha\", ITMO|ITMO|RUS|students,north|0\n"
                              "team 104|BSU Minsk|BSU|BLR|north|0\n"
                              "team 105|Jury test team|ITMO|RUS|observers|1\n"
                              "team 106|Veterans|-|||1\n";
    // The CSV form has no column for organization ids and makes them from the short names, so the
    // JSON example must use the same ids for this text to fit both.
    const std::string organizations = "org SPbSU|SPbSU|Saint Petersburg State University|RUS\n"
                                      "org ITMO|ITMO|ITMO University|RUS\n"
                                      "org BSU|BSU|Belarusian State University|BLR\n";
    ASSERT_EQ(REGISTRATION_READ, read(example("json"))) << message_;
    EXPECT_EQ("", message_);
    EXPECT_EQ(organizations +
                  "group students|Students|0\n"
                  "group north|North site|0\n"
                  "group observers|Observers|1\n" +
                  teams,
              dump(r_));
    ASSERT_EQ(REGISTRATION_READ, read(example("csv"))) << message_;
    // A CSV group has only its id, which also serves as its name, and no hidden flag. Observers is
    // therefore 0 here, and team 105 is hidden by its own row.
    EXPECT_EQ(organizations +
                  "group students|students|0\n"
                  "group north|north|0\n"
                  "group observers|observers|0\n" +
                  teams,
              dump(r_));
}

// What each form accepts beyond the plain case.
TEST_F(Registration, FormsRead)
{
    // A folder's files by name, and the dump expected after reading them.
    struct form_case {
        const char *what;
        std::map<std::string, std::string> files;
        const char *registration;
    };
    // Teams come out by user id, not in file order. Groups lose surrounding spaces, empty parts
    // and repeats, so " a ; b;;a " gives a,b. An organization id made from a name has a hyphen for
    // a space and no punctuation at its ends, as in Odd-name; a name with no usable letters gets
    // "org-" and eight hex digits. In JSON display_name replaces name unless it is null, and one
    // hidden group is enough to hide a team. Ids that are not numbers or exceed 2147483647 are
    // left out.
    const form_case cases[] = {
        {"a spreadsheet's CSV: byte-order mark, CRLF, a quoted line break, blank lines",
         {{"teams.csv", "\xEF\xBB\xBFuser_id,team_name,organization,organization_formal_name,"
                        "country,groups\r\n"
                        "\r\n"
                        "7,\"Two\r\nlines\",MIT,,USA,\r\n"
                        "\n"
                        "3,,,,,\r\n"}},
         "org MIT|MIT||USA\n"
         "team 3||-|||0\n"
         "team 7|Two\r\nlines|MIT|USA||0\n"},
        {"CSV without a final line end, a quoted empty field, spaces around groups",
         {{"teams.csv", std::string(header) + "5,\"\",,,,\" a ; b;;a \""}},
         "group a|a|0\ngroup b|b|0\nteam 5||-||a,b|0\n"},
        {"CSV organization ids from their short names",
         {{"teams.csv", std::string(header) + "1,,St. Petersburg SU,,,\n"
                                              "2,,\xD0\x9C\xD0\x93\xD0\xA3,,,\n"
                                              "3,,-.Odd name!.,,,\n"
                                              "4,,St. Petersburg SU,,,\n"}},
         "org St.-Petersburg-SU|St. Petersburg SU||\n"
         "org org-cc23a8c1|\xD0\x9C\xD0\x93\xD0\xA3||\n"
         "org Odd-name|-.Odd name!.||\n"
         "team 1||St.-Petersburg-SU|||0\n"
         "team 2||org-cc23a8c1|||0\n"
         "team 3||Odd-name|||0\n"
         "team 4||St.-Petersburg-SU|||0\n"},
        {"CSV with the hidden column, and a country without an organization",
         {{"teams.csv", std::string("user_id,team_name,organization,organization_formal_name,"
                                    "country,groups,hidden\n"
                                    "2,b,,,FIN,,0\n"
                                    "1,a,,,,,1\n")}},
         "team 1|a|-|||1\n"
         "team 2|b|-|FIN||0\n"},
        {"JSON: integer ids, display names, nulls and unknown properties; no other files",
         {{"teams.json", "[{\"id\": 12, \"name\": \"x\", \"display_name\": \"Shown\", "
                         "\"organization_id\": null, \"group_ids\": null, \"hidden\": null,"
                         " \"location\": {\"x\": 1, \"y\": 2, \"rotation\": 0}},\n"
                         " {\"id\": \"0\", \"name\": \"zero\", \"label\": \"0\", "
                         "\"display_name\": null, \"hidden\": false}]"}},
         "team 0|zero|-|||0\n"
         "team 12|Shown|-|||0\n"},
        {"JSON: a group's hidden flag hides its teams, a team's own flag too",
         {{"teams.json", "[{\"id\": \"1\", \"name\": \"a\", \"group_ids\": [\"g\", \"v\", "
                         "\"g\"]}, {\"id\": \"2\", \"name\": \"b\", \"hidden\": true}, "
                         "{\"id\": \"3\", \"name\": \"c\", \"group_ids\": [\"v\"]}]"},
          {"groups.json", "[{\"id\": \"g\", \"name\": \"G\", \"hidden\": true}, "
                          "{\"id\": \"v\", \"name\": \"V\"}]"},
          {"organizations.json", "[]"}},
         "group g|G|1\ngroup v|V|0\n"
         "team 1|a|-||g,v|1\n"
         "team 2|b|-|||1\n"
         "team 3|c|-||v|0\n"},
        {"JSON: teams with no ejudge user are checked, then left out",
         {{"teams.json", "[{\"id\": \"team-1\", \"name\": \"a\"}, "
                         "{\"id\": \"2147483648\", \"name\": \"b\"}, "
                         "{\"id\": \"2147483647\", \"name\": \"c\"}]"}},
         "team 2147483647|c|-|||0\n"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        ASSERT_EQ(REGISTRATION_READ, read(folder(t.files))) << message_;
        EXPECT_EQ(t.registration, dump(r_));
    }
}

// A registration that cannot be used is refused whole, with one line naming the file
// and, where the fault lies in it, the line.
TEST_F(Registration, BadFilesNameTheFileAndLine)
{
    // Files of a faulty folder with the result code and the whole message expected. "<dir>" stands
    // for the scratch folder, as read() writes it.
    struct bad_case {
        std::map<std::string, std::string> files;
        int code;
        std::string message;
    };
    // A string object, because two character arrays cannot be joined with +.
    const std::string h = header;
    const std::string ok_org = "[{\"id\": \"o\", \"name\": \"O\"}]";
    std::string seventeen_groups, seventeen_ids; // groups.json of g1 .. g17, and their ids
    // Builds one group more than the 16 a team may have. All of them are defined in groups.json,
    // so the count is the only fault and not an unknown group.
    for (int k = 1; k <= 17; ++k) {
        const std::string id = "\"g" + std::to_string(k) + "\"";
        seventeen_groups += (k > 1 ? ", {\"id\": " : "[{\"id\": ") + id + ", \"name\": " + id + "}";
        seventeen_ids += (k > 1 ? ", " : "") + id;
    }
    seventeen_groups += "]";
    const bad_case cases[] = {
        {{}, REGISTRATION_UNREADABLE, "<dir>: holds neither teams.json nor teams.csv"},
        {{{"organizations.json", ok_org}},
         REGISTRATION_UNREADABLE,
         "<dir>: holds neither teams.json nor teams.csv"},
        {{{"teams.json", "[]"}, {"teams.csv", h}},
         REGISTRATION_UNREADABLE,
         "<dir>: holds both teams.json and teams.csv"},
        // CSV
        {{{"teams.csv", ""}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:1: not the header "
         "user_id,team_name,organization,organization_formal_name,country,groups"},
        {{{"teams.csv", "user_id,team_name,organization,country,groups\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:1: not the header "
         "user_id,team_name,organization,organization_formal_name,country,groups"},
        {{{"teams.csv", "\n\nUSER_ID,team_name,organization,organization_formal_name,country,"
                        "groups\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:3: not the header "
         "user_id,team_name,organization,organization_formal_name,country,groups"},
        {{{"teams.csv", h + "1,a,,,,\n2,b,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:3: 5 fields where the header has 6"},
        {{{"teams.csv", h + "1,\"a\nb\",,,,\n2,b,,,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:4: 7 fields where the header has 6"},
        {{{"teams.csv", h + "1,a,,,,\n2,\"b,,,,\n3,c,,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:3: a quoted field that does not end"},
        {{{"teams.csv", h + "1,\"a\"b,,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: text after a closing quote"},
        {{{"teams.csv", h + "1,a\"b,,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: a quote inside an unquoted field"},
        {{{"teams.csv", h + "x1,a,,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: user_id \"x1\" is not a user id"},
        {{{"teams.csv", h + "\"1\n2\",a,,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: user_id \"1?2\" is not a user id"},
        {{{"teams.csv", h + std::string(59, 'x') + "\xD0\x96,a,,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: user_id \"" + std::string(59, 'x') + "...\" is not a user id"},
        {{{"teams.csv", h + std::string(60, 'x') + ",a,,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: user_id \"" + std::string(60, 'x') + "\" is not a user id"},
        {{{"teams.csv", h + "-1,a,,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: user_id \"-1\" is not a user id"},
        {{{"teams.csv", h + "2147483648,a,,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: user_id \"2147483648\" is not a user id"},
        {{{"teams.csv", h + "1,a,,,,\n\n1,b,,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:4: user 1 registered twice"},
        {{{"teams.csv", h + "1,a,U,,ru,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: country \"ru\" is not an ISO 3166-1 alpha-3 code"},
        {{{"teams.csv", h + "1,a,U,,RU,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: country \"RU\" is not an ISO 3166-1 alpha-3 code"},
        {{{"teams.csv", h + "1,a,U,Uni,RUS,\n2,b,U,Uni,BLR,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:3: organization \"U\" given before with another formal name or "
         "country"},
        {{{"teams.csv", h + "1,a,U,Uni,RUS,\n2,b,U,,RUS,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:3: organization \"U\" given before with another formal name or "
         "country"},
        {{{"teams.csv", h + "1,a,,Uni,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: organization_formal_name without an organization"},
        {{{"teams.csv", h + "1,a,A B,,,\n2,b,A-B,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:3: organization \"A-B\" takes the id \"A-B\" of organization \"A B\""},
        {{{"teams.csv", h + "1,a,,,,ok;two words\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: group \"two words\" is not an id"},
        {{{"teams.csv", h + "1,a,,,,.dot\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: group \".dot\" is not an id"},
        {{{"teams.csv", h + "1,a,,,,g1;g2;g3;g4;g5;g6;g7;g8;g9;g10;g11;g12;g13;g14;g15;g16;g17\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: more than 16 groups for one team"},
        {{{"teams.csv", h + "1," + std::string(256, 'n') + ",,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: team_name is longer than 255 bytes"},
        {{{"teams.csv", h + "1,\xC3\x28,,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: team_name is not UTF-8 text"},
        {{{"teams.csv", h + "1,a,\xED\xA0\x80,,,\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: organization is not UTF-8 text"},
        {{{"teams.csv", h + std::string("1,a\0b,,,,\n", 11)}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: team_name is not UTF-8 text"},
        {{{"teams.csv", "user_id,team_name,organization,organization_formal_name,country,groups,"
                        "hidden\n1,a,,,,,yes\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.csv:2: hidden \"yes\" is not 0 or 1"},
        // JSON
        {{{"teams.json", "[\n  {\"id\": \"1\", \"name\": \"a\"},\n  {\"id\": \"2\" \"name\": "
                         "\"b\"}\n]\n"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:3: not valid JSON"},
        {{{"teams.json", ""}}, REGISTRATION_MALFORMED, "<dir>/teams.json:1: not valid JSON"},
        {{{"teams.json", "\n\n{\"id\": \"1\"}"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:3: not an array of objects"},
        {{{"teams.json", "[{\"id\": \"1\", \"name\": \"a\"},\n 7]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:2: an entry that is not an object"},
        {{{"teams.json", "[{\"id\": \"1\", \"name\": \"a\"},\n {\n  \"name\": \"b\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:2: no \"id\""},
        {{{"teams.json", "[\n {\"id\": \"1\",\n  \"label\": \"1\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:2: no \"name\""},
        {{{"teams.json", "[{\"id\": \"1\",\n \"name\": 5}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:2: \"name\" is not a string"},
        {{{"teams.json", "[{\"id\": \"1\", \"name\": \"a\",\n \"hidden\": \"yes\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:2: \"hidden\" is not true or false"},
        {{{"teams.json", "[{\"id\": -4, \"name\": \"a\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:1: \"id\" is not a string"},
        {{{"teams.json", "[{\"id\": \"a b\", \"name\": \"a\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:1: \"id\" \"a b\" is not an id"},
        {{{"teams.json", "[{\"id\": \"" + std::string(37, 'i') + "\", \"name\": \"a\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:1: \"id\" \"" + std::string(37, 'i') + "\" is not an id"},
        {{{"teams.json", "[{\"id\": \"1\", \"name\": \"a\"},\n{\"id\": \"1\", \"name\": \"b\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:2: team \"1\" given twice"},
        {{{"teams.json", "[{\"id\": \"07\", \"name\": \"a\"},\n{\"id\": 7, \"name\": \"b\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:2: user 7 registered twice"},
        {{{"teams.json", "[{\"id\": \"1\", \"name\": \"a\\u0000b\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:1: \"name\" holds a zero byte"},
        {{{"teams.json", "[{\"id\": \"1\", \"name\": \"" + std::string(256, 'n') + "\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:1: \"name\" is longer than 255 bytes"},
        {{{"teams.json", "[{\"id\": \"1\", \"name\": \"a\",\n  \"organization_id\": \"o2\"}]"},
          {"organizations.json", ok_org}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:2: unknown organization \"o2\""},
        {{{"teams.json", "[{\"id\": \"1\", \"name\": \"a\", \"organization_id\": \"o\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:1: unknown organization \"o\""},
        {{{"teams.json", "[{\"id\": \"1\", \"name\": \"a\",\n\n  \"group_ids\": [\"g\"]}]"},
          {"groups.json", "[{\"id\": \"h\", \"name\": \"H\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:3: unknown group \"g\""},
        {{{"teams.json",
           "[{\"id\": \"guest\", \"name\": \"a\",\n  \"group_ids\": [" + seventeen_ids + "]}]"},
          {"groups.json", seventeen_groups}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:2: more than 16 groups for one team"},
        {{{"teams.json", "[{\"id\": \"1\", \"name\": \"a\", \"group_ids\": \"g\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:1: \"group_ids\" is not a list of ids"},
        {{{"teams.json", "[{\"id\": \"guest\", \"name\": \"a\", \"group_ids\": [1]}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/teams.json:1: \"group_ids\" is not a list of ids"},
        {{{"teams.json", "[]"},
          {"organizations.json", "[{\"id\": \"o\", \"name\": \"O\"},\n"
                                 " {\"id\": \"p\", \"name\": \"P\", \"country\": \"usa\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/organizations.json:2: country \"usa\" is not an ISO 3166-1 alpha-3 code"},
        {{{"teams.json", "[]"},
          {"organizations.json",
           "[{\"id\": \"o\", \"name\": \"O\"},\n{\"id\": \"o\", \"name\": \"P\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/organizations.json:2: organization \"o\" given twice"},
        {{{"teams.json", "[]"}, {"organizations.json", "{}"}},
         REGISTRATION_MALFORMED,
         "<dir>/organizations.json:1: not an array of objects"},
        {{{"teams.json", "[]"},
          {"groups.json", "[{\"id\": \"g\",\n \"name\": \"G\",\n "
                          "\"hidden\": 1}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/groups.json:3: \"hidden\" is not true or false"},
        {{{"teams.json", "[]"},
          {"groups.json", "[{\"id\": \"g\", \"name\": \"G\"}, {\"id\": "
                          "\"g\", \"name\": \"H\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/groups.json:1: group \"g\" given twice"},
        {{{"teams.json", "[]"}, {"groups.json", "[{\"na\\u006de\": \"G\"}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/groups.json:1: no \"id\""},
        {{{"teams.json", "[{\"id\": \"1\", \"name\": \"a\"}]"},
          {"groups.json", "[{\"id\": \"g\",\n \"n\\u0061me\": 3}]"}},
         REGISTRATION_MALFORMED,
         "<dir>/groups.json:2: \"name\" is not a string"},
    };
    // The three checks belong together: the code, the exact message, and no partly filled
    // registration handed back.
    for (const auto &t : cases) {
        SCOPED_TRACE(t.message);
        EXPECT_EQ(t.code, read(folder(t.files)));
        EXPECT_EQ(t.message, message_);
        EXPECT_EQ(nullptr, r_);
    }
}

// A file that exists but cannot be opened as one is reported differently from a file that is
// absent. A missing folder gives the same message as one without a teams file.
TEST_F(Registration, FilesThatCannotBeRead)
{
    const std::string dir = folder({});
    std::filesystem::create_directory(dir + "/teams.json"); // a folder, not a file
    EXPECT_EQ(REGISTRATION_UNREADABLE, read(dir));
    EXPECT_EQ("<dir>/teams.json: cannot be read", message_);
    EXPECT_EQ(REGISTRATION_UNREADABLE, read(tmp_.path() + "/missing"));
    EXPECT_EQ("<dir>: holds neither teams.json nor teams.csv", message_);

    // groups.json is optional, but once it is there it must be readable: the reader may not go on
    // as if there were no groups.
    const std::string groups = folder({{"teams.json", "[]"}});
    std::filesystem::create_directory(groups + "/groups.json");
    EXPECT_EQ(REGISTRATION_UNREADABLE, read(groups));
    EXPECT_EQ("<dir>/groups.json: cannot be read", message_);
}

// Tests two separate limits, the number of teams and the size of a file, each exceeded by one.
TEST_F(Registration, TooLarge)
{
    std::string text = header;
    // MAX_REG_TEAMS is 10000, as the message shows, so this writes 10001 rows that are valid in
    // every other way.
    for (int id = 1; id <= MAX_REG_TEAMS + 1; id++)
        text += std::to_string(id) + ",,,,,\n";
    EXPECT_EQ(REGISTRATION_TOO_LARGE, read(folder({{"teams.csv", text}})));
    EXPECT_EQ("<dir>: more than 10000 teams", message_);
    EXPECT_EQ(nullptr, r_);

    std::string large = header;
    // Fills up with line ends after the header to 16777217 bytes, one over the limit. Blank lines
    // make no teams, so the size is the only possible reason to refuse.
    large.resize(16 * 1024 * 1024 + 1, '\n');
    EXPECT_EQ(REGISTRATION_TOO_LARGE, read(folder({{"teams.csv", large}})));
    EXPECT_EQ("<dir>/teams.csv: larger than 16 MiB", message_);
    large.pop_back(); // 16 MiB of blank lines after the header is no registration to refuse
    EXPECT_EQ(REGISTRATION_READ, read(folder({{"teams.csv", large}}))) << message_;
}

// Refused arguments get a result of their own, apart from unreadable folders. The functions that
// look something up must also take a null registration and answer that nothing was found.
TEST_F(Registration, ArgumentsItCannotTake)
{
    // A pointer that is not null and not a registration. It is never followed: it only shows that
    // a refused call sets the caller's pointer to null.
    registration *r = reinterpret_cast<registration *>(&n_folders_);
    char message[8] = "x";
    EXPECT_EQ(REGISTRATION_REFUSED, read_registration(nullptr, &r, message, sizeof message));
    EXPECT_EQ(nullptr, r);
    EXPECT_EQ(REGISTRATION_REFUSED, read_registration("/tmp", nullptr, message, sizeof message));
    // A null buffer is refused when it claims room for 8 bytes. With a size of 0 the same null is
    // allowed, as the next call shows.
    EXPECT_EQ(REGISTRATION_REFUSED, read_registration("/tmp", &r, nullptr, 8));
    // no room for a message: the result alone
    EXPECT_EQ(REGISTRATION_UNREADABLE,
              read_registration((tmp_.path() + "/none").c_str(), &r, nullptr, 0));
    // a message cut to the room given
    EXPECT_EQ(REGISTRATION_UNREADABLE,
              read_registration((tmp_.path() + "/none").c_str(), &r, message, sizeof message));
    // Eight bytes hold seven characters and the closing zero. The message starts with the folder,
    // so the first seven characters of the path are what remains.
    EXPECT_EQ(std::string(tmp_.path().substr(0, 7)), message);
    EXPECT_EQ(nullptr, registration_team(nullptr, 1));
    EXPECT_EQ(-1, registration_group(nullptr, "g"));
    EXPECT_EQ(-1, registration_organization(nullptr, "o"));
    EXPECT_EQ(0, team_in_group(nullptr, 0));
    EXPECT_EQ(0, free_registration(nullptr));
}

// A registration copied onto a record that held a larger one: every used entry and the
// counts are the source's; null arguments are refused and change nothing.
TEST_F(Registration, CopyOntoALargerOne)
{
    ASSERT_EQ(REGISTRATION_READ, read(example("json"))) << message_;
    // Takes the registration over from the fixture. r_ must be set to null next, because read()
    // would otherwise release this one before the second folder is read.
    const std::unique_ptr<registration, int (*)(registration *)> larger(r_, free_registration);
    r_ = nullptr;
    ASSERT_EQ(
        REGISTRATION_READ,
        read(folder(
            {{"teams.json", "[{\"id\": \"9\", \"name\": \"Nine\", "
                            "\"organization_id\": \"u\", \"group_ids\": [\"h\"]}]"},
             {"organizations.json", "[{\"id\": \"u\", \"name\": \"U\", \"formal_name\": \"Uni\", "
                                    "\"country\": \"FIN\"}]"},
             {"groups.json", "[{\"id\": \"h\", \"name\": \"H\", \"hidden\": true}]"}})))
        << message_;
    const std::unique_ptr<registration, int (*)(registration *)> held(new_registration(),
                                                                      free_registration);
    registration *const dst = held.get();
    ASSERT_NE(nullptr, dst);
    ASSERT_EQ(0, copy_registration(dst, larger.get()));
    EXPECT_EQ(dump(larger.get()), dump(dst));
    // The copy below can only show that old entries disappear if the target holds more teams,
    // organizations and groups than the source, here 6, 3 and 3 against one of each.
    ASSERT_EQ(6, dst->n_teams); // more of each than the copy below brings
    ASSERT_EQ(3, dst->n_organizations);
    ASSERT_EQ(3, dst->n_groups);
    ASSERT_EQ(0, copy_registration(dst, r_));
    EXPECT_EQ("org u|U|Uni|FIN\ngroup h|H|1\nteam 9|Nine|u|FIN|h|1\n", dump(dst));
    EXPECT_EQ(r_->n_teams, dst->n_teams);
    EXPECT_EQ(r_->n_organizations, dst->n_organizations);
    EXPECT_EQ(r_->n_groups, dst->n_groups);
    // dump() turns indexes into ids, so the loops compare the stored fields once more, including
    // the raw organization and group indexes.
    for (int k = 0; k < r_->n_teams; ++k) {
        const reg_team &a = r_->teams[k], &b = dst->teams[k];
        EXPECT_EQ(a.user_id, b.user_id);
        EXPECT_STREQ(a.name, b.name);
        EXPECT_EQ(a.organization, b.organization);
        EXPECT_STREQ(a.country, b.country);
        ASSERT_EQ(a.n_groups, b.n_groups);
        for (int g = 0; g < a.n_groups; ++g)
            EXPECT_EQ(a.groups[g], b.groups[g]);
        EXPECT_EQ(a.hidden, b.hidden);
    }
    for (int k = 0; k < r_->n_organizations; ++k) {
        const reg_organization &a = r_->organizations[k], &b = dst->organizations[k];
        EXPECT_STREQ(a.id, b.id);
        EXPECT_STREQ(a.name, b.name);
        EXPECT_STREQ(a.formal_name, b.formal_name);
        EXPECT_STREQ(a.country, b.country);
    }
    for (int k = 0; k < r_->n_groups; ++k) {
        const reg_group &a = r_->groups[k], &b = dst->groups[k];
        EXPECT_STREQ(a.id, b.id);
        EXPECT_STREQ(a.name, b.name);
        EXPECT_EQ(a.hidden, b.hidden);
    }
    // The lookup must work on the copy as well. User 101 belonged to the larger registration and
    // must no longer be found, even though its entry was once in this record.
    EXPECT_EQ(9, registration_team(dst, 9) ? registration_team(dst, 9)->user_id : -1);
    EXPECT_EQ(nullptr, registration_team(dst, 101));
    // Copying a registration onto itself is allowed and returns 0. The dump at the end shows that
    // neither this nor the two refused calls changed anything.
    EXPECT_EQ(0, copy_registration(dst, dst));
    EXPECT_EQ(-1, copy_registration(nullptr, r_));
    EXPECT_EQ(-1, copy_registration(dst, nullptr));
    EXPECT_EQ("org u|U|Uni|FIN\ngroup h|H|1\nteam 9|Nine|u|FIN|h|1\n", dump(dst));
}

// The country check a registration makes, for the callers that check countries of their
// own: three capital letters, nothing else.
TEST(RegistrationCountryCode, ThreeCapitalLetters)
{
    struct country_case {
        const char *text;
        int shaped;
    };
    // Only the shape is checked, so ZZZ passes without being looked up in a list. "@[`" holds the
    // characters just outside the letter ranges, which a comparison off by one would let in. "B"
    // with a two-byte letter is three bytes long but not three capital letters from A to Z.
    const country_case cases[] = {
        {"RUS", 1}, {"USA", 1}, {"ZZZ", 1},       {"", 0},           {"ru", 0},    {"RU", 0},
        {"rus", 0}, {"RuS", 0}, {"RUSS", 0},      {"R1S", 0},        {" RUS", 0},  {"RUS ", 0},
        {"R-S", 0}, {"@[`", 0}, {"B\xC3\x84", 0}, {"RU\xC3\x84", 0}, {nullptr, 0},
    };
    for (const country_case &t : cases) {
        // The trace needs a text, and one of the cases is a null pointer.
        SCOPED_TRACE(t.text ? t.text : "(null)");
        EXPECT_EQ(t.shaped, registration_country_code(t.text));
    }
}

// The board of the selections: teams 1 .. 8 with their totals, in the example's
// organizations and groups, computed as an ICPC board.
class RegistrationBoard : public Registration
{
  protected:
    void SetUp() override
    {
        // The scratch directory is checked here first, and the folder below is created inside it.
        Registration::SetUp();
        // 1 ITMO students,north; 2 SPbSU students; 3 SPbSU students (tied with 2);
        // 4 BSU north (tied with 5); 5 ITMO students; 6 ITMO, ranked first, hidden by the
        // observers group; 7 not registered; 8 SPbSU, hidden on its own
        ASSERT_EQ(
            REGISTRATION_READ,
            read(folder({{"teams.json", "["
                                        "{\"id\": \"1\", \"name\": \"\", \"organization_id\": "
                                        "\"ITMO\", \"group_ids\": [\"students\", \"north\"]},"
                                        "{\"id\": \"2\", \"name\": \"\", \"organization_id\": "
                                        "\"SPbSU\", \"group_ids\": [\"students\"]},"
                                        "{\"id\": \"3\", \"name\": \"\", \"organization_id\": "
                                        "\"SPbSU\", \"group_ids\": [\"students\"]},"
                                        "{\"id\": \"4\", \"name\": \"\", \"organization_id\": "
                                        "\"BSU\", \"group_ids\": [\"north\"]},"
                                        "{\"id\": \"5\", \"name\": \"\", \"organization_id\": "
                                        "\"ITMO\", \"group_ids\": [\"students\"]},"
                                        "{\"id\": \"6\", \"name\": \"\", \"organization_id\": "
                                        "\"ITMO\", \"group_ids\": [\"observers\"]},"
                                        "{\"id\": \"8\", \"name\": \"\", \"organization_id\": "
                                        "\"SPbSU\", \"hidden\": true}]"},
                         {"organizations.json",
                          "[{\"id\": \"ITMO\", \"name\": \"ITMO\", \"country\": \"RUS\"},"
                          "{\"id\": \"SPbSU\", \"name\": \"SPbSU\", \"country\": \"RUS\"},"
                          "{\"id\": \"BSU\", \"name\": \"BSU\", \"country\": \"BLR\"}]"},
                         {"groups.json", "[{\"id\": \"students\", \"name\": \"Students\"},"
                                         "{\"id\": \"north\", \"name\": \"North\"},"
                                         "{\"id\": \"observers\", \"name\": "
                                         "\"Observers\", \"hidden\": true}]"}})))
            << message_;
        c = new_contest();
        ASSERT_NE(nullptr, c);
        qor_test::make_icpc(c);
        struct totals {
            int id, solved, penalty;
        };
        // Entered out of order on purpose, so that the order of the table comes from the ranking.
        // Team 7 is on the board but not in the registration. The pairs 2 and 3, and 4 and 5, have
        // equal totals and must share their places.
        const totals board[] = {{3, 4, 300}, {6, 6, 100}, {2, 4, 300}, {1, 5, 200},
                                {5, 2, 100}, {4, 2, 100}, {7, 3, 50},  {8, 1, 10}};
        for (const totals &t : board)
            qor_test::add_icpc_totals(c, t.id, t.solved, t.penalty, 100);
        // Called after the last team is added, because the places depend on all totals. The order
        // becomes 6 1 2 3 7 4 5 8, with tied teams by their ids.
        qor_test::place_teams(c);
    }
    void TearDown() override
    {
        qor_free(c);
        Registration::TearDown();
    }

    // The board of the current test, created in SetUp and released in TearDown.
    contest *c = nullptr;
};

// Writes ids as text with single spaces between them. An empty selection gives an empty text,
// which is how the tables of expected values write it.
std::string ids_text(const int *ids, int n)
{
    std::string text;
    for (int k = 0; k < n; k++)
        text += (k ? " " : "") + std::to_string(ids[k]);
    return text;
}

// Each filter keeps its teams in table order, hidden ones only for the jury; ranked
// among themselves they start at 1 and share the places of their ties.
TEST_F(RegistrationBoard, FiltersRankTheirTeamsAmongThemselves)
{
    // The starting point of all cases, as id:first-last place. Teams 2 and 3 share places 3 to 4,
    // and 4 and 5 share 6 to 7, while the teams after a tie continue with the next free place.
    EXPECT_EQ("6:1-1 1:2-2 2:3-4 3:3-4 7:5-5 4:6-7 5:6-7 8:8-8", qor_test::places_text(c));
    // One selection: the filter with its value, whether hidden teams are included, the ids
    // expected in table order, and the places expected once these teams are ranked alone.
    struct filter_case {
        const char *what;
        int filter;
        const char *value;
        int with_hidden;
        const char *ids;
        const char *ranked;
    };
    // Team 7 is not registered and still appears on the public board, while 6 and 8 are hidden
    // from it. Among the students team 5 takes place 4 alone, since its tie with 4 lies outside
    // the group. In the north, team 4 moves up to place 2 for the same reason. An unknown group,
    // an id in the wrong case and an empty country select nobody, which is a result of 0 and not
    // an error.
    const filter_case cases[] = {
        {"the public board", TEAMS_ALL, nullptr, 0, "1 2 3 7 4 5",
         "1:1-1 2:2-3 3:2-3 7:4-4 4:5-6 5:5-6"},
        {"the jury's board", TEAMS_ALL, "ignored", 1, "6 1 2 3 7 4 5 8",
         "6:1-1 1:2-2 2:3-4 3:3-4 7:5-5 4:6-7 5:6-7 8:8-8"},
        {"students", TEAMS_OF_GROUP, "students", 0, "1 2 3 5", "1:1-1 2:2-3 3:2-3 5:4-4"},
        {"north: 4's tie with 5 lies outside it", TEAMS_OF_GROUP, "north", 0, "1 4", "1:1-1 4:2-2"},
        {"a hidden group, publicly", TEAMS_OF_GROUP, "observers", 0, "", ""},
        {"a hidden group, for the jury", TEAMS_OF_GROUP, "observers", 1, "6", "6:1-1"},
        {"an unknown group", TEAMS_OF_GROUP, "nobody", 1, "", ""},
        {"SPbSU, tied, its hidden team left out", TEAMS_OF_ORGANIZATION, "SPbSU", 0, "2 3",
         "2:1-2 3:1-2"},
        {"SPbSU for the jury", TEAMS_OF_ORGANIZATION, "SPbSU", 1, "2 3 8", "2:1-2 3:1-2 8:3-3"},
        {"organizations go by id", TEAMS_OF_ORGANIZATION, "spbsu", 1, "", ""},
        {"RUS", TEAMS_OF_COUNTRY, "RUS", 0, "1 2 3 5", "1:1-1 2:2-3 3:2-3 5:4-4"},
        {"BLR", TEAMS_OF_COUNTRY, "BLR", 0, "4", "4:1-1"},
        {"no country", TEAMS_OF_COUNTRY, "", 1, "", ""},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        TearDown();
        SetUp();
        // Room for a whole table, so that no selection is refused for lack of space.
        int ids[MAX_USERS];
        const int n = select_teams(r_, c, t.filter, t.value, t.with_hidden, ids, MAX_USERS);
        ASSERT_GE(n, 0);
        EXPECT_EQ(t.ids, ids_text(ids, n));
        // Ranking works on the board itself: afterwards it shows the chosen teams only, so the
        // result of one case cannot serve as the start of the next.
        ASSERT_EQ(n, rank_teams_among_themselves(c, ids, n, nullptr, 0));
        EXPECT_EQ(t.ranked, qor_test::places_text(c));
    }
}

// Separates requests that make no sense (-1) from those that select nobody (0).
TEST_F(RegistrationBoard, SelectionsRefuseWhatTheyCannotTake)
{
    int ids[8];
    EXPECT_EQ(-1, select_teams(r_, nullptr, TEAMS_ALL, nullptr, 0, ids, 8));
    // 4 and -1 lie outside the filters. They must be refused even though a value and enough room
    // are given.
    EXPECT_EQ(-1, select_teams(r_, c, 4, "x", 0, ids, 8));
    EXPECT_EQ(-1, select_teams(r_, c, -1, "x", 0, ids, 8));
    EXPECT_EQ(-1, select_teams(r_, c, TEAMS_OF_GROUP, nullptr, 0, ids, 8));
    EXPECT_EQ(-1, select_teams(r_, c, TEAMS_ALL, nullptr, 0, nullptr, 8));
    // A list that is too short is refused as a whole instead of being cut, since a shortened
    // selection would look like a complete one. Room for exactly six is enough.
    EXPECT_EQ(-1, select_teams(r_, c, TEAMS_ALL, nullptr, 0, ids, 5)); // six teams
    EXPECT_EQ(6, select_teams(r_, c, TEAMS_ALL, nullptr, 0, ids, 6));
    // Nobody is selected here, so a null list with no room is acceptable.
    EXPECT_EQ(0, select_teams(r_, c, TEAMS_OF_GROUP, "observers", 0, nullptr, 0));
    // without a registration every team is public, and no filter finds any
    EXPECT_EQ(8, select_teams(nullptr, c, TEAMS_ALL, nullptr, 0, ids, 8));
    EXPECT_EQ(0, select_teams(nullptr, c, TEAMS_OF_COUNTRY, "RUS", 1, ids, 8));
    // Unlike select_teams, this cannot work without a registration, because nothing else assigns
    // teams to organizations.
    EXPECT_EQ(-1, select_best_per_organization(nullptr, c, 0, ids, 8));
    EXPECT_EQ(-1, select_best_per_organization(r_, nullptr, 0, ids, 8));
    EXPECT_EQ(-1, select_best_per_organization(r_, c, 0, ids, 2)); // three organizations
}

// One team per organization: each organization's first team on the board, of a tie the
// one the table shows first; teams without an organization take no part, and a hidden
// team does not stand for its organization in public.
TEST_F(RegistrationBoard, BestTeamOfEachOrganization)
{
    struct best_case {
        int with_hidden;
        const char *ids;
        const char *ranked;
    };
    // In public ITMO is represented by team 1, because team 6, which stands higher, is hidden; the
    // jury's selection takes 6. For SPbSU team 2 comes before 3, with which it is tied. Team 7 has
    // no organization and appears in neither list.
    const best_case cases[] = {
        {0, "1 2 4", "1:1-1 2:2-2 4:3-3"},
        {1, "6 2 4", "6:1-1 2:2-2 4:3-3"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.with_hidden);
        TearDown();
        SetUp();
        int ids[8];
        const int n = select_best_per_organization(r_, c, t.with_hidden, ids, 8);
        EXPECT_EQ(t.ids, ids_text(ids, n));
        int full[8];
        // Team 2 was tied for two places on the full board but is alone in its place here, because
        // its partner 3 was not selected.
        ASSERT_EQ(n, rank_teams_among_themselves(c, ids, n, full, 8));
        EXPECT_EQ(t.ranked, qor_test::places_text(c));
    }
}

// The groups of the group-winner awards: public ones with their public teams, and the
// award goes to the best of them on the board.
TEST_F(RegistrationBoard, GroupWinners)
{
    int max_groups = 0, max_ids = 0;
    // Asks how much room the groups can need at most, so that the caller can allocate before
    // filling. The 7 ids are all memberships together: two for team 1 and one each for 2, 3, 4, 5
    // and 6. Team 8 is in no group.
    ASSERT_EQ(0, registration_award_room(r_, &max_groups, &max_ids));
    EXPECT_EQ(3, max_groups);
    EXPECT_EQ(7, max_ids);
    // The test owns both buffers, and they must stay alive as long as the groups are used.
    std::vector<award_group> groups(static_cast<size_t>(max_groups));
    std::vector<int> members(static_cast<size_t>(max_ids));
    // Returns the number of groups. In public observers is left out, because it is hidden. Team 1
    // belongs to both remaining groups and is listed in each of them.
    ASSERT_EQ(
        2, registration_award_groups(r_, c, 0, groups.data(), max_groups, members.data(), max_ids));
    EXPECT_STREQ("students", groups[0].id);
    EXPECT_EQ("1 2 3 5", ids_text(groups[0].team_ids, groups[0].n_teams));
    EXPECT_STREQ("north", groups[1].id);
    EXPECT_EQ("1 4", ids_text(groups[1].team_ids, groups[1].n_teams));
    // With hidden groups included there are three, and team 6 is a member of the third.
    ASSERT_EQ(
        3, registration_award_groups(r_, c, 1, groups.data(), max_groups, members.data(), max_ids));
    EXPECT_STREQ("Observers", groups[2].name);
    EXPECT_EQ("6", ids_text(groups[2].team_ids, groups[2].n_teams));
    // Three groups do not fit in 2 places, nor 7 ids in 5. Either shortage refuses the call,
    // whatever the other buffer could hold.
    EXPECT_EQ(-1, registration_award_groups(r_, c, 1, groups.data(), 2, members.data(), max_ids));
    EXPECT_EQ(-1, registration_award_groups(r_, c, 1, groups.data(), 3, members.data(), 5));
    EXPECT_EQ(-1, registration_award_room(r_, nullptr, &max_ids));

    // the public board without its hidden teams, then the awards of its groups
    int ids[8];
    // The hidden teams have to leave the board before the awards are computed. Otherwise team 6,
    // which leads the full board, would still be first.
    const int n = select_teams(r_, c, TEAMS_ALL, nullptr, 0, ids, 8);
    ASSERT_EQ(n, rank_teams_among_themselves(c, ids, n, nullptr, 0));
    // Filled again for the public, because the calls above used the same buffers for the jury's
    // groups.
    ASSERT_EQ(
        2, registration_award_groups(r_, c, 0, groups.data(), max_groups, members.data(), max_ids));
    std::vector<award> awards(8);
    std::vector<int> winners(32);
    // Gives the room for 8 awards and 32 team ids. The two counts at the end start at 0.
    award_list out{awards.data(), 8, winners.data(), 32, 0, 0};
    // One overall winner and one award for each of the two groups.
    ASSERT_EQ(3, compute_awards(c, nullptr, nullptr, groups.data(), 2, &out));
    EXPECT_STREQ("winner", awards[0].id);
    // An award does not hold its teams itself: first_team is an index into the shared winners
    // array, and n_teams says how many entries follow from there.
    EXPECT_EQ(1, winners[awards[0].first_team]);
    EXPECT_STREQ("group-winner-students", awards[1].id);
    EXPECT_STREQ("Winner(s) of group Students", awards[1].citation);
    EXPECT_EQ("1", ids_text(&winners[awards[1].first_team], awards[1].n_teams));
    // Team 1 is also the best of the north, so one team may win several groups.
    EXPECT_STREQ("group-winner-north", awards[2].id);
}

// A merged contest's groups, one per member contest: named after it, joined by its users,
// whether the registration knew them or not; a failure adds nothing.
TEST_F(Registration, MemberContestGroups)
{
    // Starts from an empty registration, the case of a merged contest without registration data.
    registration *const r = new_registration();
    ASSERT_NE(nullptr, r);
    // User 5 occurs twice and out of order. It must become one team that is in the group once, and
    // the teams must still come out by user id.
    const int north[] = {5, 3, 5};
    const int south[] = {3, 9};
    // The second contest has no name, so its group gets a name made from its number, "Contest 32".
    // User 3 took part in both contests and ends up in both groups.
    const member_contest members[] = {{31, "North site", north, 3}, {32, nullptr, south, 2}};
    // Returns the number of groups added. Users the registration did not know are entered with an
    // empty name and no organization.
    ASSERT_EQ(2, add_member_groups(r, members, 2));
    EXPECT_EQ("group contest-31|North site|0\n"
              "group contest-32|Contest 32|0\n"
              "team 3||-||contest-31,contest-32|0\n"
              "team 5||-||contest-31|0\n"
              "team 9||-||contest-32|0\n",
              dump(r));
    // The state that must still be there after each refused call.
    const std::string before = dump(r);
    const int bad_user[] = {4, -2};
    // In the first two pairs the first member is in order and the second is at fault, and in the
    // last the valid user 4 stands before the negative one. Anything stored before the fault was
    // noticed would therefore appear in the dump.
    const member_contest refused[][2] = {
        {{33, "x", north, 3}, {31, "again", south, 2}}, // a group id taken
        {{33, "x", north, 3}, {33, "twice", south, 2}}, // a member listed twice
        {{33, "x", nullptr, 1}, {34, "y", south, 2}},
        {{33, "x", bad_user, 2}, {34, "y", south, 2}},
    };
    for (const auto &pair : refused) {
        EXPECT_EQ(-1, add_member_groups(r, pair, 2));
        EXPECT_EQ(before, dump(r));
    }
    EXPECT_EQ(-1, add_member_groups(nullptr, members, 2));
    EXPECT_EQ(-1, add_member_groups(r, nullptr, 1));
    EXPECT_EQ(-1, add_member_groups(r, members, -1));
    // An empty list of contests is no error and adds nothing, even with a null pointer.
    EXPECT_EQ(0, add_member_groups(r, nullptr, 0));
    free_registration(r);

    // with registration data: the teams keep theirs and join the member groups too
    ASSERT_EQ(REGISTRATION_READ, read(example("json"))) << message_;
    // 103 is a team of the example and 200 is unknown to it, so one call covers both joining an
    // existing team and adding a new one.
    const int site[] = {103, 200};
    const member_contest one[] = {{40, "Site", site, 2}};
    ASSERT_EQ(1, add_member_groups(r_, one, 1));
    // Cuts the line of team 103 out of the dump. Its name, organization, country and earlier
    // groups must be kept, with the new group added at the end.
    EXPECT_EQ(
        "team 103|Team \"Alpha\", ITMO|ITMO|RUS|students,north,contest-40|0",
        dump(r_).substr(dump(r_).find("team 103"), dump(r_).find('\n', dump(r_).find("team 103")) -
                                                       dump(r_).find("team 103")));
    EXPECT_NE(std::string::npos, dump(r_).find("team 200||-||contest-40|0\n"));
    // The example has three groups at indexes 0 to 2, so the new one has index 3, which the next
    // check uses to ask about team 200.
    EXPECT_EQ(4, registration_group(r_, "contest-40") + 1);
    EXPECT_EQ(1, team_in_group(registration_team(r_, 200), 3));
}

} // namespace
