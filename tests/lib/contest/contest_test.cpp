/*
 * Checks the contest container: creation and reset, the tables of users and languages, lookup by
 * id, and the helpers for verdict texts and entry resets. Rows are appended to fixed tables, while
 * separate id tables map an arbitrary non-negative id to its row. A reset sets the counts to zero
 * and empties the id tables but leaves old rows in memory, so each add has to clear the row it
 * takes over. The virtual start times live in a global table outside the contest; creating or
 * resetting a contest clears that one too.
 */
#include "contest/contest.h"
#include "contest/contest_merge.h"
#include "contest/id_table_private.h"

#include "core/tracked_mem.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Does nothing; the tests only compare its address to see whether a printer survives init_contest.
int print_nothing(contest *)
{
    return 0;
}

class Contest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Leaves a value in the global table before new_contest runs, so the first test can see
        // that creating a contest clears it.
        starttime[17] = 5;
        c = new_contest();
        ASSERT_NE(nullptr, c);
    }
    void TearDown() override
    {
        qor_free(c);
    }
    contest *c = nullptr;
};

// The empty values differ by table: an index table gives -1, because 0 is a valid row, and the
// user table gives a null pointer. The two scoring hooks start as empty functions, while cmp_users
// and print_header start as null and must be set or checked before a call.
TEST_F(Contest, NewContestIsResetAndTracked)
{
    EXPECT_EQ(1, qor_is_allocated(c));
    EXPECT_EQ(0, c->user_count);
    EXPECT_EQ(0, c->problem_count);
    EXPECT_EQ(0, c->language_count);
    EXPECT_EQ(0, c->submit_count);
    EXPECT_EQ(-1, c->last_counted);
    EXPECT_EQ(-1, c->last_accepted);
    EXPECT_EQ(nullptr, c->cmp_users);
    EXPECT_EQ(&an_empty_function2, c->set_score);
    EXPECT_EQ(&an_empty_function1, c->problem_score);
    EXPECT_EQ(nullptr, c->print_header);
    // Lookups accept every int, including negative ids that can never be bound, so callers may
    // pass an id straight from their input.
    for (const int id : {0, 1, 9999, 30000, 1000000, INT_MAX, -1, INT_MIN}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(-1, c->problem_by_id[id]);
        EXPECT_EQ(-1, c->language_by_id[id]);
        EXPECT_EQ(nullptr, c->user_by_id[id]);
    }
    EXPECT_EQ(0, starttime[17]);
}

// The reset splits the contest in two: header times and printers stay, while flags, elapsed,
// counts, the comparator and the lookups go. A caller that refills a contest therefore keeps its
// header but has to choose the comparator again.
TEST_F(Contest, InitContestKeepsTimesPrintersAndEntries)
{
    c->start_time = 1000;
    c->duration = 18000;
    c->unfog_time = 60;
    c->print_header = print_nothing;
    c->flags = flag_virtual;
    c->elapsed = 77;
    ASSERT_EQ(0, contest_add_user(c, 3, "Ann"));
    c->cmp_users = [](const void *, const void *) { return 0; };
    starttime[3] = 120;

    EXPECT_EQ(0, init_contest(c));
    EXPECT_EQ(1000, c->start_time);
    EXPECT_EQ(18000, c->duration);
    EXPECT_EQ(60, c->unfog_time);
    EXPECT_EQ(&print_nothing, c->print_header);
    // The old row is still in memory though user_count is 0 and the id no longer leads to it. Code
    // must go by the count, not by what a row contains.
    EXPECT_STREQ("Ann", c->user_table[0].name);
    EXPECT_EQ(0, c->flags);
    EXPECT_EQ(0, c->elapsed);
    EXPECT_EQ(0, c->user_count);
    EXPECT_EQ(nullptr, c->user_by_id[3]);
    EXPECT_EQ(nullptr, c->cmp_users);
    EXPECT_EQ(0, starttime[3]);
}

TEST_F(Contest, CheckUserOnEmptyContestFindsNobody)
{
    for (const int id : {0, 1, 29999, -1, 30000})
        EXPECT_EQ(0, contest_check_user(c, id)) << id;
}

TEST_F(Contest, AddUserResetsTheNewEntry)
{
    // The entry and its cells may hold the results of an earlier fill, problems
    // the contest no longer has included.
    ASSERT_EQ(0, contest_add_user(c, 3, "Earlier"));
    // Two kinds of leftovers are prepared: results of 9 for every possible problem, and then a
    // struct overwritten with 0x5a bytes. All MAX_PROBLEMS places are checked later, since
    // problems may be added after the user.
    for (int j = 0; j < MAX_PROBLEMS; j++) {
        user &earlier = c->user_table[0];
        earlier.score[j] = earlier.best_time[j] = earlier.time[j] = earlier.attempts[j] = 9;
        earlier.pflags[j] = earlier.last_submit[j] = earlier.pending[j] = 9;
        earlier.dscore[j] = 9.5;
    }
    init_contest(c);
    std::memset(&c->user_table[0], 0x5a, sizeof(user));
    ASSERT_EQ(0, contest_add_user(c, 7, "Team"));
    const user &u = c->user_table[0];
    EXPECT_EQ(7, u.id);
    EXPECT_STREQ("Team", u.name);
    // A new user starts with flags 1, not 0, unlike the rest of the row.
    EXPECT_EQ(1, u.flags);
    for (int j = 0; j < MAX_PROBLEMS; j++) {
        ASSERT_EQ(0, u.score[j]);
        ASSERT_EQ(0, u.best_time[j]);
        ASSERT_EQ(0.0, u.dscore[j]);
        ASSERT_EQ(0, u.time[j]);
        ASSERT_EQ(0, u.attempts[j]);
        ASSERT_EQ(0, u.pflags[j]);
        ASSERT_EQ(0, u.last_submit[j]);
        ASSERT_EQ(0, u.pending[j]);
    }
    EXPECT_EQ(0, u.total_score);
    EXPECT_EQ(0.0, u.total_dscore);
    EXPECT_EQ(0, u.penalty);
    EXPECT_EQ(0, u.n_solved);
    EXPECT_EQ(0, u.n_counted);
    EXPECT_EQ(0, u.place_from);
    EXPECT_EQ(0, u.place_to);
    EXPECT_EQ(0, u.tsc_total);
    EXPECT_EQ(0, u.tsc_total_time);
    EXPECT_EQ(&c->user_table[0], c->user_by_id[7]);
    EXPECT_EQ(1, c->user_count);
    EXPECT_EQ(1, contest_check_user(c, 7));
}

// A repeated id returns 1, apart from 0 for added and -1 for refused. The row keeps its first
// name, so the order of adding decides which one stays.
TEST_F(Contest, AddUserTwiceKeepsTheFirst)
{
    ASSERT_EQ(0, contest_add_user(c, 7, "First"));
    EXPECT_EQ(1, contest_add_user(c, 7, "Second"));
    EXPECT_EQ(1, c->user_count);
    EXPECT_STREQ("First", c->user_table[0].name);
}

TEST_F(Contest, AddUserCutsLongNames)
{
    // A name keeps at most 255 characters, and a null name is stored as an empty one and not
    // refused.
    const std::string long_name(300, 'n');
    ASSERT_EQ(0, contest_add_user(c, 1, long_name.c_str()));
    EXPECT_EQ(std::string(255, 'n'), c->user_table[0].name);
    ASSERT_EQ(0, contest_add_user(c, 2, nullptr));
    EXPECT_STREQ("", c->user_table[1].name);
}

// An id need not be smaller than any table size: INT_MAX is as good as 0. Only negative ids are
// refused, and a refusal leaves the count alone.
TEST_F(Contest, AddUserRefusesNegativeIdsAndTakesAnyOther)
{
    for (const int id : {-1, INT_MIN}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(-1, contest_add_user(c, id, "x"));
        EXPECT_EQ(0, c->user_count);
    }
    const int ids[] = {0, 30000, 31001, 1000000, INT_MAX};
    for (const int id : ids)
        ASSERT_EQ(0, contest_add_user(c, id, "u")) << id;
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(&c->user_table[i], c->user_by_id[ids[i]]) << ids[i];
    EXPECT_EQ(1, contest_add_user(c, INT_MAX, "again"));
    EXPECT_EQ(nullptr, c->user_by_id[31000]);
}

TEST_F(Contest, IdTablesFindEveryIdOfAFullTable)
{
    // ids that agree in their low bits, and ids spread over the whole int range
    struct spread_case {
        const char *what;
        long long first;
        long long step;
    };
    // Multiples of the slot count share their low bits and would crowd into one place if those
    // alone chose the slot. The wide steps put the ids into many different blocks, and the
    // consecutive ones fill blocks densely.
    const spread_case cases[] = {
        {"multiples of the slot count", 0, USER_ID_SLOTS},
        {"consecutive", 30001, 1},
        {"over the int range", 7, 214748},
    };
    for (const auto &e : cases) {
        SCOPED_TRACE(e.what);
        init_contest(c);
        for (int i = 0; i < MAX_USERS; i++)
            ASSERT_EQ(0, contest_add_user(c, static_cast<int>(e.first + i * e.step), "u")) << i;
        for (int i = 0; i < MAX_USERS; i++) {
            const int id = static_cast<int>(e.first + i * e.step);
            ASSERT_EQ(&c->user_table[i], c->user_by_id[id]) << id;
            ASSERT_EQ(1, contest_check_user(c, id)) << id;
        }
        // Two ids that were not added must be missed: the next one in the series, and a neighbour
        // of the first. For step 1 the neighbour is 30000, just before the first id, because 30002
        // is present.
        EXPECT_EQ(nullptr, c->user_by_id[static_cast<int>(e.first + MAX_USERS * e.step)]);
        EXPECT_EQ(nullptr, c->user_by_id[static_cast<int>(e.step > 1 ? e.first + 1 : e.first - 1)]);
    }
}

TEST_F(Contest, IdTablesForgetEveryIdWhenCleared)
{
    // A block that gets a page after a reset must not find the ids that an earlier
    // block left in it, wherever they were kept.
    for (const int id : {5, 300, 1000000, 2000000000})
        ASSERT_EQ(0, contest_add_user(c, id, "before"));
    for (int i = 0; i < 70; i++) // more blocks than pages: the last ones are hashed
        ASSERT_EQ(0, contest_add_user(c, 5000000 + i * ID_PAGE, "spread"));
    init_contest(c);
    // This id opens a page after the reset. The lookup of 7 * ID_PAGE + 5 below falls into the
    // same block, at the offset that id 5 had in its own, so an uncleared page would give a false
    // hit there.
    ASSERT_EQ(0, contest_add_user(c, 7 * ID_PAGE + 1, "after"));
    for (const int id : {5, 300, 1000000, 2000000000, 7 * ID_PAGE + 5, 5000000 + 69 * ID_PAGE})
        EXPECT_EQ(nullptr, c->user_by_id[id]) << id;
    EXPECT_EQ(&c->user_table[0], c->user_by_id[7 * ID_PAGE + 1]);
    // The result is 0, not 1: after the reset id 5 counts as new and gets the second row.
    EXPECT_EQ(0, contest_add_user(c, 5, "again"));
    EXPECT_EQ(&c->user_table[1], c->user_by_id[5]);
}

TEST_F(Contest, IndexTablesBindAndRefuseWhenFull)
{
    c->problem_by_id[2000000000] = 7;
    EXPECT_EQ(7, c->problem_by_id[2000000000]);
    c->problem_by_id[2000000000] = 3; // a second binding replaces the first
    EXPECT_EQ(3, c->problem_by_id[2000000000]);
    EXPECT_EQ(-1, c->problem_by_id.bind(-4, 1));
    EXPECT_EQ(-1, c->problem_by_id[-4]);

    // Counting starts at 1 because 2000000000 is already bound. The loop binds multiples of 3
    // until three quarters of the slots are used, which leaves id 1 unbound for the refusal below.
    int bound = 1;
    for (int id = 0; bound < PROBLEM_ID_SLOTS / 4 * 3; id += 3, bound++)
        ASSERT_EQ(0, c->problem_by_id.bind(id, bound)) << id;
    EXPECT_EQ(-1, c->problem_by_id.bind(1, 0));
    EXPECT_EQ(-1, c->problem_by_id[1]);
    // Id 3 held the value 2 from the loop. Rebinding takes no new place, so it works even on a
    // full table.
    EXPECT_EQ(0, c->problem_by_id.bind(3, 99)); // a bound id can still be bound again
    EXPECT_EQ(99, c->problem_by_id[3]);

    init_contest(c);
    EXPECT_EQ(-1, c->problem_by_id[3]);
    EXPECT_EQ(-1, c->problem_by_id[2000000000]);
    EXPECT_EQ(0, c->problem_by_id.bind(1, 0));
}

// A table holds SLOTS * 3 / 4 ids whichever way they came: once full it refuses a
// new id wherever the id would go, into the page of a block that has one, into the
// page a new block would open, or among the hashed ids; an id it holds still takes
// a new value. The virtual start moments are the table that can hold this many.
TEST_F(Contest, FullIdTableRefusesEveryNewId)
{
    // Three quarters of the slots, the most ids a table accepts. Dividing before multiplying is
    // exact only for a slot count divisible by 4.
    enum { capacity = USER_ID_SLOTS / 4 * 3 };
    struct full_case {
        const char *what;
        int blocks; // the ids fill the first slots of this many blocks
        std::vector<int> refused;
    };
    // The first row fills whole pages, so every refused id belongs to a block without a page. The
    // second spreads the ids over as many blocks as there are pages; its first refused id,
    // capacity / PAGES, is the next free place in block 0, whose page exists already.
    const full_case cases[] = {
        {"whole pages, more pages left",
         capacity / ID_PAGE,
         {100 * ID_PAGE + 3, capacity, INT_MAX}},
        {"every page in use",
         id_table_layout<USER_ID_SLOTS>::PAGES,
         {capacity / id_table_layout<USER_ID_SLOTS>::PAGES, 100 * ID_PAGE + 3, INT_MAX}},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        // The table is global and still holds the ids of the row before, so it has to be emptied
        // first.
        starttime.ids.clear();
        const int per_block = capacity / t.blocks;
        // Guards the division above: with a remainder the table would not be full, and the
        // refusals below would fail for the wrong reason.
        ASSERT_EQ(capacity, per_block * t.blocks);
        // The stored values start at 1, since 0 is what an unbound id reads as.
        for (int b = 0; b < t.blocks; b++)
            for (int i = 0; i < per_block; i++)
                ASSERT_EQ(0, starttime.set(b * ID_PAGE + i, 1 + i)) << b << " " << i;
        ASSERT_EQ(capacity, starttime.ids.count());
        // Taken once the table is full and compared after the refusals: a refused id must not use
        // up a page.
        const int pages = id_layout(starttime.ids).pages_used;
        for (const int id : t.refused) {
            EXPECT_EQ(-1, starttime.set(id, 7)) << id;
            EXPECT_EQ(0, starttime[id]) << id;
        }
        EXPECT_EQ(capacity, starttime.ids.count());
        EXPECT_EQ(pages, id_layout(starttime.ids).pages_used);
        // Id 5 is in block 0 in both rows, so this replaces a value and needs no room.
        EXPECT_EQ(0, starttime.set(5, 99));
        EXPECT_EQ(99, starttime[5]);
    }
    starttime.ids.clear();
}

// The path text is an allocation of its own, so freeing only the contest would leave it behind.
// The pointer is saved beforehand because the contest cannot be read after free_contest;
// qor_is_allocated is then asked about the addresses only.
TEST_F(Contest, FreeContestReleasesTheGivenPaths)
{
    contest *const other = new_contest();
    ASSERT_NE(nullptr, other);
    ASSERT_EQ(0, add_submit_body(other, 1, 1, 1, ST_OK, 0, 0, 0, "/archive/a.c"));
    const char *const paths = other->path_text;
    ASSERT_EQ(1, qor_is_allocated(paths));
    EXPECT_EQ(0, free_contest(other));
    EXPECT_EQ(0, qor_is_allocated(paths));
    EXPECT_EQ(0, qor_is_allocated(other));
    EXPECT_EQ(0, free_contest(nullptr));
}

// The ids are multiples of 5, so id 1 is new and is refused, and it must not stay bound to a row
// that does not exist. The test for a known id comes before the test for room, which is why id 5
// gives 1 and not -1.
TEST_F(Contest, AddUserRefusesWhenTableIsFull)
{
    for (int i = 0; i < MAX_USERS; i++)
        ASSERT_EQ(0, contest_add_user(c, i * 5, "u"));
    EXPECT_EQ(-1, contest_add_user(c, 1, "one too many"));
    EXPECT_EQ(MAX_USERS, c->user_count);
    EXPECT_EQ(nullptr, c->user_by_id[1]);
    // A present id is still reported as such.
    EXPECT_EQ(1, contest_add_user(c, 5, "again"));
}

TEST_F(Contest, LanguageExtensionComesFromShortName)
{
    struct ext_case {
        const char *short_name;
        const char *ext;
    };
    // The name has to match exactly: "CS" gives cs but "cs" gives txt, and a trailing space is
    // enough to miss gcc. Whatever is not in the list, the empty name included, falls back to txt.
    const ext_case cases[] = {
        {"fpc", "pas"},    {"gcc", "c"},        {"g++", "cpp"},     {"dcc", "dpr"},
        {"java", "java"},  {"gfortran", "for"}, {"scheme", "scm"},  {"python", "py"},
        {"python3", "py"}, {"perl", "pl"},      {"prolog", "pro"},  {"CS", "cs"},
        {"ruby", "ruby"},  {"php", "php"},      {"unknown", "txt"}, {"Python3", "txt"},
        {"cs", "txt"},     {"gcc ", "txt"},     {"", "txt"},
    };
    int id = 0;
    for (const auto &e : cases) {
        SCOPED_TRACE(e.short_name);
        init_contest(c);
        ASSERT_EQ(0, contest_add_language(c, ++id, "long", e.short_name, "", ""));
        EXPECT_STREQ(e.ext, c->language_table[0].ext);
    }
}

// Each text has its own limit: 99 characters for the long name, 10 for the short one and 299 for a
// note. The name that begins with gfortran gets txt, so a matching beginning is not enough for an
// extension.
TEST_F(Contest, AddLanguageStoresBoundedTexts)
{
    const std::string long_name(150, 'L');
    const std::string note(400, 'n');
    std::memset(&c->language_table[0], 0x5a, sizeof(language));
    ASSERT_EQ(0, contest_add_language(c, 42, long_name.c_str(), "gfortran-extra-long", note.c_str(),
                                      "two"));
    const language &l = c->language_table[0];
    EXPECT_EQ(42, l.id);
    EXPECT_EQ(std::string(99, 'L'), l.long_name);
    EXPECT_STREQ("gfortran-e", l.short_name);
    EXPECT_STREQ("txt", l.ext);
    EXPECT_EQ(std::string(299, 'n'), l.note1);
    EXPECT_STREQ("two", l.note2);
    EXPECT_EQ(0, l.n_counted);
    for (int s = 0; s < MAX_STATUS; s++)
        EXPECT_EQ(0, l.by_status[s]);
    // language_by_id gives the row, here 0, and not the id 42.
    EXPECT_EQ(0, c->language_by_id[42]);
    EXPECT_EQ(1, c->language_count);
}

TEST_F(Contest, AddLanguageRefusals)
{
    ASSERT_EQ(0, contest_add_language(c, 3, "GNU C", "gcc", "", ""));
    EXPECT_EQ(1, contest_add_language(c, 3, "Other", "fpc", "", ""));
    EXPECT_STREQ("GNU C", c->language_table[0].long_name);
    EXPECT_EQ(-1, contest_add_language(c, -1, "x", "gcc", "", ""));
    EXPECT_EQ(0, contest_add_language(c, 1000000, "x", "gcc", "", ""));
    EXPECT_EQ(1, c->language_by_id[1000000]);
    EXPECT_EQ(2, c->language_count);
    // Two languages are present, so ids from 4 upwards fill the rest without meeting 3 or 1000000.
    // Null notes are accepted on the way.
    for (int id = 4; c->language_count < MAX_LANGUAGES; id++)
        ASSERT_EQ(0, contest_add_language(c, id, "x", "gcc", nullptr, nullptr));
    EXPECT_EQ(-1, contest_add_language(c, 900000, "x", "gcc", "", ""));
    EXPECT_EQ(MAX_LANGUAGES, c->language_count);
    EXPECT_EQ(-1, c->language_by_id[900000]);
}

// Each entry is filled with 0x5a bytes first, so a field that its init function skips shows up as
// a value other than zero.
TEST_F(Contest, EntryResetsClearTheirFields)
{
    problem &p = c->problem_table[0];
    std::memset(&p, 0x5a, sizeof p);
    EXPECT_EQ(0, init_problem(&p));
    EXPECT_EQ(0, p.id);
    EXPECT_STREQ("", p.long_name);
    EXPECT_STREQ("", p.short_name);
    EXPECT_EQ(0, p.n_counted);
    EXPECT_EQ(0, p.n_tried);
    EXPECT_EQ(0, p.n_solved);
    EXPECT_EQ(0, p.by_status[19]);
    EXPECT_EQ(0, p.by_language[19]);
    EXPECT_EQ(0, p.by_language_status[19][19]);
    EXPECT_EQ(0.0, p.cpr_score);
    EXPECT_EQ(0, p.full_score);
    EXPECT_EQ(0, p.join_id);
    // An int made of four untouched 0x5a bytes. init_problem does not clear time_limit, so whoever
    // adds a problem must set it.
    EXPECT_EQ(0x5a5a5a5a, p.time_limit); // configuration fields belong to their reader

    submit &s = c->submit_table[0];
    std::memset(&s, 0x5a, sizeof s);
    EXPECT_EQ(0, init_submit(&s));
    // init_submit leaves run_id at 0, while add_submit_body sets it to -1; only the entries made
    // by the latter can be told from a real run 0.
    EXPECT_EQ(0, s.run_id);
    EXPECT_EQ(0, s.user_id);
    EXPECT_EQ(0, s.status);
    EXPECT_EQ(0, s.time);
    EXPECT_EQ(0, s.score);
    EXPECT_EQ(0.0, s.dscore);
    EXPECT_EQ(-1, s.prev_submit);
    EXPECT_EQ(-1, s.archive_run);
    EXPECT_EQ(0, s.archive_report);
    EXPECT_EQ(0, s.source_at);

    user &u = c->user_table[0];
    std::memset(&u, 0x5a, sizeof u);
    EXPECT_EQ(0, init_user(&u));
    EXPECT_EQ(0, u.id);
    EXPECT_STREQ("", u.name);
}

// print_verdict knows the codes 0 to 9 and answers HZ for everything else, negative codes
// included. The verdicts table goes further: its entries 11 and 12 are AC and WT, yet
// print_verdict gives HZ for those codes, so the two are not interchangeable.
TEST_F(Contest, VerdictTexts)
{
    struct verdict_case {
        int code;
        const char *text;
    };
    const verdict_case cases[] = {
        {0, "OK"},  {1, "RT"},  {2, "TL"},       {3, "ML"},  {4, "PE"},   {5, "WA"},
        {6, "JE"},  {7, "CE"},  {8, "PT"},       {9, "NO"},  {10, "HZ"},  {11, "HZ"},
        {12, "HZ"}, {99, "HZ"}, {INT_MAX, "HZ"}, {-1, "HZ"}, {-13, "HZ"}, {INT_MIN, "HZ"},
    };
    // Inside the loop c is the table row and hides the fixture's contest of the same name.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(c.text, print_verdict(c.code));
    }
    EXPECT_STREQ("AC", verdicts[11]);
    EXPECT_STREQ("WT", verdicts[12]);
}

} // namespace
