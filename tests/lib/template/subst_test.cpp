// subst_test.cpp - expansion of variable references.
#include "template/subst.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text_buf.h"
#include "core/tracked_mem.h"
#include "template/var_store.h"
#include "var_store_reset.h"

namespace
{

// A text buffer that releases itself.
struct buffer {
    // Starts as null because qor_text_join() is handed its address and makes a tracked block for
    // it, the kind of text qor_process_subst() accepts.
    char *text = nullptr;
    explicit buffer(const char *s)
    {
        qor_text_join(&text, s);
    }
    // Expansion works through the pointer's address and may replace the block, so the current
    // pointer is the one released.
    ~buffer()
    {
        if (text)
            qor_free(text);
    }
    // A copy would hold the same pointer and release the text twice.
    buffer(const buffer &) = delete;
    buffer &operator=(const buffer &) = delete;
};

struct var {
    const char *name;
    const char *value; // null: created without text
};

// The variable store and use_defaults are shared by the whole process, so both are reset before
// each test. The store is emptied afterwards as well, which leaves no variables for other suites.
class Subst : public testing::Test
{
  protected:
    void SetUp() override
    {
        clear_store();
        use_defaults = 0;
    }
    void TearDown() override
    {
        clear_store();
    }

    // Tells a variable without text from one that does not exist: "[@who]" becomes "[]" for the
    // first, while an unset "@who" stays as written.
    static void set_vars(const std::vector<var> &vars)
    {
        for (const var &v : vars) {
            if (v.value)
                qor_var_set(v.name, v.value);
            else
                qor_var_add(v.name);
        }
    }
};

const char endless_message[] = "Endless variable opening loop detected";

// One expansion: the variables in the store, the text before and after, and whether the endless
// loop message must appear on stderr.
struct subst_case {
    const char *what;
    std::vector<var> vars;
    const char *text;
    const char *expected;
    bool endless;
};

// A letter V, E or D right after the at sign is taken as a kind, so "@Value" asks for "alue",
// while "@<Value>" asks for the whole name. Inner references go first: "@<row@idx>" turns into
// "@<row1>" and then into "yes".
const subst_case subst_cases[] = {
    {"plain", {{"who", "World"}}, "Hello @who!", "Hello World!", false},
    {"unset plain stays", {}, "Hello @who!", "Hello @who!", false},
    {"variable without text", {{"who", nullptr}}, "[@who]", "[]", false},
    {"unset V removed", {}, "a@Vwho-b", "a-b", false},
    {"set V", {{"who", "W"}}, "@Vwho", "W", false},
    {"unset E", {}, "@Ewho.", "who=.", false},
    {"E", {{"x", "5"}}, "@Ex", "x=5", false},
    {"bracketed E", {{"x", "5"}}, "@E<x>", "x=5", false},
    {"D set", {{"x", "5"}}, "@Dx<none>!", "5!", false},
    {"D unset bracketed default", {}, "@Dx<none>!", "none!", false},
    {"D unset colon default", {}, "@Dx:none:!", "none!", false},
    {"D nested default", {}, "@D<x><a<b>c>", "a<b>c", false},
    {"D without default", {}, "@Dx!", "!", false},
    {"D default never closed", {}, "@Dx<open", "<open", false},
    {"D default holds a reference", {{"y", "Y"}}, "@Dx<@y>", "Y", false},
    {"kind letter read first", {{"alue", "A"}, {"Value", "B"}}, "@Value", "A", false},
    {"bracketed name", {{"alue", "A"}, {"Value", "B"}}, "@<Value>", "B", false},
    {"name built from a reference", {{"idx", "1"}, {"row1", "yes"}}, "@<row@idx>", "yes", false},
    {"value holds a reference", {{"a", "<@b>"}, {"b", "B"}}, "@a", "<B>", false},
    {"escaped at, set", {{"who", "W"}}, "@@who", "W", false},
    {"escaped at, unset", {}, "@@who", "@who", false},
    {"lone at", {}, "a @ b @", "a @ b @", false},
    {"unbalanced bracket", {{"x", "X"}}, "@<x", "@<x", false},
    {"reference at the end", {{"who", "World"}}, "Hello @who", "Hello World", false},
    {"several in a row", {{"a", "1"}, {"b", "2"}}, "@a@b@a", "121", false},
    {"empty values in a row", {}, "@Vu@Vv@Vw!", "!", false},
    {"empty text", {}, "", "", false},
    {"endless", {{"x", "@x"}}, "@x", "@x", true},
};

TEST_F(Subst, ExpandsReferencesAsATable)
{
    for (const subst_case &c : subst_cases) {
        SCOPED_TRACE(c.what);
        // SetUp() runs once for the whole table, so each row has to clear what the row before it
        // stored.
        clear_store();
        use_defaults = 0;
        set_vars(c.vars);
        buffer b(c.text);
        // A capture has to be ended by GetCapturedStderr() before the next one may begin, so each
        // row opens and closes its own.
        testing::internal::CaptureStderr();
        EXPECT_EQ(1, qor_process_subst(&b.text));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(c.expected, b.text);
        EXPECT_EQ(c.endless ? endless_message : "", err);
        // A finished expansion leaves the flag at 0. Nothing is required of it after an endless
        // one.
        if (!c.endless) {
            EXPECT_EQ(0, use_defaults);
        }
        // Whatever block the text ends up in must be tracked, as buffer hands it to qor_free().
        EXPECT_EQ(1, qor_is_allocated(b.text));
    }
}

TEST_F(Subst, EndlessLoopLeavesTextAsLastPassDid)
{
    // Each pass turns "@x" into "a@x", adding one letter, so the 300 letters expected below count
    // the passes made before the expansion gives up. The result is still 1.
    set_vars({{"x", "a@x"}});
    buffer b("@x");
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, qor_process_subst(&b.text));
    EXPECT_EQ(endless_message, testing::internal::GetCapturedStderr());
    EXPECT_EQ(std::string(300, 'a') + "@x", b.text);
}

// A value holding its own reference twice doubles the text with every pass; the
// expansion stops, as an endless one, with the text of the last pass that kept it
// within MAX_SUBST_TEXT characters, long before the pass limit.
TEST_F(Subst, DoublingExpansionStopsAtTheTextCap)
{
    const size_t pad = 1000;
    set_vars({{"x", ("@x" + std::string(pad, '.') + "@x").c_str()}});
    // After n passes the text holds 2^n references and 2^n - 1 pads.
    const auto length_after = [&](int n) { return (2 + pad) * (size_t{1} << n) - pad; };
    // Finds the last pass whose text still fits, so the expected length follows MAX_SUBST_TEXT
    // when that changes.
    int passes = 0;
    while (length_after(passes + 1) <= MAX_SUBST_TEXT)
        passes++;
    buffer b("@x");
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, qor_process_subst(&b.text));
    EXPECT_EQ(endless_message, testing::internal::GetCapturedStderr());
    EXPECT_EQ(length_after(passes), std::strlen(b.text));
    EXPECT_EQ(0, std::strncmp(b.text, "@x....", 6));
}

// The cap limits growth only: a longer text handed in is expanded as usual as long
// as no pass lengthens it.
TEST_F(Subst, TextLongerThanTheCapMayNotGrow)
{
    set_vars({{"w", "W"}, {"who", "World"}});
    const std::string tail(MAX_SUBST_TEXT, '.');
    // Starts four characters above the cap and ends two above it. As it got shorter, no message
    // may appear.
    buffer shrinks(("@@@w" + tail).c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, qor_process_subst(&shrinks.text));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    // Compared as a condition, so a failure does not print two texts of this size.
    EXPECT_TRUE(std::string(shrinks.text) == "@W" + tail);

    // "@who" has four characters and "World" five, so this one pass would lengthen the text. It is
    // dropped and the text stays as it was handed in.
    buffer grows(("@who" + tail).c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, qor_process_subst(&grows.text));
    EXPECT_EQ(endless_message, testing::internal::GetCapturedStderr());
    EXPECT_TRUE(std::string(grows.text) == "@who" + tail);
}

// The flag may already be 1 on entry. The unset reference is still removed, and the flag is back
// at 0 afterwards.
TEST_F(Subst, CallerCanStartWithADefaultsPass)
{
    use_defaults = 1;
    buffer b("@Vgone");
    EXPECT_EQ(1, qor_process_subst(&b.text));
    EXPECT_STREQ("", b.text);
    EXPECT_EQ(0, use_defaults);
}

// An array on the stack is not a tracked block, so the call returns 0 and leaves it unchanged. A
// null text and a null pointer get the same answer.
TEST_F(Subst, RefusesTextThatIsNotATrackedBuffer)
{
    set_vars({{"who", "World"}});
    char local[] = "@who";
    char *text = local;
    EXPECT_EQ(0, qor_process_subst(&text));
    EXPECT_STREQ("@who", local);
    char *none = nullptr;
    EXPECT_EQ(0, qor_process_subst(&none));
    EXPECT_EQ(0, qor_process_subst(nullptr));
}

struct read_case {
    const char *text;
    uint32_t pos;
    const char *expected; // null: none
};

// The position is that of the name itself, just past the at sign. Brackets have to balance, so
// "<a<b>c>x" gives "a<b>c" and "<abc" gives null. Empty brackets give an empty name, which is not
// null. A position at or past the end gives null.
const read_case variable_cases[] = {
    {"abc def", 0, "abc"}, {"x@ab_9!", 2, "ab_9"}, {"<a<b>c>x", 0, "a<b>c"},
    {"<>", 0, ""},         {"<abc", 0, nullptr},   {"!x", 0, nullptr},
    {"abc", 3, nullptr},   {"abc", 9, nullptr},    {"\xc3\xa9t\xc3\xa9", 0, nullptr},
};

// A default must open with a bracket or a colon at the given position and be closed by its
// counterpart. "::" is an empty default, while ":d" is none.
const read_case default_cases[] = {
    {"x<d>y", 1, "d"},  {"<a<b>>", 0, "a<b>"}, {":d:y", 0, "d"},  {"::", 0, ""},
    {":d", 0, nullptr}, {"<d", 0, nullptr},    {"d", 0, nullptr}, {"<d>", 7, nullptr},
};

// Runs one table through either reader, as both have the same signature. A returned text is a
// tracked block that the caller has to release.
void check_reads(const read_case *cases, size_t n, char *(*read)(const char *, uint32_t))
{
    for (size_t i = 0; i < n; i++) {
        const read_case &c = cases[i];
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.pos));
        char *const got = read(c.text, c.pos);
        if (!c.expected) {
            EXPECT_EQ(nullptr, got);
            continue;
        }
        ASSERT_NE(nullptr, got);
        EXPECT_STREQ(c.expected, got);
        EXPECT_EQ(1, qor_is_allocated(got));
        qor_free(got);
    }
}

TEST_F(Subst, GetVariableReadsPlainAndBracketedNames)
{
    check_reads(variable_cases, sizeof variable_cases / sizeof variable_cases[0], qor_get_variable);
    EXPECT_EQ(nullptr, qor_get_variable(nullptr, 0));
}

TEST_F(Subst, GetDefaultReadsBracketedAndColonDefaults)
{
    check_reads(default_cases, sizeof default_cases / sizeof default_cases[0], qor_get_default);
    EXPECT_EQ(nullptr, qor_get_default(nullptr, 0));
}

TEST_F(Subst, ProcessOneCommandRecognisesCommandLines)
{
    // Plain arrays are enough here: unlike qor_process_subst(), this call also accepts text that
    // is not tracked.
    char at[] = "@set x";
    char plain[] = "text @x";
    char *a = at;
    char *p = plain;
    char *none = nullptr;
    EXPECT_EQ(1, qor_process_one_command(&a));
    EXPECT_EQ(0, qor_process_one_command(&p));
    EXPECT_EQ(0, qor_process_one_command(&none));
    EXPECT_EQ(0, qor_process_one_command(nullptr));
    EXPECT_STREQ("@set x", at);
}

struct command_case {
    const char *text;
    const char *expected;
};

// Lines that start with a command are left as they stand, while other text is expanded. The last
// row is expanded first and then looks like a command.
const command_case command_cases[] = {
    {"Hello @who", "Hello World"},
    {"@setdefault who", "@setdefault who"},
    {"@setdefault", "@setdefault"},
    {"@set  who  Earth", "@set  who  Earth"},
    {"@unknown", "@unknown"},
    {"@<cmd>", "@setdefault who"}, // expands to a command line, which stays
};

TEST_F(Subst, ParseOldCommandExpandsAndLeavesCommandsAlone)
{
    for (const command_case &c : command_cases) {
        SCOPED_TRACE(c.text);
        clear_store();
        use_defaults = 0;
        set_vars({{"who", "World"}, {"cmd", "@setdefault who"}});
        buffer b(c.text);
        EXPECT_EQ(1, qor_parse_old_command(&b.text));
        EXPECT_STREQ(c.expected, b.text);
        // Shows that no command was carried out: after "@set  who  Earth" the variable must still
        // read "World".
        const char *value = nullptr;
        qor_var_get("who", &value);
        EXPECT_STREQ("World", value);
    }
    char *none = nullptr;
    // Having no text counts as success here, whereas qor_process_subst() returns 0 for it.
    EXPECT_EQ(1, qor_parse_old_command(&none));
    EXPECT_EQ(1, qor_parse_old_command(nullptr));
}

} // namespace
