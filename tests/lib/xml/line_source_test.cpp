// line_source_test.cpp - the line source against fgets() and against the scanner.
//
// The lines a source gives are compared with what fgets() gives on the same file,
// piece for piece, with ftell() telling how many bytes each reading took. A line
// read in place must give what parse_xml_tag() gives it, and the scanner's record
// must be, after every scan and at the end, what it is when every line is scanned.
#include "support/test_files.h"
#include "xml/internal/line_source.h"
#include "xml/text_norm.h"
#include "xml/xml_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using xml_lines::line_source;

struct file_closer {
    void operator()(FILE *f) const
    {
        std::fclose(f);
    }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

// A stream holding text, read from its start.
file_ptr stream_of(const std::string &text)
{
    file_ptr f(std::tmpfile());
    EXPECT_TRUE(f);
    EXPECT_EQ(text.size(), std::fwrite(text.data(), 1, text.size(), f.get()));
    std::rewind(f.get());
    return f;
}

// One reading: the text as a C string sees it and the bytes it took from the file.
using piece = std::pair<std::string, size_t>;

std::vector<piece> fgets_pieces(const std::string &text, size_t line_size)
{
    const file_ptr f = stream_of(text);
    std::vector<piece> pieces;
    std::vector<char> buf(line_size);
    long at = 0;
    while (std::fgets(buf.data(), static_cast<int>(line_size), f.get())) {
        const long now = std::ftell(f.get());
        pieces.emplace_back(buf.data(), static_cast<size_t>(now - at));
        at = now;
    }
    return pieces;
}

std::vector<piece> source_pieces(const std::string &text, size_t line_size, size_t block_size)
{
    const file_ptr f = stream_of(text);
    std::vector<piece> pieces;
    line_source lines(f.get(), line_size, line_source::in_pieces, line_source::as_given,
                      block_size);
    while (const char *const line = lines.next()) {
        pieces.emplace_back(line, lines.length());
        lines.scan();
    }
    EXPECT_FALSE(lines.failed());
    return pieces;
}

const char *const line_pieces[] = {
    "\n", "\n", "x", "<run a=\"1\"/>", "  ", "\r\n", "\0", "\t", "abcdefghij", "\xff",
};

TEST(LineSource, GivesThePiecesThatFgetsGives)
{
    struct file_case {
        const char *what;
        std::string text;
    };
    std::vector<file_case> files = {
        {"empty", ""},
        {"one line feed", "\n"},
        {"no line feed at the end", "ab\ncd"},
        {"zero bytes inside lines", std::string("a\0b\n\0\nc\0", 8)},
        {"lines of 998, 999 and 1000 bytes", std::string(997, 'a') + "\n" + std::string(998, 'b') +
                                                 "\n" + std::string(999, 'c') + "\n"},
        {"a line of many pieces", std::string(25000, 'y') + "\nz\n"},
    };
    for (unsigned seed = 1; seed <= 40; ++seed)
        files.push_back({"random", qor_test::random_text(line_pieces, 3000, seed)});
    for (const auto &f : files) {
        for (const size_t line_size : {2u, 5u, 64u, 1000u}) {
            for (const size_t block_size : {line_size, 2 * line_size + 3, size_t{4096}}) {
                SCOPED_TRACE(std::string(f.what) + ", line size " + std::to_string(line_size) +
                             ", block " + std::to_string(block_size));
                ASSERT_EQ(fgets_pieces(f.text, line_size),
                          source_pieces(f.text, line_size, block_size));
            }
        }
    }
}

TEST(LineSource, GivesALongerLineWholeUnderWholeLines)
{
    const std::string longer = "<run a=\"" + std::string(3000, '1') + "\" b=\"2\"/>";
    const file_ptr f = stream_of("<run a=\"1\"/>\n" + longer + "\n<x/>");
    line_source lines(f.get(), 1000, line_source::whole_lines, line_source::trimmed, 1000);
    struct reader {
        size_t known_name(const char *, int, int *) const
        {
            return 0;
        }
        int measured_name(const char *, size_t, int) const
        {
            return -1;
        }
        bool value(int, const char *, size_t) const
        {
            return true;
        }
    } r;
    ASSERT_TRUE(lines.next());
    EXPECT_TRUE(lines.read_in_place("<run", r));
    ASSERT_TRUE(lines.next());
    EXPECT_FALSE(lines.read_in_place("<run", r)); // gathered, never read in place
    EXPECT_EQ(0, lines.scan());
    EXPECT_EQ(XML_SELF_CLOSE, check_xml_tag("run"));
    char b[8];
    EXPECT_EQ(1, get_attr_value("b", b, sizeof b)); // the attribute after the long value
    EXPECT_STREQ("2", b);
    const char *const last = lines.next();
    ASSERT_TRUE(last);
    EXPECT_STREQ("<x/>", last);
    EXPECT_FALSE(lines.next());
}

// Records the attributes read_in_place() gives, to hold them against the scanner.
struct recording_reader {
    std::vector<std::pair<std::string, std::string>> attrs;
    size_t n_refusing = std::string::npos; // a value this long refuses the line

    size_t known_name(const char *, int, int *) const
    {
        return 0;
    }
    int measured_name(const char *name, size_t n, int)
    {
        attrs.emplace_back(std::string(name, n), "");
        return static_cast<int>(attrs.size() - 1);
    }
    bool value(int slot, const char *text, size_t n)
    {
        if (n == n_refusing)
            return false;
        attrs[static_cast<size_t>(slot)].second.assign(text, n);
        return true;
    }
};

// Reads line in place with the head "<run" under rule: whether it was taken, and
// if so checks that the scanner gives the line the same.
bool read_run_line(const std::string &line, line_source::scan_rule rule)
{
    const file_ptr f = stream_of(line);
    line_source lines(f.get(), 10000, line_source::in_pieces, rule, 1 << 14);
    if (!lines.next())
        return false;
    recording_reader r;
    const bool taken = lines.read_in_place("<run", r);
    if (!taken)
        return false;
    std::string text(line.c_str());
    if (rule == line_source::trimmed)
        norm(&text[0]);
    qor_err = 1;
    EXPECT_EQ(0, parse_xml_tag(text.c_str()));
    EXPECT_EQ(0, qor_err);
    EXPECT_EQ(XML_SELF_CLOSE, check_xml_tag("run"));
    EXPECT_EQ(static_cast<int>(r.attrs.size()), cur_xml_line.n_attrs);
    for (size_t k = 0; k < r.attrs.size() && k < XML_MAX_ATTRS; ++k) {
        EXPECT_EQ(r.attrs[k].first, cur_xml_line.attrs[k].name);
        EXPECT_EQ(r.attrs[k].second, cur_xml_line.attrs[k].value);
    }
    return true;
}

std::string attrs_of(int n)
{
    std::string text;
    for (int k = 0; k < n; ++k)
        text += " a" + std::to_string(k) + "=\"" + std::to_string(k) + "\"";
    return text;
}

TEST(LineSource, ReadsInPlaceOnlyThePlainShapeOfASelfClosingTag)
{
    struct shape_case {
        std::string line;
        bool as_given; // taken when the line is scanned as given
        bool trimmed;  // taken when it is trimmed first
    };
    const shape_case cases[] = {
        {"<run a=\"1\" b=\"x y\"/>\n", true, true},
        {"<run/>", true, true},
        {" \t\r<run a=\"1\"/> \t\r\n", true, true},
        {"\x01<run a=\"1\"/>\n", false, true},
        {"<run a=\"\" b=\" \" c=\"<>/=&\xff\"/>", true, true},
        {"<run x-y:z.w_0=\"1\"/>", true, true},
        {"<run" + attrs_of(30) + "/>", true, true},
        {"<run" + attrs_of(31) + "/>", false, false},
        {"<run " + std::string(255, 'n') + "=\"1\"/>", true, true},
        {"<run " + std::string(256, 'n') + "=\"1\"/>", false, false},
        {std::string("<run a=\"1\"/>\0x", 14), true, true}, // the text ends at the zero
        {"<run a=\"1  2\"/>", false, false},
        {"<run a=\"1\t2\"/>", false, false},
        {"<run a=\"1\\\"/>", false, false},
        {"<run a=\"1\"  b=\"2\"/>", false, false},
        {"<run a = \"1\"/>", false, false},
        {"<run a='1'/>", false, false},
        {"<run a=\"1\" />", false, false},
        {"<run a=\"1\">", false, false},
        {"<run a=\"1\"/>x", false, false},
        {"<run\ta=\"1\"/>", false, false},
        {"<runs a=\"1\"/>", false, false},
        {"<run a=\"1\"", false, false},
        {"<run a=\"1", false, false},
        {"<run a/>", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.as_given, read_run_line(c.line, line_source::as_given));
        EXPECT_EQ(c.trimmed, read_run_line(c.line, line_source::trimmed));
    }
}

// Lines in the plain shape or one byte or piece away from it.
TEST(LineSource, LinesReadInPlaceReadAsTheScannerReadsThem)
{
    const char *const attrs[] = {
        " a=\"1\"", " bb=\"x y\"",  " c=\"\"",  " d:e=\"<>/=\"",
        " f=\" \"", " g=\"\x80&\"", " a=\"2\"", " h-i.j=\" k \"",
    };
    const char *const pieces[] = {"\"", " ",  "  ",   "=", "/",  ">", "\\",
                                  "\t", "\r", "\x01", "x", "/>", "\0"};
    int taken = 0;
    unsigned seed = 20270102;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string tail;
        for (unsigned k = 0; k < (seed >> 8) % 6; ++k)
            tail += attrs[(seed >> (12 + 3 * k)) % std::size(attrs)];
        tail += "/>";
        if ((seed >> 28) % 2) {
            seed = seed * 1103515245u + 12345u;
            tail.insert((seed >> 8) % tail.size(), pieces[(seed >> 20) % std::size(pieces)], 1);
        }
        const std::string line =
            (i % 5 == 0 ? " \t" : "") + std::string("<run") + tail + (i % 3 == 0 ? " \r\n" : "\n");
        SCOPED_TRACE(line);
        for (const auto rule : {line_source::as_given, line_source::trimmed})
            taken += read_run_line(line, rule);
    }
    EXPECT_GT(taken, 2000);
}

TEST(LineSource, RefusesALineWhenTheReaderRefusesAValue)
{
    const file_ptr f = stream_of("<run a=\"12\" b=\"123\"/>\n");
    line_source lines(f.get(), 1000, line_source::in_pieces, line_source::as_given, 4096);
    ASSERT_TRUE(lines.next());
    recording_reader r;
    r.n_refusing = 3;
    EXPECT_FALSE(lines.read_in_place("<run", r));
}

// The valid fields of the scanner's record and qor_err.
struct record {
    std::string name;
    int kind;
    int n_attrs;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::string value;
    int err;

    static record now()
    {
        record r{cur_xml_line.name,    cur_xml_line.kind,
                 cur_xml_line.n_attrs, {},
                 cur_xml_line.value,   qor_err};
        for (int k = 0; k < cur_xml_line.n_attrs && k < XML_MAX_ATTRS; ++k)
            r.attrs.emplace_back(cur_xml_line.attrs[k].name, cur_xml_line.attrs[k].value);
        return r;
    }
    bool operator==(const record &o) const
    {
        return name == o.name && kind == o.kind && n_attrs == o.n_attrs && attrs == o.attrs &&
               value == o.value && err == o.err;
    }
};

// Lines read in place are scanned when the scanner would read the next line and at
// the end: the record is then what scanning every line makes it, whatever the
// lines before were (text lines keep the element name of the last tag), also when
// the block moves under a line read in place and when the reader ends early.
TEST(LineSource, KeepsTheRecordAsIfTheScannerReadEveryLine)
{
    const char *const pieces[] = {
        "<run a=\"1\" b=\"2\"/>\n", "<run c=\"3\"/>\n",  "<run d=\"\x01\"/>\n", "text\n",
        "<user id=\"7\">\n",        "</runs>\n",         "<run e=\"4\"",        "\n",
        "  <run f=\"5\"/> \n",      "<p q=\"\x02\"/>\n",
    };
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const std::string text = qor_test::random_text(pieces, 400, seed);
        for (const auto rule : {line_source::as_given, line_source::trimmed}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + (rule ? ", trimmed" : ", as given"));
            // the twin: every line scanned, the record after each
            std::vector<record> after;
            {
                cur_xml_line = xml_line{};
                const file_ptr f = stream_of(text);
                char buf[64];
                while (std::fgets(buf, sizeof buf, f.get())) {
                    if (rule == line_source::trimmed)
                        norm(buf);
                    parse_xml_tag(buf);
                    after.push_back(record::now());
                }
            }
            cur_xml_line = xml_line{};
            const size_t stop = seed % 4 == 0 ? after.size() / 2 : after.size();
            const file_ptr f = stream_of(text);
            line_source lines(f.get(), 64, line_source::in_pieces, rule, 200);
            size_t k = 0;
            for (; k < stop && lines.next(); ++k) {
                recording_reader r;
                if (lines.read_in_place("<run", r))
                    continue;
                lines.scan();
                ASSERT_TRUE(after[k] == record::now()) << "line " << k;
            }
            lines.finish();
            ASSERT_GT(k, 0u);
            ASSERT_TRUE(after[k - 1] == record::now()) << "at the end, line " << k - 1;
        }
    }
}

} // namespace
