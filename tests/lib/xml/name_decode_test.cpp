// name_decode_test.cpp - undoing ejudge's HTML armouring and serve.cfg's C escapes.
#include "xml/name_decode.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct decode_case {
    const char *stored;
    const char *text;
};

TEST(NameDecode, HtmlArmouring)
{
    // Besides the named references only &#36; is decoded here; &copy;, &#37; and a bare ampersand
    // stay as they are. The result is the decoded length without the terminator.
    const decode_case cases[] = {
        {"Queue &amp; Stack", "Queue & Stack"},
        {"Guess the &quot;Secret&quot; Number", "Guess the \"Secret\" Number"},
        {"&lt;b&gt; &#36;5 &apos;x&apos;", "<b> $5 'x'"},
        {"&amp;amp;", "&amp;"}, // decoded once
        {"AT&T &copy; &#37; &", "AT&T &copy; &#37; &"},
        {"", ""},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.stored);
        char out[64];
        EXPECT_EQ(std::string(t.text).size(), unarmour_html(out, sizeof out, t.stored));
        EXPECT_STREQ(t.text, out);
    }
}

TEST(NameDecode, CEscapes)
{
    // An octal escape takes at most three digits, so \1010 is "A" followed by "0". Escapes for a
    // zero byte stay as written, since that byte would end the text.
    const decode_case cases[] = {
        {"Guess the \\\"Secret\\\" Number", "Guess the \"Secret\" Number"},
        {"back\\\\slash \\'q\\' \\?", "back\\slash 'q' ?"},
        {"tab\\tnl\\n", "tab\tnl\n"},
        {"\\101\\x42\\x4a\\1010", "ABJA0"},
        {"zero \\0 and \\x00 stay", "zero \\0 and \\x00 stay"},
        {"unknown \\q and \\xg and end\\", "unknown \\q and \\xg and end\\"},
        {"Queue & Stack", "Queue & Stack"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.stored);
        char out[64];
        EXPECT_EQ(std::string(t.text).size(), unescape_c(out, sizeof out, t.stored));
        EXPECT_STREQ(t.text, out);
    }
}

TEST(NameDecode, ShortBuffersAndNullTexts)
{
    char out[5] = "xxxx";
    // The result is the full decoded length, 9 for "Queue & S", although only 4 characters and the
    // terminator fit. A result not below the buffer size therefore means the text was cut.
    EXPECT_EQ(9u, unarmour_html(out, sizeof out, "Queue &amp; S"));
    EXPECT_STREQ("Queu", out);
    EXPECT_EQ(6u, unescape_c(out, sizeof out, "a\\\"b\\\"cd"));
    EXPECT_STREQ("a\"b\"", out);
    EXPECT_EQ(0u, unarmour_html(out, sizeof out, nullptr));
    EXPECT_STREQ("", out);
    EXPECT_EQ(0u, unescape_c(out, sizeof out, nullptr));
    EXPECT_STREQ("", out);
    // Size 0 still returns the length but leaves no room even for a terminator.
    EXPECT_EQ(3u, unescape_c(out, 0, "abc")); // nothing stored
}

} // namespace
