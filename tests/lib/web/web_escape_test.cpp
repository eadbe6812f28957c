// web_escape_test.cpp - the escaping of lib/web's pages, appended and printed.
#include "web/web_private.h"

#include "web/page_printf_private.h"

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

// What append_escaped appends to a Text (a std::string or a page_text) that holds
// "kept:" already, with that start.
template <typename Text> std::string escaped_after_kept(const char *text, const char *escaped)
{
    Text out;
    out.append("kept:", 5);
    append_escaped(out, text, escaped);
    return std::string(out.data(), out.size());
}

TEST(WebEscape, AppendsAndPrintsTheListedCharactersAsReferences)
{
    for (const auto &t : escape_cases) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(std::string("kept:") + t.expected,
                  escaped_after_kept<std::string>(t.text, t.escaped));
        EXPECT_EQ(std::string("kept:") + t.expected,
                  escaped_after_kept<page_text>(t.text, t.escaped));
        EXPECT_EQ(t.expected, qor_test::stdout_of([&] { print_escaped(t.text, t.escaped); }));
    }
}

TEST(WebEscape, NullTextGivesNothing)
{
    EXPECT_EQ("kept:", escaped_after_kept<std::string>(nullptr, "<>"));
    EXPECT_EQ("kept:", escaped_after_kept<page_text>(nullptr, "<>"));
    EXPECT_EQ("", qor_test::stdout_of([] { print_escaped(nullptr, "<>"); }));
}

} // namespace
