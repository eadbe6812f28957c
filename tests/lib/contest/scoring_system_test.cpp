// scoring_system_test.cpp - the table of scoring systems.
#include "contest/scoring_system.h"

#include "contest/scoring.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

TEST(ScoringSystem, EachRowFoundByItsNameInAnyCaseAndByItsType)
{
    std::set<std::string> names;
    std::set<int> types;
    for (int i = 0; i < n_scoring_systems; i++) {
        const scoring_system &s = scoring_systems[i];
        SCOPED_TRACE(s.name);
        // All comparisons with &s are on addresses, so a lookup has to hand back the row of the
        // table itself and not an equal copy.
        EXPECT_TRUE(names.insert(s.name).second) << "one row per name";
        EXPECT_TRUE(types.insert(s.type).second) << "one row per type";
        EXPECT_EQ(&s, scoring_system_named(s.name));
        std::string upper = s.name;
        // The arithmetic holds for the letters a to z alone, which the names listed after the loop
        // satisfy; a digit or a capital in a name would become some other character here.
        for (char &ch : upper)
            ch = static_cast<char>(ch - 'a' + 'A');
        EXPECT_EQ(&s, scoring_system_named(upper.c_str()));
        EXPECT_EQ(&s, scoring_system_of(s.type));
        EXPECT_NE(nullptr, s.cmp_users);
    }
    EXPECT_EQ((std::set<std::string>{"acm", "score", "cpr", "tsc", "icpc"}), names);
    EXPECT_EQ(CONTEST_ICPC, scoring_system_named("IcPc")->type);
    // The whole name has to match: "acm " has a space too many, and "ic" is merely a prefix of
    // icpc.
    for (const char *unknown : {"", "kirov", "acm ", "ic"})
        EXPECT_EQ(nullptr, scoring_system_named(unknown)) << unknown;
    EXPECT_EQ(nullptr, scoring_system_named(nullptr));
    EXPECT_EQ(nullptr, scoring_system_of(3));
    EXPECT_EQ(nullptr, scoring_system_of(-1));
}

} // namespace
