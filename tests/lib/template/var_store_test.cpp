// var_store_test.cpp - the template variable store.
#include "template/var_store.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "core/tracked_mem.h"
#include "var_store_reset.h"

namespace
{

// The store is one array for the whole process. Emptying it before each test lets a test rely on
// index 0 for the first variable it creates.
class VarStore : public testing::Test
{
  protected:
    void SetUp() override
    {
        clear_store();
    }
    void TearDown() override
    {
        clear_store();
    }
};

TEST_F(VarStore, SetCreatesTextVariableAndAddThenFindsIt)
{
    EXPECT_EQ(1, qor_var_set("who", "World"));
    EXPECT_EQ(0, qor_var_seek("who"));
    EXPECT_EQ(VAR_TEXT, qor_ml_vars[0].type);
    // Adding a name that exists gives 0 and makes no second entry, while the new name gives 2 and
    // lands at index 1.
    EXPECT_EQ(0, qor_var_add("who"));
    EXPECT_EQ(2, qor_var_add("other"));
    EXPECT_EQ(1, qor_var_seek("other"));
    EXPECT_EQ(-1, qor_var_seek("Who")); // names are case-sensitive
    EXPECT_EQ(2, n_qor_vars);
    // The array and the names must be tracked blocks, because clear_store() releases them with
    // qor_free().
    EXPECT_EQ(1, qor_is_allocated(qor_ml_vars));
    EXPECT_EQ(1, qor_is_allocated(qor_ml_vars[0].name));
}

TEST_F(VarStore, GetHandsOutStoredTextOrNothing)
{
    // A value left from before, so the null below shows that a failed lookup clears the pointer.
    // The result tells an unknown name, 0, from a variable without text, 1, as both yield null.
    const char *text = "stale";
    EXPECT_EQ(0, qor_var_get("unknown", &text));
    EXPECT_EQ(nullptr, text);

    qor_var_add("empty");
    text = "stale";
    EXPECT_EQ(1, qor_var_get("empty", &text));
    EXPECT_EQ(nullptr, text); // never set

    qor_var_set("x", "one");
    qor_var_set("x", "two");
    EXPECT_EQ(1, qor_var_get("x", &text));
    EXPECT_STREQ("two", text);
    // The text handed out is the store's own and not a copy, so the caller must not release it.
    EXPECT_EQ(qor_ml_vars[qor_var_seek("x")].text, text);
    EXPECT_EQ(1, qor_var_get("x", nullptr));
}

// Earlier entries have to survive while the store grows to 100. Each text depends on its index, as
// "v14" holds "98", so a mix-up would show.
TEST_F(VarStore, ManyVariablesKeepTheirValues)
{
    for (int i = 0; i < 100; i++)
        qor_var_set(("v" + std::to_string(i)).c_str(), std::to_string(i * 7).c_str());
    ASSERT_EQ(100, n_qor_vars);
    for (int i = 0; i < 100; i++) {
        const char *text = nullptr;
        ASSERT_EQ(1, qor_var_get(("v" + std::to_string(i)).c_str(), &text));
        EXPECT_EQ(std::to_string(i * 7), text);
    }
}

TEST_F(VarStore, NullArgumentsAreRefused)
{
    EXPECT_EQ(-1, qor_var_seek(nullptr));
    EXPECT_EQ(-1, qor_var_add(nullptr));
    EXPECT_EQ(0, qor_var_set(nullptr, "x"));
    // A null value still creates the variable, which is why the count below is 1; the other calls
    // add nothing.
    EXPECT_EQ(1, qor_var_set("x", nullptr));
    EXPECT_EQ(0, qor_var_compare("x", nullptr));
    EXPECT_EQ(1, n_qor_vars);
}

// Asking to type or compare an unknown name does not create it. The comparison reports -2, apart
// from the 0 of the typing calls.
TEST_F(VarStore, TypingUnknownNameGivesZero)
{
    EXPECT_EQ(0, qor_var_setint("nope"));
    EXPECT_EQ(0, qor_var_setreal("nope"));
    EXPECT_EQ(0, qor_var_setdate("nope"));
    EXPECT_EQ(-2, qor_var_compare("nope", "1"));
    EXPECT_EQ(0, n_qor_vars);
}

struct compare_case {
    const char *value;
    int type;
    const char *other;
    int expected; // compared by sign for text and date
};

// Int rows give the clamped difference: "  -3 apples" against "4" is -3 - 4 = -7, and 2147483647 +
// 2147483648 is held at INT_MAX. Real rows give -1, 0 or 1 with some tolerance: 3.14159 and
// 3.1413, 0.00029 apart, are equal, while 3.14159 and 3.14, 0.00159 apart, are not.
const compare_case compare_cases[] = {
    {"12", VAR_INT, "10", 2},
    {"12", VAR_INT, "12", 0},
    {"12", VAR_INT, "no number", 12},
    {"  -3 apples", VAR_INT, "4", -7},
    {"abc", VAR_INT, "0", 0},               // a text without a number types as 0
    {"99999999999", VAR_INT, "0", INT_MAX}, // clamped to the int range
    {"2147483647", VAR_INT, "-2147483648", INT_MAX},
    {"3.14159", VAR_REAL, "3.1413", 0},
    {"3.14159", VAR_REAL, "3.14", 1},
    {"3.14", VAR_REAL, "3.14159", -1},
    {"x", VAR_REAL, "", 0},
    {"2012/03/01", VAR_DATE, "2012/03/02", -1},
    {"2012/03/02", VAR_DATE, "2012/03/02", 0},
    {"b", VAR_TEXT, "a", 1},
    {"", VAR_TEXT, "", 0},
};

TEST_F(VarStore, CompareFollowsTheType)
{
    for (const compare_case &c : compare_cases) {
        SCOPED_TRACE(std::string(c.value) + " vs " + c.other);
        clear_store();
        ASSERT_EQ(1, qor_var_set("v", c.value));
        // Stays 1 for text rows, which need no typing call because qor_var_set() makes a text
        // variable.
        int typed = 1;
        if (c.type == VAR_INT)
            typed = qor_var_setint("v");
        else if (c.type == VAR_REAL)
            typed = qor_var_setreal("v");
        else if (c.type == VAR_DATE)
            typed = qor_var_setdate("v");
        EXPECT_EQ(1, typed);
        EXPECT_EQ(c.type, qor_ml_vars[0].type);
        const int r = qor_var_compare("v", c.other);
        if (c.type == VAR_INT || c.type == VAR_REAL) {
            EXPECT_EQ(c.expected, r);
        } else {
            // For text and dates just the sign is fixed, so the result is reduced to -1, 0 or 1
            // first.
            EXPECT_EQ(c.expected, (r > 0) - (r < 0));
        }
    }
}

// The number is taken when the variable is typed. After the text becomes "7" the comparison still
// uses 5 and gives 0; typing it again gives 7 - 5 = 2.
TEST_F(VarStore, TypedVariableKeepsItsNumberUntilTypedAgain)
{
    qor_var_set("n", "5");
    qor_var_setint("n");
    qor_var_set("n", "7");
    EXPECT_EQ(0, qor_var_compare("n", "5"));
    qor_var_setint("n");
    EXPECT_EQ(2, qor_var_compare("n", "5"));
}

TEST_F(VarStore, UnsetTextComparesAsEmpty)
{
    qor_var_add("blank");
    EXPECT_EQ(0, qor_var_compare("blank", ""));
    EXPECT_LT(qor_var_compare("blank", "a"), 0);
    // Comes after the text comparisons because it changes the type. A missing text is typed as 0,
    // like one without a number.
    EXPECT_EQ(1, qor_var_setint("blank"));
    EXPECT_EQ(0, qor_ml_vars[0].ival);
}

} // namespace
