/*
 * Exercises the reading of the site's XML configuration and the lookups that answer from it
 * afterwards. The settings live in process-wide variables, so the fixture puts the main ones back
 * to known values before a test, and the tests that read several files in turn check what one
 * reading leaves for the next. A test points qor_config_path at a fixture file or at text it has
 * just written to a scratch directory, calls parse_xml_config(), then compares the variables and
 * the results of the seek_contest_* functions. The last two tests run the failing parse in a child
 * process, because a missing file ends the program.
 */
#include "site/site_config.h"

#include "contest/tsc_rules.h"
#include "core/http_out.h"
#include "core/internal/field_copy.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Gives the path of a prepared file below the test data's site_config directory.
std::string fixture(const char *name)
{
    return qor_test::data_dir() + "/site_config/" + name;
}

// Holds the scratch directory of one test and brings the global settings to a common starting
// point. googletest builds a new object for each test, so scratch files are not shared between
// tests, while the globals would be without SetUp.
class SiteConfig : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The environment variable and qor_config_path both steer qor_config_file(), so a value
        // left by an earlier test, or by the shell that started the run, would choose another
        // file.
        unsetenv(QOR_CONFIG_ENV);
        qor_config_path[0] = '\0';
        ejudge_path[0] = ejudge_contests_path[0] = ejudge_data[0] = '\0';
        css_path[0] = '\0';
        qor_timeshift = 0;
        default_contest_id = 0;
        // Old entries would otherwise survive, since a reading overwrites the table's entries
        // without clearing them first.
        std::memset(cnf_contests, 0, sizeof cnf_contests);
        n_contests = 0;
        cont_tsc_waiting_time = cont_tsc_percentage = cont_max_submits = 0;
        // These three are the values the tests expect whenever a file gives no usable site-wide
        // TSC parameter, as in CssOnlyLeavesTheRestAtDefaults.
        tsc_waiting_time = 1800;
        tsc_percentage = 25;
        tsc_max_submits = 3;
        in_cgi = 0;
        qor_html_started = 0;
        // With an empty directory name write_scratch would build paths such as "/many.xml" in the
        // root directory, so the test stops here instead.
        ASSERT_NE("", dir_);
    }

    // Reads a fixture file through the program path, the setting that outranks the environment.
    // The ASSERT only returns from this helper: after a failed parse the calling test still runs
    // its own checks.
    void read(const char *name)
    {
        copy_field(qor_config_path, fixture(name).c_str());
        ASSERT_EQ(0, parse_xml_config());
    }

    // Writes a one-off configuration and returns its path, which the caller still has to copy into
    // qor_config_path. Writing the same name again replaces the earlier text, which the
    // table-driven tests rely on.
    std::string write_scratch(const char *name, const std::string &text)
    {
        const std::string path = dir_ + "/" + name;
        qor_test::write_file(path, text);
        return path;
    }

    // Has to stay declared before dir_: members are initialised in order of declaration, and dir_
    // takes its value from this one.
    const qor_test::temp_dir tmp_{"site_config_test"};
    const std::string dir_ = tmp_.path();
};

// One file that sets everything read here, with values that differ from those of SetUp, so an
// element that was skipped shows up as a mismatch. The seek_contest_id results repeat the scoring
// numbers of the table, 2 for contest 12 and 5 for contest 13, and an id that is not listed gives
// -1.
TEST_F(SiteConfig, ReadsEveryElement)
{
    read("full.xml");
    EXPECT_STREQ("/srv/ejudge", ejudge_path);
    EXPECT_STREQ("/srv/judges", ejudge_contests_path);
    EXPECT_STREQ("/srv/ejudge/data", ejudge_data);
    EXPECT_EQ(-3, qor_timeshift);
    EXPECT_EQ(600, tsc_waiting_time);
    EXPECT_EQ(40, tsc_percentage);
    EXPECT_EQ(5, tsc_max_submits);
    EXPECT_EQ(12, default_contest_id);
    EXPECT_STREQ("/qor/main.css", css_path);
    ASSERT_EQ(2, n_contests);
    EXPECT_EQ(12, cnf_contests[0].id);
    EXPECT_EQ(2, cnf_contests[0].scoring);
    EXPECT_EQ(13, cnf_contests[1].id);
    EXPECT_EQ(5, cnf_contests[1].scoring);
    // The contest's own TSC values are kept apart from the site-wide 600, 40 and 5 checked above.
    EXPECT_EQ(900, cont_tsc_waiting_time);
    EXPECT_EQ(30, cont_tsc_percentage);
    EXPECT_EQ(2, cont_max_submits);
    EXPECT_EQ(2, seek_contest_id(12));
    EXPECT_EQ(5, seek_contest_id(13));
    EXPECT_EQ(-1, seek_contest_id(14));
}

TEST_F(SiteConfig, CssOnlyLeavesTheRestAtDefaults)
{
    read("css_only.xml");
    EXPECT_STREQ("style.css", css_path);
    EXPECT_EQ(0, n_contests);
    EXPECT_STREQ("", ejudge_path);
    EXPECT_STREQ("", ejudge_contests_path);
    EXPECT_STREQ("", ejudge_data);
    EXPECT_EQ(1800, tsc_waiting_time);
    EXPECT_EQ(25, tsc_percentage);
    EXPECT_EQ(3, tsc_max_submits);
    // The zeroed table has id 0 in its entries, yet 0 must not be found: the search has to stop at
    // n_contests, which is 0 here.
    EXPECT_EQ(-1, seek_contest_id(0));
}

TEST_F(SiteConfig, OnlyTscScoringChangesSiteParameters)
{
    // acm, "TSC" and a type-less element are ignored; a non-number or a number
    // outside int leaves its parameter as it was.
    read("scoring.xml");
    EXPECT_EQ(1800, tsc_waiting_time);
    // The one parameter that moves, from 25 to 50; its two neighbours still hold the values of
    // SetUp.
    EXPECT_EQ(50, tsc_percentage);
    EXPECT_EQ(3, tsc_max_submits);
}

// Checks the stored entries in file order, and then what the lookup makes of repeated and missing
// ids.
TEST_F(SiteConfig, ContestEntries)
{
    read("contests.xml");
    struct entry_case {
        int id;
        int scoring;
    };
    // The fifth and sixth elements carry no usable id and keep the entry's old one.
    // Names count in any letter case; a name the library does not know, the empty
    // one included, is SCORING_UNKNOWN, while an absent scoring is the ACM ranking.
    const entry_case expected[] = {{7, 5},
                                   {7, 2},
                                   {8, 0},
                                   {9, SCORING_UNKNOWN},
                                   {0, 2},
                                   {0, 5},
                                   {13, CONTEST_ICPC},
                                   {14, CONTEST_ACM_SCORE},
                                   {15, 0},
                                   {16, SCORING_UNKNOWN},
                                   {17, 5}};
    // Fatal on purpose, as the loop below compares exactly this many entries.
    ASSERT_EQ(11, n_contests);
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].id, cnf_contests[i].id);
        EXPECT_EQ(expected[i].scoring, cnf_contests[i].scoring);
    }
    // Contest 7 is listed twice, with scoring 5 and then 2; the earlier entry answers.
    EXPECT_EQ(5, seek_contest_id(7));
    EXPECT_EQ(0, seek_contest_id(8));
    EXPECT_EQ(SCORING_UNKNOWN, seek_contest_id(9));
    // Neither 11 nor 12 got into the table as an id, so both lookups fail like that of an unlisted
    // contest.
    EXPECT_EQ(-1, seek_contest_id(11));
    EXPECT_EQ(-1, seek_contest_id(12));
    EXPECT_EQ(0, cont_tsc_waiting_time);
}

// There is one set of cont_* variables, not one per contest. A later contest without TSC
// attributes therefore puts them back to 0, even though the one before it had given values.
TEST_F(SiteConfig, PerContestTscValuesDescribeLastContest)
{
    read("tsc_then_plain.xml");
    EXPECT_EQ(0, cont_tsc_waiting_time);
    EXPECT_EQ(0, cont_tsc_percentage);
    EXPECT_EQ(0, cont_max_submits);
}

TEST_F(SiteConfig, IgnoresOtherLinesAndBadNumbers)
{
    read("ignored.xml");
    EXPECT_STREQ("", ejudge_path);
    EXPECT_STREQ("/ok.css", css_path);
    EXPECT_EQ(0, qor_timeshift);
    EXPECT_EQ(7, default_contest_id); // read as "%d" reads "7x"
}

// Text and number settings behave differently when the attribute is missing: a text becomes empty,
// a number stays. The old values are planted first so that the two outcomes can be told apart, for
// example "/old" turning into "" while the time shift remains 4.
TEST_F(SiteConfig, MissingAttributesEmptyTextsKeepNumbers)
{
    copy_field(ejudge_path, "/old");
    copy_field(ejudge_data, "/old/data");
    copy_field(css_path, "/old.css");
    qor_timeshift = 4;
    default_contest_id = 9;
    read("partial.xml");
    EXPECT_STREQ("", ejudge_path);
    EXPECT_STREQ("/srv/judges", ejudge_contests_path);
    EXPECT_STREQ("", ejudge_data);
    EXPECT_STREQ("", css_path);
    EXPECT_EQ(4, qor_timeshift);
    EXPECT_EQ(9, default_contest_id);
}

// The second file names no contests, so the list is empty again and contest 12 is unknown, but the
// ejudge path and the waiting time of 600 from the first file stay in force.
TEST_F(SiteConfig, SecondReadingRestartsContestsKeepsEjudgeAndTsc)
{
    read("full.xml");
    read("css_only.xml");
    EXPECT_EQ(0, n_contests);
    EXPECT_EQ(-1, seek_contest_id(12));
    EXPECT_STREQ("/srv/ejudge", ejudge_path);
    EXPECT_STREQ("style.css", css_path);
    EXPECT_EQ(600, tsc_waiting_time);
}

// Offers one contest more than the table holds. Contest 1000 is the last one stored; 1001 is
// dropped.
TEST_F(SiteConfig, StoresAtMostTableOfContests)
{
    std::ostringstream text;
    for (int i = 1; i <= 1001; ++i) {
        // Even ids get "tsc", which is stored as 5, so contest 1000 must answer 5 below.
        text << "<contest id=\"" << i << "\" scoring=\"" << (i % 2 ? "cpr" : "tsc") << "\"";
        // Both the last stored contest and the dropped one carry a waiting time. The result must
        // be 1000, not 1001, which shows that a dropped element does not touch the per-contest
        // values either.
        if (i >= 1000)
            text << " tsc_waiting_time=\"" << i << "\"";
        text << "/>\n";
    }
    copy_field(qor_config_path, write_scratch("many.xml", text.str()).c_str());
    ASSERT_EQ(0, parse_xml_config());
    EXPECT_EQ(1000, n_contests);
    EXPECT_EQ(5, seek_contest_id(1000));
    EXPECT_EQ(-1, seek_contest_id(1001));
    EXPECT_EQ(1000, cont_tsc_waiting_time);
}

// The merge list of a contest: the result is the number of ids, 0 when there is no attribute, and
// -1 when any part of the list is unusable. One bad item spoils the whole list, as in "0,22",
// where 22 alone would be fine.
TEST_F(SiteConfig, MergeLists)
{
    struct merge_case {
        const char *attribute; // the contest element's merge attribute, null: none
        int result;
        std::vector<int> ids;
    };
    // Blanks around a number are allowed, and 999999 is the largest id accepted here, 1000000
    // being refused. An empty attribute is an error, unlike an absent one, and so are an empty
    // item, a trailing comma and a repeated id.
    const merge_case cases[] = {
        {nullptr, 0, {}},
        {"21,22,23", 3, {21, 22, 23}},
        {" 7 , 999999 ", 2, {7, 999999}},
        {"5", 1, {5}},
        {"", -1, {}},
        {"21,,22", -1, {}},
        {"21,", -1, {}},
        {"21;22", -1, {}},
        {"0,22", -1, {}},
        {"1000000", -1, {}},
        {"-3", -1, {}},
        {"21,22,21", -1, {}},
        {"1,2,3,4,5", -1, {}}, // more than the caller's room
    };
    for (const merge_case &t : cases) {
        std::string text = "<contest id=\"9\" scoring=\"icpc\"";
        if (t.attribute)
            text += std::string(" merge=\"") + t.attribute + "\"";
        // A second entry for the same id with a valid list. If the lookup went past the first
        // entry, the cases expecting 0 or -1 would return 2.
        text += "/>\n<contest id=\"9\" scoring=\"acm\" merge=\"1,2\"/>\n";
        copy_field(qor_config_path, write_scratch("merge.xml", text).c_str());
        ASSERT_EQ(0, parse_xml_config());
        // Room for four ids, so the five of the last case must give -1.
        int ids[4] = {0, 0, 0, 0};
        EXPECT_EQ(t.result, seek_contest_merge(9, ids, 4)) << t.attribute;
        // Only the ids of a successful case are compared; for a refused list the content of the
        // array is left open.
        for (size_t i = 0; i < t.ids.size(); ++i)
            EXPECT_EQ(t.ids[i], ids[i]) << t.attribute;
    }
    // An unknown contest counts as one without a list, and gives 0 even with no array to fill.
    EXPECT_EQ(0, seek_contest_merge(10, nullptr, 0));
}

// A contest's registration folder: the first entry of the id answers, an absent or empty
// attribute is none, a later reading forgets an earlier one, and a folder that does not fit
// the caller's room is refused rather than cut.
TEST_F(SiteConfig, RegistrationFolders)
{
    struct registration_case {
        const char *attribute; // the contest element's registration attribute, null: none
        int room;
        int result;
        const char *path;
    };
    // The room includes the terminating null: "reg" needs 4 bytes, so a room of 4 succeeds and 3
    // gives -1 with an empty path, not "re".
    const registration_case cases[] = {
        {nullptr, 100, 0, ""},
        {"", 100, 0, ""},
        {"/srv/contest21/registration", 100, 1, "/srv/contest21/registration"},
        {"reg", 4, 1, "reg"},
        {"reg", 3, -1, ""},
        {"reg", 1, -1, ""},
    };
    for (const registration_case &t : cases) {
        SCOPED_TRACE(t.attribute ? t.attribute : "(none)");
        std::string text = "<contest id=\"9\" scoring=\"icpc\"";
        if (t.attribute)
            text += std::string(" registration=\"") + t.attribute + "\"";
        // The second entry of contest 9 must stay unused, even when the first one has no folder.
        text += "/>\n<contest id=\"9\" scoring=\"acm\" registration=\"/second\"/>\n";
        copy_field(qor_config_path, write_scratch("registration.xml", text).c_str());
        ASSERT_EQ(0, parse_xml_config());
        // Starts with text in it, so that the cases expecting "" prove the function emptied the
        // buffer.
        char path[100] = "unchanged";
        EXPECT_EQ(t.result, seek_contest_registration(9, path, t.room));
        EXPECT_STREQ(t.path, path);
    }
    char path[8] = "x";
    EXPECT_EQ(0, seek_contest_registration(10, path, sizeof path));
    EXPECT_STREQ("", path);
    // A null buffer or a room of 0 is an error even for a contest that is listed.
    EXPECT_EQ(-1, seek_contest_registration(9, nullptr, 8));
    EXPECT_EQ(-1, seek_contest_registration(9, path, 0));
    EXPECT_STREQ("", path);
}

// A contest's medal counts: each attribute read as a number, an absent or unusable
// one 0; a later reading of the same entry forgets what an earlier one gave.
TEST_F(SiteConfig, MedalCounts)
{
    struct medal_case {
        const char *attributes; // of the contest element
        medal_counts medals;
    };
    // The order of the attributes does not matter and a leading blank is accepted. A negative
    // number is passed on as it is, a value too big for int becomes 0, and the attribute names are
    // matched in lower case only.
    const medal_case cases[] = {
        {"", {0, 0, 0}},
        {" gold=\"4\" silver=\"4\" bronze=\"4\"", {4, 4, 4}},
        {" bronze=\"3\" gold=\"1\"", {1, 0, 3}},
        {" gold=\" 2\" silver=\"x\" bronze=\"99999999999\"", {2, 0, 0}},
        {" gold=\"-1\" silver=\"0\" bronze=\"7\"", {-1, 0, 7}},
        {" GOLD=\"4\"", {0, 0, 0}},
    };
    for (const medal_case &t : cases) {
        SCOPED_TRACE(t.attributes);
        // Contest 5 comes first, which puts contest 21 at index 1, the entry that is filled with
        // old counts below.
        const std::string text = std::string("<contest id=\"5\" scoring=\"acm\" gold=\"9\"/>\n") +
                                 "<contest id=\"21\" scoring=\"icpc\"" + t.attributes + "/>\n";
        copy_field(qor_config_path, write_scratch("medals.xml", text).c_str());
        // the entries of an earlier reading are overwritten, not cleared
        cnf_contests[1].medals = medal_counts{8, 8, 8};
        ASSERT_EQ(0, parse_xml_config());
        // Values that no case expects, so a lookup that wrote nothing would be noticed.
        medal_counts m{-9, -9, -9};
        EXPECT_EQ(0, seek_contest_medals(21, &m));
        EXPECT_EQ(t.medals.gold, m.gold);
        EXPECT_EQ(t.medals.silver, m.silver);
        EXPECT_EQ(t.medals.bronze, m.bronze);
        EXPECT_EQ(0, seek_contest_medals(5, &m));
        EXPECT_EQ(9, m.gold);
    }
    medal_counts m{1, 2, 3};
    // For an unknown contest the counts are set to 0 along with the -1, so the 1, 2 and 3 must be
    // gone.
    EXPECT_EQ(-1, seek_contest_medals(6, &m));
    EXPECT_EQ(0, m.gold + m.silver + m.bronze);
    EXPECT_EQ(-1, seek_contest_medals(21, nullptr));
}

// The cache element: its defaults, each attribute alone, and a value that is no
// number, which keeps the setting as it was.
TEST_F(SiteConfig, CacheSettings)
{
    struct cache_case {
        const char *line; // of the file, after the contest
        int max_age, stale, clock, refresh;
        const char *dir;
    };
    // A bad value affects only its own attribute. The element name is matched by case, so "<Cache"
    // changes nothing, and text after the element on the same line does no harm.
    const cache_case cases[] = {
        {"", 10, 30, 60, 30, ""},
        {"<cache/>", 10, 30, 60, 30, ""},
        {"<cache max_age=\"0\" stale=\"0\" clock=\"1\" refresh=\"0\"/>", 0, 0, 1, 0, ""},
        {"<cache max_age=\"5\"/>", 5, 30, 60, 30, ""},
        {"<cache stale=\"120\" dir=\"/var/cache/s\"/>", 10, 120, 60, 30, "/var/cache/s"},
        {"<cache clock=\"x\" refresh=\"99999999999\" max_age=\"\"/>", 10, 30, 60, 30, ""},
        {"<cache clock=\"2\"/><!-- one element per line -->", 10, 30, 2, 30, ""},
        {"<Cache max_age=\"1\"/>", 10, 30, 60, 30, ""},
    };
    for (const cache_case &t : cases) {
        SCOPED_TRACE(t.line);
        // SetUp does not touch the cache settings, so each case sets them itself, to the same
        // numbers a reading starts from.
        cache_max_age = 10;
        cache_stale = 30;
        cache_clock = 60;
        cache_refresh = 30;
        cache_dir[0] = '\0';
        const std::string text =
            std::string("<contest id=\"5\" scoring=\"acm\"/>\n") + t.line + "\n";
        copy_field(qor_config_path, write_scratch("cache.xml", text).c_str());
        ASSERT_EQ(0, parse_xml_config());
        EXPECT_EQ(t.max_age, cache_max_age);
        EXPECT_EQ(t.stale, cache_stale);
        EXPECT_EQ(t.clock, cache_clock);
        EXPECT_EQ(t.refresh, cache_refresh);
        EXPECT_STREQ(t.dir, cache_dir);
    }
}

// A reading forgets the stylesheet and the cache settings of an earlier one: what the
// new file does not set is at its default again.
TEST_F(SiteConfig, SecondReadingStartsFromDefaultSettings)
{
    struct reading_case {
        const char *text; // of the second file
        const char *css;
        int max_age, stale, clock, refresh;
        const char *dir;
    };
    // What the second file does not set validly must be back at 10, 30, 60, 30 and no directory,
    // not at the values of the first file.
    const reading_case cases[] = {
        {"", "", 10, 30, 60, 30, ""},
        {"<contest id=\"5\" scoring=\"acm\"/>\n", "", 10, 30, 60, 30, ""},
        {"<cache/>\n", "", 10, 30, 60, 30, ""},
        {"<cache max_age=\"x\" clock=\"99999999999\" dir=\"\"/>\n", "", 10, 30, 60, 30, ""},
        {"<Cache max_age=\"1\"/>\n<CSS path=\"/upper.css\"/>\n", "", 10, 30, 60, 30, ""},
        {"<cache stale=\"7\"/>\n", "", 10, 7, 60, 30, ""},
        {"<css path=\"/second.css\"/>\n<cache dir=\"/var/cache/second\"/>\n", "/second.css", 10, 30,
         60, 30, "/var/cache/second"},
    };
    // Each setting differs from its default, so a value that leaked into the second reading would
    // be visible.
    const std::string first = "<css path=\"/first.css\"/>\n"
                              "<cache max_age=\"1\" stale=\"2\" clock=\"3\" refresh=\"4\" "
                              "dir=\"/var/cache/first\"/>\n";
    for (const reading_case &t : cases) {
        SCOPED_TRACE(t.text);
        copy_field(qor_config_path, write_scratch("first.xml", first).c_str());
        ASSERT_EQ(0, parse_xml_config());
        // These checks are fatal because without a successful first reading there would be nothing
        // to forget, and the rest would pass for no reason.
        ASSERT_STREQ("/first.css", css_path);
        ASSERT_EQ(1, cache_max_age);
        ASSERT_EQ(2, cache_stale);
        ASSERT_EQ(3, cache_clock);
        ASSERT_EQ(4, cache_refresh);
        ASSERT_STREQ("/var/cache/first", cache_dir);
        copy_field(qor_config_path, write_scratch("second.xml", t.text).c_str());
        ASSERT_EQ(0, parse_xml_config());
        EXPECT_STREQ(t.css, css_path);
        EXPECT_EQ(t.max_age, cache_max_age);
        EXPECT_EQ(t.stale, cache_stale);
        EXPECT_EQ(t.clock, cache_clock);
        EXPECT_EQ(t.refresh, cache_refresh);
        EXPECT_STREQ(t.dir, cache_dir);
    }
}

// The comment line is 2509 characters long. However it is split up, the element on the following
// line must still be recognised.
TEST_F(SiteConfig, LongLineIsReadInPieces)
{
    const std::string text = "<!-- " + std::string(2500, '-') + " -->\n<css path=\"after.css\"/>\n";
    copy_field(qor_config_path, write_scratch("long.xml", text).c_str());
    ASSERT_EQ(0, parse_xml_config());
    EXPECT_STREQ("after.css", css_path);
}

// Adds the sources from weakest to strongest, so each step shows that the new one overrides what
// was in force before.
TEST_F(SiteConfig, ProgramPathWinsOverEnvironmentOverDefault)
{
    EXPECT_STREQ("/home/ejudge/qor_lib/config.xml", qor_config_file());
    // A variable that is set but empty counts as not set.
    setenv(QOR_CONFIG_ENV, "", 1);
    EXPECT_STREQ("/home/ejudge/qor_lib/config.xml", qor_config_file());
    setenv(QOR_CONFIG_ENV, fixture("css_only.xml").c_str(), 1);
    EXPECT_EQ(fixture("css_only.xml"), qor_config_file());
    ASSERT_EQ(0, parse_xml_config());
    EXPECT_STREQ("style.css", css_path);
    // The environment variable still names css_only.xml here, so the program path has to win over
    // it. The next SetUp removes the variable again.
    copy_field(qor_config_path, fixture("full.xml").c_str());
    EXPECT_EQ(fixture("full.xml"), qor_config_file());
}

// EXPECT_EXIT runs the statement in a child process, so the test program outlives the exit. The
// pattern is matched against the child's standard error and allows nothing besides the message.
TEST_F(SiteConfig, MissingFileOnConsoleEndsWithStatusOne)
{
    copy_field(qor_config_path, (dir_ + "/absent.xml").c_str());
    EXPECT_EXIT(parse_xml_config(), testing::ExitedWithCode(1), "^ERROR: Cannot find config!\n$");
}

// With in_cgi set the message goes to standard output as a complete page, header included, while
// the exit status remains 1.
TEST_F(SiteConfig, MissingFileUnderCgiPrintsErrorPage)
{
    copy_field(qor_config_path, (dir_ + "/absent.xml").c_str());
    const std::string page = dir_ + "/page.html";
    in_cgi = 1;
    // Standard output is redirected inside the child, so the parent's own output is unaffected.
    // Status 99 keeps a failed redirection apart from the expected 1, and the empty pattern
    // accepts anything on standard error.
    EXPECT_EXIT(
        {
            if (!std::freopen(page.c_str(), "w", stdout))
                std::exit(99);
            parse_xml_config();
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ("Content-type: text/html\n\n<html><body>\nQOR_Lib ERROR: Cannot find "
              "config!\n</body></html>\n",
              qor_test::read_file(page));
}

} // namespace
