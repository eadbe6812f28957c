// web_escape_test.cpp - the escaping of lib/web's pages, appended and printed.
#include "web/web_private.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_files.h"

namespace
{

struct escape_case {
    const char *text;
    const char *escaped;
    const char *expected;
};

const escape_case escape_cases[] = {
    {"", "<>\"&", ""},
    {"plain text", "<>\"&", "plain text"},
    {"<b>\"A&B\"</b>", "<>\"&", "&lt;b&gt;&quot;A&amp;B&quot;&lt;/b&gt;"},
    // only the listed characters are written as references
    {"a<b & c>\"d\"", "<>\"", "a&lt;b & c&gt;&quot;d&quot;"},
    {"x<y>&z\"", "&<>", "x&lt;y&gt;&amp;z\""},
    // a listed character without a reference stands as it is
    {"it's <x>", "'<", "it's &lt;x>"},
    {"&&<<", "&<", "&amp;&amp;&lt;&lt;"},
};

TEST(WebEscape, AppendsAndPrintsTheListedCharactersAsReferences)
{
    for (const auto &t : escape_cases) {
        SCOPED_TRACE(t.text);
        std::string out = "kept:";
        append_escaped(out, t.text, t.escaped);
        EXPECT_EQ(std::string("kept:") + t.expected, out);
        EXPECT_EQ(t.expected, qor_test::stdout_of([&] { print_escaped(t.text, t.escaped); }));
    }
}

TEST(WebEscape, NullTextGivesNothing)
{
    std::string out = "kept";
    append_escaped(out, nullptr, "<>");
    EXPECT_EQ("kept", out);
    EXPECT_EQ("", qor_test::stdout_of([] { print_escaped(nullptr, "<>"); }));
}

} // namespace
