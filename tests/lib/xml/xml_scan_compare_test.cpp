// xml_scan_compare_test.cpp - the library's scanner against the plain one.
//
// Every line is scanned by parse_xml_tag() and by literal_parse_xml_tag(); the two
// records, qor_err, the answers of the readers and norm_xml() must agree. The
// lines come from a table of awkward shapes and from a seeded generator that mixes
// tags, quotes, backslashes, blanks, control bytes, bytes of 128 and above and
// long runs. Lines are scanned in sequence, so what a line keeps from the one
// before it (the element name of a text line or of a cut tag) is compared too.
// The plain scanner normalises the line and reads the attribute values itself,
// so a fault in the library's normaliser or value reader shows here as well.
#include "xml_scan_literal.h"

#include "xml/text_norm.h"
#include "xml/xml_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

// Feeds each line to two scanners that keep separate records, cur_xml_line and literal_xml_line,
// and fails wherever the two disagree. compare_line() does the work: it scans with both, compares
// the records, queries both through the reader functions and then normalises two copies of the
// line. The tests only supply lines. Within a test the records are not cleared between lines, so a
// difference in leftover state can surface several lines after its cause.
class XmlScanCompare : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Both records are globals that outlive a test. Clearing only one would make the first
        // text line or cut tag report different element names.
        cur_xml_line = xml_line{};
        literal_xml_line = xml_line{};
        qor_err = 0;
    }
};

// Buffer sizes around the cuts: none, only the terminator, a short cut, whole.
const int attr_lens[] = {-1, 0, 1, 3, 1000};
// The largest length exceeds the 9999 bytes of text a record can hold, so that case compares uncut
// values.
const int text_lens[] = {-1, 0, 1, 3, 10001};

void compare_attr(const char *name)
{
    for (const int len : attr_lens) {
        // A length of -1 or 0 still gets one real byte, so data() points at storage and a write
        // that should not happen shows up. Both buffers start with the same fill, so comparing
        // whole vectors also catches bytes written after the terminator.
        std::vector<char> fast(len > 0 ? len : 1, 'x');
        std::vector<char> plain(fast);
        EXPECT_EQ(literal_get_attr_value(name, plain.data(), len),
                  get_attr_value(name, fast.data(), len));
        EXPECT_EQ(plain, fast);
    }
}

void compare_line(const std::string &line)
{
    SCOPED_TRACE(testing::Message()
                 << "line \"" << line.substr(0, 200) << "\" (" << line.size() << " bytes)");
    // qor_err is shared by both scanners, so it is set to 7 before each call and the first result
    // is saved before the second scan overwrites it. A scanner that forgets to set it leaves the
    // 7.
    qor_err = 7;
    const int plain_result = literal_parse_xml_tag(line.c_str());
    const int plain_err = qor_err;
    qor_err = 7;
    const int fast_result = parse_xml_tag(line.c_str());
    EXPECT_EQ(plain_result, fast_result);
    EXPECT_EQ(plain_err, qor_err);

    const xml_line &a = cur_xml_line;
    const xml_line &b = literal_xml_line;
    EXPECT_EQ(b.kind, a.kind);
    EXPECT_STREQ(b.name, a.name);
    EXPECT_STREQ(b.value, a.value);
    // Stops here on a mismatch, since the loop indexes both attribute arrays by one count. The
    // count is -1 for a tag cut before its name ended, and the loop then does nothing.
    ASSERT_EQ(b.n_attrs, a.n_attrs);
    for (int i = 0; i < a.n_attrs; ++i) {
        EXPECT_STREQ(b.attrs[i].name, a.attrs[i].name) << "attribute " << i;
        EXPECT_STREQ(b.attrs[i].value, a.attrs[i].value) << "attribute " << i;
    }

    const std::string name = a.name;
    const char *const asked[] = {name.c_str(), "", "a", "user", "id", "submit"};
    for (const char *n : asked)
        EXPECT_EQ(literal_check_xml_tag(n), check_xml_tag(n));
    // Asking for each recorded name also covers duplicates: the readers must agree on which of two
    // equal names answers.
    for (int i = 0; i < a.n_attrs; ++i) {
        const std::string attr = a.attrs[i].name;
        compare_attr(attr.c_str());
    }
    compare_attr("id");
    compare_attr("missing");
    for (const int len : text_lens) {
        std::vector<char> fast(len > 0 ? len : 1, 'x');
        std::vector<char> plain(fast);
        EXPECT_EQ(literal_get_tag_value(plain.data(), len), get_tag_value(fast.data(), len));
        EXPECT_EQ(plain, fast);
    }

    // Both copies stop at the first zero byte, as the scanners do. norm_xml() shortens the text in
    // place but the string keeps its old size, so the results are compared as C strings.
    std::string fast_norm = line.c_str();
    std::string plain_norm = fast_norm;
    EXPECT_EQ(0, norm_xml(&fast_norm[0]));
    EXPECT_EQ(0, literal_norm_xml(&plain_norm[0]));
    EXPECT_STREQ(plain_norm.c_str(), fast_norm.c_str());
}

TEST_F(XmlScanCompare, AwkwardLines)
{
    const std::string long_value(1200, 'v');
    const std::string long_text(10050, 't');
    const char *const lines[] = {
        "    <submit contestTime=\"1234\" languageId=\"lang1\" problemTitle=\"P001\" "
        "testNumber=\"3\" userId=\"1001\" verdict=\"WA\" score=\"5\"/>\n",
        "    <user id=\"1\" loginName=\"team1\" displayedName=\"Team  1   of U\"/>\n",
        "<contestName>Final   round</contestName>\r\n",
        "<a> =x</a>",
        "<a> >x",
        "<a>x  <b>",
        "<a>x\t<b>",
        "<a b=\"1\"\t c = \" 2 \" >text",
        "<a b = 1 >",
        "<a b=\"1\" >",
        "<a b=\"1\" />",
        "<a b=\"1\"/ >",
        "< a>",
        "<\ta>",
        "</ a >",
        "<a b=\\\"x y\\\">",
        "<a b=\"x\\\" y\">",
        "<a b=\"x\\\"\" c=\"d\">",
        "<a b=\"\\\\\" c=1>",
        "<a \x01=1 c=2>",
        "<a \x01\x02 b=3>",
        "<a b=\x01\"1\" c=\"2\"\x01 d=\"3\"\x02>",
        "<a b=\"1\"\x01>",
        "<a\x01 b=1>",
        "<a b=c=d e==f g=\"h=i\"=j>",
        "<a b=\"x\"y\" c>",
        "<a b\"=c\"=d e=\"f\"=g/>",
        "<a \"x=y\"=z \"p q\"=r/>",
        "<a \"= \"=\"\"/>",
        "<a \"x=  y\"=z/>",
        "<a b=\"  lead\" c=\"trail  \" d=\"in   side\" e=\"\" f=\"\"\" g=\">",
        "<a b='1' c=\"1'2\">",
        "<a b=\"x>y\" c=\"p/q\" d=\"r<s\">t<u",
        "<a b=\"unclosed",
        "<a b=\"1\" c",
        "<a b=\"1\" c=",
        "<a\xe9 b\xff=\"\x80\x81\">\xc3\xa9t\xc3\xa9",
        "\xe9<a>",
        "  \t\r\n",
        "",
        "<",
        "</",
        "<>",
        "</>",
        "<a/>text",
        "<a></a>",
        "<a>\x01text",
        "<a>\x80text",
        "<a>text\n",
        "text before <a>",
        "<<a>>",
        "<a =\"1\">",
        "<a b= \"1\" c =\"2\" d = \"3\">",
        "<a  b=\"1\"  c=\"2\"   />",
        "<a b=\"1\"  \r\n",
        "<runlog contest_id=\"12\">\n",
        "</users>\n",
    };
    for (const char *line : lines)
        compare_line(line);
    compare_line("<a b=\"" + long_value + "\" c=\"" + long_value + "\">" + long_value);
    compare_line("<" + long_value + " " + long_value + "=\"1\">");
    compare_line(long_text);
    compare_line("<a>" + long_text);
    compare_line("<a b=\"" + long_text + "\">");
    std::string many = "<a";
    for (int i = 0; i < 35; ++i)
        many += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    compare_line(many + "/>");
}

// A line built from pieces that matter to the scanner, often starting as a tag.
std::string random_line(std::mt19937 &rng)
{
    // The plain quote and the single space are listed twice, which doubles their chance of being
    // drawn.
    static const char *const pieces[] = {
        "<", "</", ">",  "/>",   "/",    "=",    "\"",   "\"",     "\\\"",  "\\",   " ",
        " ", "  ", "\t", "\r",   "\n",   "\x01", "\x1f", "\x7f",   "\x80",  "\xe9", "\xff",
        "a", "b",  "id", "user", "name", "12",   "x y",  "=\"1\"", " c=\"", "'",    "\"\"",
    };
    const size_t n_pieces = sizeof pieces / sizeof pieces[0];
    std::uniform_int_distribution<int> coin(0, 99);
    std::string line;
    // 15 lines in 100 start with four spaces, 5 with a tab and the rest with neither.
    const int start = coin(rng);
    if (start < 15)
        line = "    ";
    else if (start < 20)
        line = "\t";
    if (coin(rng) < 80)
        line += coin(rng) < 15 ? "</" : "<";
    const int n = std::uniform_int_distribution<int>(0, 30)(rng);
    for (int i = 0; i < n; ++i) {
        const int what = coin(rng);
        if (what < 30) {
            // Only the names a0 to a4 occur, so longer lines often repeat one. The optional "  w"
            // puts a double space inside the quotes.
            line += " a" + std::to_string(coin(rng) % 5) + "=\"v" + std::to_string(coin(rng)) +
                    (coin(rng) < 20 ? "  w" : "") + "\"";
        } else if (what < 31) {
            line += std::string(std::uniform_int_distribution<int>(100, 2000)(rng), 'x');
        } else {
            line += pieces[std::uniform_int_distribution<size_t>(0, n_pieces - 1)(rng)];
        }
    }
    // Half of the lines get no deliberate ending, so many tags stay unclosed unless a random piece
    // closes them.
    const int end = coin(rng);
    if (end < 30)
        line += "/>";
    else if (end < 50)
        line += ">text  here</a>";
    if (coin(rng) < 50)
        line += coin(rng) < 20 ? "\r\n" : "\n";
    return line;
}

TEST_F(XmlScanCompare, RandomLines)
{
    // The fixed seed makes a failing line come back on the next run of the same build.
    std::mt19937 rng(20261220);
    for (int i = 0; i < 20000; ++i)
        compare_line(random_line(rng));
    // Lines past the longest one the scanner keeps.
    for (int i = 0; i < 20; ++i) {
        std::string line = random_line(rng);
        // 10200 is above the 9999 bytes kept, so the cut falls at an arbitrary point: in a quoted
        // value, a name or a run of blanks.
        while (line.size() < 10200)
            line += random_line(rng);
        compare_line(line);
    }
}

} // namespace
