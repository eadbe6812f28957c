// xml_scan_test.cpp - one-element-per-line XML scanner.
#include "xml/text_norm.h"
#include "xml/xml_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// Pins down the scanner's behaviour with literal expected results, where each parse_xml_tag() call
// refills the global cur_xml_line and the readers answer from it. Most tests walk a table of
// lines, scan each one and check the record or what check_xml_tag(), get_attr_value() and
// get_tag_value() return. Some state is meant to survive a scan, notably the element name, so
// several tests scan a first line just to leave something behind. SetUp() clears the record and
// qor_err so that nothing leaks from one test to the next.
class XmlScan : public testing::Test
{
  protected:
    void SetUp() override
    {
        cur_xml_line = xml_line{};
        qor_err = 0;
    }
};

std::string normalised(const char *in)
{
    // norm_xml() works in place and leaves the string's size as it was. Returning c_str() cuts the
    // result at the new terminator, without which the comparison would see leftover bytes.
    std::string buf = in;
    EXPECT_EQ(0, norm_xml(&buf[0]));
    return buf.c_str();
}

TEST_F(XmlScan, NormXmlCollapsesSpacesOutsideQuotes)
{
    struct norm_case {
        const char *in;
        const char *out;
    };
    // Outside quotes a run of spaces, tabs and carriage returns becomes one space, or none next to
    // "=", before ">" and after "<". Inside quotes nothing is collapsed, but a tab and a carriage
    // return each turn into a space, so "x\t\ry" gets two. Trailing control bytes are trimmed like
    // blanks, whereas 0xe9 is ordinary text.
    const norm_case cases[] = {
        {"  <  user   id = \"1\"  / >  \r\n", "<user id=\"1\" />"},
        {"<a b=\"x   y\">", "<a b=\"x   y\">"},
        {"<a b=\"x\t\ry\">", "<a b=\"x  y\">"},
        {"\t<a>\t\ttext  here ", "<a> text here"},
        {"<a> <b>", "<a> <b>"},
        {"text  <b>", "text <b>"},
        {"<a>\xe9  ", "<a>\xe9"},
        {"\xe9 <a>", "\xe9 <a>"},
        {"<a>x\x01\x1f\n", "<a>x"},
        {"   \r\n", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.out, normalised(c.in));
    }
}

TEST_F(XmlScan, LineKindAndValueText)
{
    struct kind_case {
        const char *line;
        const char *name;
        int kind;
        const char *value;
        int n_attrs;
    };
    // The byte right after ">" decides the kind. In "<a></a>" it is "<", so the kind is
    // XML_OPEN_TEXT although the text is empty; in "<a> text</a>" it is a space, so the kind stays
    // XML_OPEN and the text is not recorded. Byte 1 counts as a blank here too. Closing and
    // self-closing tags ignore what follows them.
    const kind_case cases[] = {
        {"<users>\n", "users", XML_OPEN, "", 0},
        {"</users>\n", "users", XML_CLOSE, "", 0},
        {"  </users >\n", "users", XML_CLOSE, "", 0},
        {"<runlog contest_id=\"12\">\n", "runlog", XML_OPEN, "", 1},
        {"<user id=\"1\"/>\n", "user", XML_SELF_CLOSE, "", 1},
        {"<user id=\"1\" />\n", "user", XML_SELF_CLOSE, "", 1},
        {"<br/>", "br", XML_SELF_CLOSE, "", 0},
        {"<contestType>tcm</contestType>\n", "contestType", XML_OPEN_TEXT, "tcm", 0},
        {"<contestName>Final   round</contestName>\r\n", "contestName", XML_OPEN_TEXT,
         "Final round", 0},
        {"<name>\xe6\xc9\xce\xc1\xcc</name>\n", "name", XML_OPEN_TEXT, "\xe6\xc9\xce\xc1\xcc", 0},
        {"<name>\xd0\x98\xd0\xb2\n", "name", XML_OPEN_TEXT, "\xd0\x98\xd0\xb2", 0},
        {"<a></a>\n", "a", XML_OPEN_TEXT, "", 0},
        {"<a>x<b>y</b></a>\n", "a", XML_OPEN_TEXT, "x", 0},
        {"<a> text</a>\n", "a", XML_OPEN, "", 0},
        {"<a>\n", "a", XML_OPEN, "", 0},
        {"<a>\x01text\n", "a", XML_OPEN, "", 0},
        {"<a b=\"1\">text\n", "a", XML_OPEN_TEXT, "text", 1},
        {"</a>text\n", "a", XML_CLOSE, "", 0},
        {"<a/>text\n", "a", XML_SELF_CLOSE, "", 0},
        {"<a b=\"x>y\" c=\"p/q\">\n", "a", XML_OPEN, "", 2},
        {"<>\n", "", XML_OPEN, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Starts from a nonzero value to prove that a successful scan resets qor_err.
        qor_err = 1;
        EXPECT_EQ(0, parse_xml_tag(c.line));
        EXPECT_EQ(0, qor_err);
        EXPECT_STREQ(c.name, cur_xml_line.name);
        EXPECT_EQ(c.kind, check_xml_tag(c.name));
        EXPECT_EQ(0, check_xml_tag("other"));
        EXPECT_STREQ(c.value, cur_xml_line.value);
        EXPECT_EQ(c.n_attrs, cur_xml_line.n_attrs);
    }
}

TEST_F(XmlScan, SelfClosingTagKeepsAttributeOrder)
{
    EXPECT_EQ(0, parse_xml_tag("   <user   id=\"3\"  loginName=\"ivan\"   "
                               "displayedName=\"Ivan  Petrov\"/>\n"));
    EXPECT_EQ(XML_SELF_CLOSE, check_xml_tag("user"));
    ASSERT_EQ(3, cur_xml_line.n_attrs);
    const char *const names[] = {"id", "loginName", "displayedName"};
    // The double space in "Ivan  Petrov" comes out single. Normalising keeps spaces inside quotes,
    // so this collapse belongs to reading the attribute value.
    const char *const values[] = {"3", "ivan", "Ivan Petrov"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(names[i], cur_xml_line.attrs[i].name);
        EXPECT_STREQ(values[i], cur_xml_line.attrs[i].value);
    }
}

TEST_F(XmlScan, AttributeValues)
{
    struct attr_case {
        const char *line;
        const char *attr;
        int found;
        const char *value;
    };
    // With a repeated name the first attribute wins, so b gives "x" and not "z". An "=" inside
    // quotes does not split the value, and escaped quotes keep their backslashes. Names are
    // case-sensitive, and the element's own name is not found as an attribute.
    const attr_case cases[] = {
        {"<a b = \"1\" >", "b", 1, "1"},
        {"<a b=1 c=2>", "c", 1, "2"},
        {"<a b=\"x = y  z\"/>", "b", 1, "x = y z"},
        {"<a b=\"say \\\"hi there\\\"\">", "b", 1, "say \\\"hi there\\\""},
        {"<a b=\"x\" c=\"y\" b=\"z\">", "b", 1, "x"},
        {"<a b=\"\">", "b", 1, ""},
        {"<a flag>", "flag", 1, ""},
        {"<a b=\"\xe6\xc9\">", "b", 1, "\xe6\xc9"},
        {"<a B=\"1\">", "b", 0, ""},
        {"<a b=\"1\">", "c", 0, ""},
        {"<a b=\"1\">", "a", 0, ""},
        {"<a b=\"1\">", "", 0, ""},
        {"<a>", "b", 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << " " << c.attr);
        EXPECT_EQ(0, parse_xml_tag(c.line));
        // The old content shows that a miss overwrites the buffer with an empty string instead of
        // leaving it.
        char dst[100] = "stale";
        EXPECT_EQ(c.found, get_attr_value(c.attr, dst, sizeof dst));
        EXPECT_STREQ(c.value, dst);
    }
}

TEST_F(XmlScan, EqualsOfElementNameIsNotAnAttributeName)
{
    // The "=" belongs to the first token, which is the element name and is stored whole. Its
    // position must be forgotten when that token ends, or c would be split at an offset from the
    // token before it.
    EXPECT_EQ(0, parse_xml_tag("<a=b c>"));
    EXPECT_STREQ("a=b", cur_xml_line.name);
    ASSERT_EQ(1, cur_xml_line.n_attrs);
    EXPECT_STREQ("c", cur_xml_line.attrs[0].name);
    EXPECT_STREQ("", cur_xml_line.attrs[0].value);
}

TEST_F(XmlScan, QorErrTellsOfAnAttributeBeginningWithAControlByte)
{
    struct err_case {
        const char *line;
        int err;
        const char *attr;
        const char *value;
    };
    // The literals are split after \x01 because a hex escape takes in every hex digit that
    // follows: "\x01b" would be the single byte 0x1b. In the results the last attribute with "="
    // decides: a plain c=2 after the bad one brings qor_err back to 0, and a bad name without "="
    // does not raise it.
    const err_case cases[] = {
        {"<a \x01"
         "b=1>",
         1,
         "\x01"
         "b",
         ""},
        {"<a \x01"
         "b=1 c=2>",
         0,
         "\x01"
         "b",
         ""},
        {"<a c=2 \x01"
         "b=\"1\"/>",
         1, "c", "2"},
        {"<a c=2 \x01"
         "b>",
         0,
         "\x01"
         "b",
         ""},
        {"<a b=\x01"
         "1>",
         0, "b",
         "\x01"
         "1"},
        {"<\x01"
         "a=1>",
         0, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // 7 is neither of the expected values, so a scan that leaves qor_err alone fails in every
        // case.
        qor_err = 7;
        EXPECT_EQ(0, parse_xml_tag(c.line));
        EXPECT_EQ(c.err, qor_err);
        char dst[10] = "stale";
        // An empty attr marks the case without attributes, where the lookup must miss.
        EXPECT_EQ(c.attr[0] ? 1 : 0, get_attr_value(c.attr, dst, sizeof dst));
        EXPECT_STREQ(c.value, dst);
    }
}

TEST_F(XmlScan, UnclosedTagKeepsWhatEnded)
{
    struct open_case {
        const char *prev;
        const char *line;
        const char *name;
        int kind;
        int n_attrs;
    };
    // A token is recorded only when a space, "/" or ">" outside quotes ends it. In "<user
    // id=\"1\"" the space ends the name but nothing ends id, so the count is 0. In "<user" not
    // even the name ends, so "old" remains and the count stays -1. The ">" in "<a b=\"x>\"" is
    // quoted and ends nothing.
    const open_case cases[] = {
        {"<old/>", "<user id=\"1\" login=\"x", "user", XML_OPEN, 1},
        {"<old/>", "<user id=\"1\"", "user", XML_OPEN, 0},
        {"<old/>", "<a b=\"x>\"", "a", XML_OPEN, 0},
        {"<old/>", "<user", "old", XML_OPEN, -1},
        {"<old/>", "</users", "old", XML_CLOSE, -1},
        {"<old/>", "<", "old", XML_OPEN, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        parse_xml_tag(c.prev);
        EXPECT_EQ(-1, parse_xml_tag(c.line));
        EXPECT_STREQ(c.name, cur_xml_line.name);
        EXPECT_EQ(c.kind, cur_xml_line.kind);
        EXPECT_EQ(c.n_attrs, cur_xml_line.n_attrs);
        EXPECT_STREQ("", cur_xml_line.value);
        char dst[10];
        EXPECT_EQ(0, get_attr_value("login", dst, sizeof dst));
    }
    // Attributes completed before the cut stay readable although the scan returned -1.
    EXPECT_EQ(-1, parse_xml_tag("<user id=\"1\" login=\"x"));
    char dst[10];
    EXPECT_EQ(1, get_attr_value("id", dst, sizeof dst));
    EXPECT_STREQ("1", dst);
}

TEST_F(XmlScan, TextLineKeepsElementNameOfLastTag)
{
    parse_xml_tag("<user id=\"1\" login=\"x\">\n");
    // The value of a text line is the caller's line as given, with its tab, double spaces and line
    // end, not the normalised form.
    const char line[] = "  Ivan\t  Petrov \r\n";
    EXPECT_EQ(0, parse_xml_tag(line));
    EXPECT_STREQ("user", cur_xml_line.name);
    EXPECT_EQ(XML_NOT_TAG, check_xml_tag("user"));
    EXPECT_EQ(0, check_xml_tag("users"));
    EXPECT_EQ(0, cur_xml_line.n_attrs);
    EXPECT_STREQ(line, cur_xml_line.value);
    char dst[10] = "stale";
    EXPECT_EQ(0, get_attr_value("id", dst, sizeof dst));
    EXPECT_STREQ("", dst);

    // A line holding nothing but a newline is a text line as well and still answers to "user".
    EXPECT_EQ(0, parse_xml_tag("\n"));
    EXPECT_EQ(XML_NOT_TAG, check_xml_tag("user"));
    EXPECT_STREQ("\n", cur_xml_line.value);
}

TEST_F(XmlScan, OnlyValidSlotsAreSearched)
{
    parse_xml_tag("<a x=\"1\" y=\"2\" z=\"3\"/>");
    // Records one attribute where the previous tag had three. The search must stop at n_attrs,
    // since later slots may still hold y and z.
    parse_xml_tag("<b x=\"9\"/>");
    char dst[10];
    EXPECT_EQ(1, get_attr_value("x", dst, sizeof dst));
    EXPECT_STREQ("9", dst);
    EXPECT_EQ(0, get_attr_value("z", dst, sizeof dst));
    EXPECT_STREQ("", dst);
}

TEST_F(XmlScan, ThirtyAttributesAreRecorded)
{
    std::string line = "<a";
    // Two attributes more than fit. a0 to a29 are kept; a30 and a31 are dropped without making the
    // scan fail, and the end of the tag is still recognised.
    for (int i = 0; i < 32; ++i)
        line += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    line += "/>";
    EXPECT_EQ(0, parse_xml_tag(line.c_str()));
    EXPECT_EQ(XML_SELF_CLOSE, check_xml_tag("a"));
    EXPECT_EQ(XML_MAX_ATTRS, cur_xml_line.n_attrs);
    char dst[10];
    EXPECT_EQ(1, get_attr_value("a29", dst, sizeof dst));
    EXPECT_STREQ("29", dst);
    EXPECT_EQ(0, get_attr_value("a30", dst, sizeof dst));
}

TEST_F(XmlScan, OverlongFieldsAreCut)
{
    // Names are cut to 255 bytes and attribute values to 999, while the 1500 bytes of element text
    // fit whole.
    const std::string name(300, 'n');
    const std::string value(1500, 'v');
    const std::string tag = "<" + name + " " + name + "=\"" + value + "\">" + value + "</x>";
    EXPECT_EQ(0, parse_xml_tag(tag.c_str()));
    EXPECT_EQ(std::string(255, 'n'), cur_xml_line.name);
    EXPECT_EQ(XML_OPEN_TEXT, cur_xml_line.kind);
    EXPECT_EQ(value, cur_xml_line.value);
    ASSERT_EQ(1, cur_xml_line.n_attrs);
    EXPECT_EQ(std::string(255, 'n'), cur_xml_line.attrs[0].name);
    EXPECT_EQ(std::string(999, 'v'), cur_xml_line.attrs[0].value);

    const std::string text(20000, 't');
    EXPECT_EQ(0, parse_xml_tag(text.c_str()));
    EXPECT_EQ(XML_NOT_TAG, cur_xml_line.kind);
    EXPECT_EQ(std::string(9999, 't'), cur_xml_line.value);

    // At most 9999 bytes of a line are scanned, and "<a>" takes 3 of them, which leaves 9996 for
    // the text.
    const std::string long_text = "<a>" + text;
    EXPECT_EQ(0, parse_xml_tag(long_text.c_str()));
    EXPECT_EQ(XML_OPEN_TEXT, cur_xml_line.kind);
    EXPECT_EQ(std::string(9996, 't'), cur_xml_line.value);

    // The cut removes the closing quote, so the tag never ends. The space after "a" had already
    // ended the name, hence a count of 0 and not -1.
    const std::string long_attr = "<a b=\"" + text + "\">";
    EXPECT_EQ(-1, parse_xml_tag(long_attr.c_str()));
    EXPECT_EQ(0, cur_xml_line.n_attrs);
}

TEST_F(XmlScan, CallerLineIsNotChanged)
{
    // A writable array, so a scanner that normalised the line in place would be caught by the
    // comparison.
    char line[] = "  <a  b = \" x \" >  text  \r\n";
    const std::string before = line;
    parse_xml_tag(line);
    EXPECT_EQ(before, line);
}

TEST_F(XmlScan, CopiesAreCutToCallerBuffer)
{
    parse_xml_tag("<contestName c=\"abcdefgh\">Final round</contestName>");
    struct copy_case {
        int len;
        const char *attr;
        const char *text;
    };
    // The length includes the terminator: 5 leaves room for "abcd". With 0 or less nothing is
    // written, yet the reader still reports that the value exists.
    const copy_case cases[] = {
        {100, "abcdefgh", "Final round"},
        {5, "abcd", "Fina"},
        {1, "", ""},
        {0, "keep", "keep"},
        {-3, "keep", "keep"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.len);
        char dst[128];
        std::memset(dst, '#', sizeof dst);
        std::memcpy(dst, "keep", 5);
        EXPECT_EQ(1, get_attr_value("c", dst, c.len));
        EXPECT_STREQ(c.attr, dst);
        // Nothing may be written at or beyond the caller's length. For lengths below 5 the first
        // byte to check is index 5, because "keep" and its terminator fill the first five.
        EXPECT_EQ('#', dst[std::max(c.len, 5)]);
        std::memcpy(dst, "keep", 5);
        EXPECT_EQ(1, get_tag_value(dst, c.len));
        EXPECT_STREQ(c.text, dst);
    }
    // A miss with length 0 must not write the empty string that a miss with a positive length
    // does.
    char dst[10] = "keep";
    EXPECT_EQ(0, get_attr_value("missing", dst, 0));
    EXPECT_STREQ("keep", dst);
}

TEST_F(XmlScan, GetTagValueLeavesBufferWithoutText)
{
    const char *const lines[] = {"<users>", "</users>", "<a/>", "<a></a>", "<a b=\"1\""};
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        // Leaves "tcm" in the record first, so a line that failed to clear the value would return
        // it. The last line is an unclosed tag: its scan fails, but the old text must be gone all
        // the same.
        parse_xml_tag("<contestType>tcm</contestType>");
        parse_xml_tag(line);
        char dst[10] = "keep";
        // Unlike get_attr_value(), which empties the buffer on a miss, this reader leaves it
        // untouched, so callers have to check the result.
        EXPECT_EQ(0, get_tag_value(dst, sizeof dst));
        EXPECT_STREQ("keep", dst);
    }
}

} // namespace
