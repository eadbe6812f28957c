// log_reader_test.cpp - submit lines read in place against submit lines scanned.
//
// The converter's tables only grow, so one process reads two logs in turn: the
// same declarations, then the same submit lines, once as a judge writes them and
// once with the blank after "<submit" turned into a tab, which the scanner takes
// as the same line but which is never read in place. The submissions of the two
// logs, and the scanner's line record after each, must be the same.
#include "log_reader.h"

#include "support/test_files.h"
#include "xml/text_norm.h"
#include "xml/xml_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The valid fields of the scanner's record.
std::vector<std::string> record_now()
{
    std::vector<std::string> r = {cur_xml_line.name, std::to_string(cur_xml_line.kind),
                                  std::to_string(cur_xml_line.n_attrs), cur_xml_line.value,
                                  std::to_string(qor_err)};
    for (int k = 0; k < cur_xml_line.n_attrs && k < XML_MAX_ATTRS; ++k) {
        r.push_back(cur_xml_line.attrs[k].name);
        r.push_back(cur_xml_line.attrs[k].value);
    }
    return r;
}

int read_log(const std::string &text)
{
    FILE *const in = std::tmpfile();
    EXPECT_TRUE(in);
    EXPECT_EQ(text.size(), std::fwrite(text.data(), 1, text.size(), in));
    std::rewind(in);
    const int read = bridge::read_contest_log(in, nullptr);
    std::fclose(in);
    return read;
}

TEST(LogReader, SubmitLinesReadInPlaceAsTheScannerReadsThem)
{
    // The language is declared once: a submission in a language the log had not
    // declared goes to the extra language, whose index grows with every log.
    const std::string language = "<language id=\"cpp\" longName=\"C++\"/>\n";
    const std::string declarations = "<contestLog>\n"
                                     "<contestType>tcm</contestType>\n"
                                     "<user id=\"1\" loginName=\"a\" displayedName=\"A\"/>\n"
                                     "<user id=\"2\" loginName=\"b\" displayedName=\"B\"/>\n"
                                     "<problem title=\"A\" longName=\"Alpha\"/>\n"
                                     "<problem title=\"B\" longName=\"Beta\"/>\n"
                                     "<problem title=\"" +
                                     std::string(99, 'T') + "\" longName=\"Long\"/>\n";
    const char *const names[] = {
        "contestTime",       "languageId",  "verdict", "testNumber", "score",
        "tcmSubmissionType", "tcmAccepted", "userId",  "judge",      "x-y:z.w",
    };
    const char *const values[] = {
        "1000",
        "18000000",
        "18000001",
        "-1",
        "1 2",
        "OK",
        "RE",
        "WA",
        "x y",
        "x  y",
        "",
        " ",
        "tc",
        "TC",
        "true",
        "cpp",
        "7",
        "2.5",
        "1e3",
        "+7",
        "<>/=",
        "\x80",
        "99999999999999999999",
    };
    // a title of 100 bytes is read as its first 99, the title of the third problem
    const std::string long_title(99, 'T');
    const std::string titles[] = {"A", "B", long_title, long_title + "T"};
    const char *const times[] = {"1000", "5", "17000000", "1 2", "+7", "12345", "600000"};
    const char *const pieces[] = {"\"", " ", "  ", "\t", "\\", "=", "/", ">", "/>", "\r", "\x01"};
    std::string lines;
    unsigned seed = 20270102;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string head = std::string(" userId=\"") + ((seed >> 8) % 2 ? "1" : "2") +
                           "\" problemTitle=\"" + titles[(seed >> 9) % std::size(titles)] +
                           "\" contestTime=\"" + times[(seed >> 20) % std::size(times)] + "\"";
        std::string tail;
        for (unsigned k = 0; k < 2 + (seed >> 10) % 8; ++k) {
            seed = seed * 1103515245u + 12345u;
            std::string value = values[(seed >> 16) % std::size(values)];
            if ((seed >> 8) % 16 == 0)
                value = std::string(99 + (seed >> 12) % 2, '9'); // 100 bytes go the long way
            tail +=
                std::string(" ") + names[(seed >> 12) % std::size(names)] + "=\"" + value + "\"";
        }
        tail += (seed >> 27) % 2 ? "/>" : "/> \r";
        if ((seed >> 24) % 3 == 0) {
            seed = seed * 1103515245u + 12345u;
            tail.insert((seed >> 8) % tail.size(), pieces[(seed >> 20) % std::size(pieces)]);
        }
        lines += (i % 7 == 0 ? "\t" : "  ") + std::string("<submit") + head + tail + "\n";
    }
    const std::string last = "<submit userId=\"1\" problemTitle=\"A\" contestTime=\"5\"/>\n";
    std::string scanned;
    for (size_t at = 0; at < lines.size();) {
        const size_t end = lines.find('\n', at) + 1;
        std::string line = lines.substr(at, end - at);
        line.replace(line.find("<submit ") + 7, 1, "\t");
        scanned += line;
        at = end;
    }
    scanned += "<submit\t" + last.substr(8);

    ASSERT_EQ(0, read_log(language + declarations + lines + last));
    const int n_written = bridge::n_submits;
    const std::vector<std::string> written_end = record_now();
    ASSERT_EQ(0, read_log(declarations + scanned));
    const std::vector<std::string> scanned_end = record_now();

    ASSERT_GT(n_written, 1000);
    ASSERT_EQ(2 * n_written, bridge::n_submits);
    for (int k = 0; k < n_written; ++k)
        ASSERT_EQ(
            0, std::memcmp(&bridge::base[k], &bridge::base[n_written + k], sizeof bridge::base[k]))
            << "submission " << k;
    EXPECT_EQ(written_end, scanned_end);
    EXPECT_EQ("submit", written_end[0]);
}

} // namespace
