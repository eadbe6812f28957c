// contest_type_test.cpp - choosing the scoring system of a contest.
#include "web/contest_type.h"

#include "contest/contest.h"
#include "contest/scoring.h"
#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "web/acm_table.h"
#include "web/cpr_table.h"
#include "web/tsc_table.h"

#include <gtest/gtest.h>

namespace
{

class ContestType : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        c = new_contest();
        ASSERT_NE(nullptr, c);
    }
    void TearDown() override
    {
        qor_free(c);
    }

    // init_problem has to run before the fields are set, because it would overwrite them with its
    // defaults. The problem goes behind those already in the table.
    void add_problem(const char *short_name, int full_score)
    {
        problem &p = c->problem_table[c->problem_count++];
        init_problem(&p);
        copy_field(p.short_name, short_name);
        p.full_score = full_score;
    }

    contest *c = nullptr;
};

// One expected row: a type, the functions it should leave in the contest and the exact flags. The
// decltype members follow the declarations in contest, so a changed signature there needs no edit
// here.
struct slots_case {
    int type;
    decltype(contest::cmp_users) cmp_users;
    decltype(contest::set_score) set_score;
    decltype(contest::problem_score) problem_score;
    decltype(contest::print_header) print_header;
    decltype(contest::print_user) print_user;
    decltype(contest::close_printout) close_printout;
    int flags;
};

TEST_F(ContestType, EachTypeInstallsItsRowAndAssignsFlags)
{
    const slots_case cases[] = {
        {0, cmp_users_acm, set_score_acm, an_empty_function1, acm_print_header, acm_print_user,
         acm_close_printout, 7},
        {1, cmp_users_acm, an_empty_function2, an_empty_function1, acm_print_header, acm_print_user,
         acm_close_printout, 6},
        {6, cmp_users_icpc, set_score_icpc, an_empty_function1, acm_print_header, acm_print_user,
         acm_close_printout, flag_int_scores},
        {2, cmp_users_dscore, set_score_cpr, cpr_problem_score, cpr_print_header, cpr_print_user,
         cpr_close_printout, 8},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.type);
        init_contest(c);
        // Cleared by hand so that a function left by the previous row cannot pass for one
        // installed by this row.
        c->print_header = nullptr;
        c->print_user = nullptr;
        c->close_printout = nullptr;
        // Starts with bits set and is compared for equality below, which shows that the type
        // assigns the flags and does not add to them.
        c->flags = flag_virtual | flag_no_failed_test_view | flag_after_solved;
        EXPECT_EQ(0, set_contest_type(c, t.type));
        EXPECT_EQ(t.type, c->contest_type);
        EXPECT_EQ(t.cmp_users, c->cmp_users);
        EXPECT_EQ(t.set_score, c->set_score);
        EXPECT_EQ(t.problem_score, c->problem_score);
        EXPECT_EQ(t.print_header, c->print_header);
        EXPECT_EQ(t.print_user, c->print_user);
        EXPECT_EQ(t.close_printout, c->close_printout);
        EXPECT_EQ(t.flags, c->flags);
    }
}

// An unknown type is no error: the result is 0 and only contest_type changes. The comparison
// function stays null, so such a contest has nothing to sort its users by.
TEST_F(ContestType, UnknownTypeIsStoredAndChangesNothingElse)
{
    c->flags = flag_virtual;
    EXPECT_EQ(0, set_contest_type(c, 3));
    EXPECT_EQ(3, c->contest_type);
    EXPECT_EQ(nullptr, c->cmp_users);
    EXPECT_EQ(an_empty_function2, c->set_score);
    EXPECT_EQ(an_empty_function1, c->problem_score);
    EXPECT_EQ(nullptr, c->print_header);
    EXPECT_EQ(flag_virtual, c->flags);
}

TEST_F(ContestType, LaterTypeOverwritesOnlyItsOwnRow)
{
    ASSERT_EQ(0, set_contest_type(c, 2));
    ASSERT_EQ(0, set_contest_type(c, 0));
    EXPECT_EQ(0, c->contest_type);
    EXPECT_EQ(cmp_users_acm, c->cmp_users);
    EXPECT_EQ(set_score_acm, c->set_score);
    // Type 0 installs no problem_score, so the one from type 2 stays. In the table test the same
    // slot holds an_empty_function1 because init_contest runs before each row; switching types
    // without it mixes the two rows.
    EXPECT_EQ(cpr_problem_score, c->problem_score);
    EXPECT_EQ(acm_print_header, c->print_header);
    EXPECT_EQ(acm_print_user, c->print_user);
    EXPECT_EQ(acm_close_printout, c->close_printout);
    EXPECT_EQ(7, c->flags);
}

// ignore_ce adds flag_ignore_ce to the flags that the ICPC type assigns, and flag_virtual from
// before is still dropped.
TEST_F(ContestType, IcpcIgnoresCompileErrorsWhenServeCfgSaysSo)
{
    c->ignore_ce = 1;
    c->flags = flag_virtual;
    EXPECT_EQ(0, set_contest_type(c, CONTEST_ICPC));
    EXPECT_EQ(flag_int_scores | flag_ignore_ce, c->flags);
    c->ignore_ce = 1;
    EXPECT_EQ(0, set_contest_type(c, CONTEST_ACM)); // only the ICPC rules read it
    EXPECT_EQ(7, c->flags);
}

// A full score of 0 means it is not configured, and the number behind the dot of the short name is
// used: "A.100" gives 100. A configured score such as 50 stays, so "C" needs no number.
TEST_F(ContestType, TscReadsFullScoresFromShortNames)
{
    add_problem("A.100", 0);
    add_problem("B.200", 0);
    add_problem("C", 50); // configured full score: its short name is not read
    EXPECT_EQ(0, set_contest_type(c, 5));
    EXPECT_EQ(100, c->problem_table[0].full_score);
    EXPECT_EQ(200, c->problem_table[1].full_score);
    EXPECT_EQ(50, c->problem_table[2].full_score);
    EXPECT_EQ(cmp_users_acm, c->cmp_users);
    EXPECT_EQ(an_empty_function2, c->set_score);
    EXPECT_EQ(tsc_print_header, c->print_header);
    EXPECT_EQ(tsc_print_user, c->print_user);
    EXPECT_EQ(tsc_close_printout, c->close_printout);
    EXPECT_EQ(518, c->flags);
}

// Neither the problem nor its short name gives a full score, hence -1. The type, functions and
// flags are already installed by then, so a caller must not take the failure to mean that the
// contest is unchanged.
TEST_F(ContestType, TscWithoutFullScoreFailsWithEverythingSet)
{
    add_problem("A", 0);
    c->flags = flag_virtual;
    EXPECT_EQ(-1, set_contest_type(c, 5));
    EXPECT_EQ(5, c->contest_type);
    EXPECT_EQ(cmp_users_acm, c->cmp_users);
    EXPECT_EQ(tsc_print_header, c->print_header);
    EXPECT_EQ(tsc_print_user, c->print_user);
    EXPECT_EQ(tsc_close_printout, c->close_printout);
    EXPECT_EQ(518, c->flags);
}

} // namespace
