// ej_runlog_test.cpp - the runlog import: header times, verdicts, virtual starts,
// archive paths and the refusal of entries that would break the contest record.
#include "ejudge/ej_runlog.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "contest/contest.h"
#include "contest/contest_merge.h"
#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "site/site_config.h"
#include "support/test_files.h"
#include "xml/text_norm.h"
#include "xml/xml_scan.h"

namespace
{

using qor_test::data_dir;

// A user, a problem and a language that runs can refer to.
const char *const declarations = "<user id=\"1\" name=\"u1\"/>\n"
                                 "<problem id=\"1\" short_name=\"A\" long_name=\"Apples\"/>\n"
                                 "<language id=\"1\" short_name=\"gcc\" long_name=\"GNU C\"/>\n";

// Builds a run with the ids that the declarations above define, so the run is not refused for an
// unknown user, problem or language. Callers add the status and whatever else they test, and the
// run number is 7 in each such line.
std::string run_line(const std::string &attrs)
{
    return "<run run_id=\"7\" user_id=\"1\" prob_id=\"1\" lang_id=\"1\" " + attrs + "/>\n";
}

// Gives each test an empty contest record, a directory of its own and clean process-wide state.
// Tests write a runlog through read_text or read_file, which pass it to qor_read_ej_ext, and then
// look at c_, at starttime or at the archive paths.
class EjRunlog : public testing::Test
{
  protected:
    void SetUp() override
    {
        // HeaderRules leaves its last forced values set when it ends, so they have to be taken
        // back here before the next test reads a header.
        qor_lib_debug_forced_duration = -1;
        qor_lib_debug_forced_curtime = -1;
        // A one-letter relative root keeps the expected archive paths short. Building a path does
        // not need the directory to exist.
        copy_field(ejudge_contests_path, "R");
        // Virtual starts are kept in a process-wide table, not in the contest record. A start left
        // by an earlier test would be subtracted from the run times of a user with the same id.
        starttime.ids.clear();
        std::memset(&cur_xml_line, 0, sizeof cur_xml_line);
        qor_err = 0;
        // With an empty directory name the runlog would be written as /external.xml, outside the
        // test's own directory.
        ASSERT_NE("", dir_);
        c_ = new_contest();
        ASSERT_NE(nullptr, c_);
    }

    void TearDown() override
    {
        qor_free(c_);
    }

    // Each call writes to the same path, so a later text replaces the earlier one and a test can
    // read many runlogs in turn.
    std::string write(const std::string &text)
    {
        const std::string path = dir_ + "/external.xml";
        qor_test::write_file(path, text);
        return path;
    }

    // Reads the lines of text as a whole runlog into c_: after "<runlog>" unless text
    // begins with a runlog start tag of its own, and before "</runlog>".
    int read_text(const std::string &text)
    {
        // The comparison looks at the first seven characters alone. A runlog tag further down, as
        // in IgnoresElementsOfOtherShapes, does not count as the text's own head, and such a text
        // is still wrapped.
        const bool has_head = text.compare(0, 7, "<runlog") == 0;
        return read_file(std::string(has_head ? "" : "<runlog>\n") + text + "</runlog>\n");
    }

    // Reads text, as it stands, as the runlog file into c_.
    int read_file(const std::string &text)
    {
        // Adds no start or end tag, so tests of cut or foreign files use this one. It returns the
        // reader's own result: EJ_RUNLOG_READ, which is 0, for a whole runlog, and a different
        // value otherwise.
        return qor_read_ej_ext(c_, write(text).c_str());
    }

    // The archive paths of submission k.
    std::string source_path(int k) const
    {
        // The buffer starts empty and is far longer than the paths built here, so the length that
        // ej_source_path returns need not be checked. ArchivePathsAreNeverCut tests short buffers.
        char buf[2000] = "";
        ej_source_path(c_, k, buf, sizeof buf);
        return buf;
    }
    std::string report_path(int k) const
    {
        char buf[2000] = "";
        ej_report_path(c_, k, buf, sizeof buf);
        return buf;
    }

    // Members are initialised in the order they are declared, so tmp_ has to stand before dir_,
    // which takes its path.
    const qor_test::temp_dir tmp_{"ej_runlog_test"};
    const std::string dir_ = tmp_.path();
    contest *c_ = nullptr;
};

// The scanner's records of two lines hold the same element, kind and attributes.
void expect_same_line(const xml_line &a, const xml_line &b)
{
    EXPECT_STREQ(a.name, b.name);
    EXPECT_EQ(a.kind, b.kind);
    // The fatal check leaves this helper when the counts differ, so the loop does not compare
    // attributes that one of the two lines lacks.
    ASSERT_EQ(a.n_attrs, b.n_attrs);
    for (int k = 0; k < a.n_attrs; k++) {
        EXPECT_STREQ(a.attrs[k].name, b.attrs[k].name);
        EXPECT_STREQ(a.attrs[k].value, b.attrs[k].value);
    }
}

// Gives the moment the reader should find for a date in local time. Years count from 1900 and
// months from 0 in std::tm, so 2012/03 is stored as 112 and 2.
time_t local_time(int y, int mo, int d, int h, int mi, int s)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A negative value lets mktime decide whether summer time applies on that date. With 0, a date
    // in summer would come out an hour off in zones that have it.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TEST_F(EjRunlog, TimeConvertReadsSlashAndDashForms)
{
    struct time_case {
        const char *text;
        int y, mo, d, h, mi, s;
    };
    // Parts left out at the end count as zero: a date alone is midnight, and "2012/03/01 10" is
    // ten o'clock sharp.
    const time_case cases[] = {
        {"2012/03/01 10:00:00", 2012, 3, 1, 10, 0, 0},
        {"2012-03-01 10:00:00", 2012, 3, 1, 10, 0, 0},
        {"2023-11-05 23:59:58", 2023, 11, 5, 23, 59, 58},
        {"2012/03/01", 2012, 3, 1, 0, 0, 0},
        {"2012/03/01 10", 2012, 3, 1, 10, 0, 0},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(local_time(t.y, t.mo, t.d, t.h, t.mi, t.s), ej_time_convert(t.text));
    }
    // Text that holds no date, and a null pointer, both give 0, the same value the header uses for
    // a time that is absent.
    EXPECT_EQ(0, ej_time_convert(""));
    EXPECT_EQ(0, ej_time_convert("soon"));
    EXPECT_EQ(0, ej_time_convert(nullptr));
    // out-of-range parts neither overflow nor wrap into the int range
    ej_time_convert("99999999999999999999/99999999999/-99999999999 2147483647:-2147483648:1");
}

// The freeze lengths may be written as dates counted from the start of 1970, so 01:00:00 means
// 3600 seconds. They must not be read as local time: in the zone MSK-3 that moment is 22:00 UTC of
// the day before, which would give -7200.
TEST_F(EjRunlog, FogLengthIsTheSameInEveryTimeZone)
{
    {
        // The inner braces end the life of tz_var before the last tzset(), so the zone is read
        // once more after the changes of this test are over.
        const qor_test::scoped_env tz_var("TZ");
        for (const char *tz : {"UTC0", "MSK-3", "EST5EDT", "NZST-12NZDT"}) {
            SCOPED_TRACE(tz);
            tz_var.set(tz);
            // The C library keeps the zone it last read, so tzset() makes it look at the new value
            // of TZ.
            tzset();
            ASSERT_EQ(0, read_text("<runlog duration=\"18000\" fog_time=\"1970/01/01 01:00:00\" "
                                   "unfog_time=\"1970-01-01 00:30:00\">\n"));
            EXPECT_EQ(3600, c_->fog_time);
            EXPECT_EQ(1800, c_->unfog_time);
        }
    }
    tzset();
}

// Each row gives a header and what must come out of it. When the header has no duration, fog_time
// becomes the duration and unfog_time becomes the fog length, but only if it is shorter than the
// new duration: 1800 against 3600 is kept, 7200 is dropped. Elapsed time runs from the start to
// the current time, or to the stop if there is one.
TEST_F(EjRunlog, HeaderRules)
{
    struct header_case {
        const char *name;
        int forced_duration, forced_curtime;
        const char *times;
        const char *attrs;
        int duration, fog_time, unfog_time, elapsed;
        bool stopped;
    };
    // The blank at the end separates these attributes from the ones that are joined on in the
    // loop.
    const char *const running = "start_time=\"2012/03/01 10:00:00\" "
                                "current_time=\"2012/03/01 11:30:00\" ";
    const char *const dashes = "start_time=\"2012-03-01 10:00:00\" "
                               "current_time=\"2012-03-01 11:30:00\" ";
    // The stop at 15:00 is later than the current time of 11:30, and the stop is what counts:
    // 15:00 less 10:00 gives 18000 seconds, not 5400.
    const char *const stopped = "start_time=\"2012/03/01 10:00:00\" "
                                "current_time=\"2012/03/01 11:30:00\" "
                                "stop_time=\"2012/03/01 15:00:00\" ";
    // A forced moment inside the contest takes the stop away: with 600 the contest counts as
    // running and 600 seconds have passed. A moment past the end, 20000 against 18000, leaves the
    // stop and the 18000 as they were.
    const header_case cases[] = {
        // name, forced duration, forced moment, times, attributes,
        // duration, fog, unfog, elapsed, stopped
        {"running contest", -1, -1, running, "duration=\"18000\"", 18000, 0, 0, 5400, false},
        {"stopped contest", -1, -1, stopped, "duration=\"18000\"", 18000, 0, 0, 18000, true},
        {"dash date-times", -1, -1, dashes, "duration=\"18000\"", 18000, 0, 0, 5400, false},
        {"lengths move up, unfog 7200 dropped", -1, -1, running,
         "fog_time=\"1970/01/01 01:00:00\" unfog_time=\"1970/01/01 02:00:00\"", 3600, 0, 0, 5400,
         false},
        {"lengths move up", -1, -1, running,
         "fog_time=\"1970/01/01 01:00:00\" unfog_time=\"1970/01/01 00:30:00\"", 3600, 1800, 0, 5400,
         false},
        {"plain seconds", -1, -1, running,
         "duration=\"18000\" fog_time=\"3600\" unfog_time=\"600\"", 18000, 3600, 600, 5400, false},
        {"plain seconds move up", -1, -1, running, "fog_time=\"3600\" unfog_time=\"7200\"", 3600, 0,
         0, 5400, false},
        {"forced duration", 7200, -1, running, "duration=\"18000\"", 7200, 0, 0, 5400, false},
        {"forced moment", -1, 600, stopped, "duration=\"18000\"", 18000, 0, 0, 600, false},
        {"forced moment past the end keeps the stop", -1, 20000, stopped, "duration=\"18000\"",
         18000, 0, 0, 18000, true},
    };
    // There is no init_contest between the rows. The record has no root_dir, so each read empties
    // it first.
    for (const auto &h : cases) {
        SCOPED_TRACE(h.name);
        qor_lib_debug_forced_duration = h.forced_duration;
        qor_lib_debug_forced_curtime = h.forced_curtime;
        ASSERT_EQ(0,
                  read_text(std::string("<runlog contest_id=\"5\" ") + h.times + h.attrs + ">\n"));
        EXPECT_EQ(5, c_->contest_id);
        EXPECT_EQ(h.duration, c_->duration);
        EXPECT_EQ(h.fog_time, c_->fog_time);
        EXPECT_EQ(h.unfog_time, c_->unfog_time);
        EXPECT_EQ(h.elapsed, c_->elapsed);
        EXPECT_EQ(h.stopped, c_->stop_time != 0);
        EXPECT_EQ(local_time(2012, 3, 1, 10, 0, 0), c_->start_time);
    }
}

// A filled root_dir marks a contest whose configuration was loaded, and then a header with no
// duration leaves the configured one alone. Without it the record is a runlog by itself, and the
// old length is dropped. A length in the header wins over the configured one.
TEST_F(EjRunlog, HeaderWithoutDurationKeepsTheConfiguredOne)
{
    const std::string header = "<runlog start_time=\"2012/03/01 10:00:00\" "
                               "current_time=\"2012/03/01 14:30:00\">\n";
    copy_field(c_->root_dir, "000005"); // loaded from its configuration
    c_->duration = 18000;               // serve.cfg's contest_time = 300
    ASSERT_EQ(0, read_text(header));
    EXPECT_EQ(18000, c_->duration);
    // From 10:00 to 14:30 is 16200 seconds, still inside the kept 18000.
    EXPECT_EQ(16200, c_->elapsed);

    c_->root_dir[0] = '\0'; // a runlog by itself: no length
    ASSERT_EQ(0, read_text(header));
    EXPECT_EQ(0, c_->duration);

    copy_field(c_->root_dir, "000005"); // the header's own length wins
    c_->duration = 18000;
    ASSERT_EQ(0, read_text("<runlog start_time=\"2012/03/01 10:00:00\" duration=\"7200\">\n"));
    EXPECT_EQ(7200, c_->duration);
}

// An absent time is stored as 0, and the elapsed time also stays 0 when there is neither a start
// nor a current time to count from.
TEST_F(EjRunlog, AbsentHeaderTimesAreZero)
{
    ASSERT_EQ(0, read_text("<runlog>\n"));
    EXPECT_EQ(0, c_->contest_id);
    EXPECT_EQ(0, c_->start_time);
    EXPECT_EQ(0, c_->current_time);
    EXPECT_EQ(0, c_->stop_time);
    EXPECT_EQ(0, c_->duration);
    EXPECT_EQ(0, c_->elapsed);
}

// The verdict must match in full and in case. So "ok", "WAX" and the empty text all become ST_HZ,
// and so does "AC". VS and IG are no verdicts on a solution and make no submission.
TEST_F(EjRunlog, VerdictTable)
{
    struct verdict_case {
        const char *text;
        int status; // -1: no submission
    };
    const verdict_case cases[] = {
        {"OK", ST_OK}, {"RT", ST_RT},  {"TL", ST_TL}, {"ML", ST_ML}, {"PE", ST_PE},
        {"WA", ST_WA}, {"CF", ST_JE},  {"CE", ST_CE}, {"PT", ST_PT}, {"AC", ST_HZ},
        {"ok", ST_HZ}, {"WAX", ST_HZ}, {"", ST_HZ},   {"VS", -1},    {"IG", -1},
    };
    for (const auto &v : cases) {
        SCOPED_TRACE(v.text);
        // Each row starts from an empty record, so the submission it makes is the one at index 0.
        init_contest(c_);
        ASSERT_EQ(0, read_text(std::string(declarations) +
                               run_line("time=\"100\" score=\"1\" test=\"3\" status=\"" +
                                        std::string(v.text) + "\"")));
        if (v.status < 0) {
            EXPECT_EQ(0, c_->submit_count);
            continue;
        }
        ASSERT_EQ(1, c_->submit_count);
        const submit &s = c_->submit_table[0];
        EXPECT_EQ(v.status, s.status);
        EXPECT_EQ(7, s.run_id);
        EXPECT_EQ(3, s.test);
        EXPECT_EQ(100, s.time);
    }
}

// With passed_mode the test attribute is the count of tests passed, so for WA, RT, TL, ML and PE
// the failed test is one higher: 2 passed means test 3 failed. OK, CE and PT keep the number as
// written, and so does a run whose passed_mode is "no" or absent.
TEST_F(EjRunlog, PassedModeStoresTheFailedTest)
{
    struct passed_case {
        const char *attrs;
        int test;
    };
    const passed_case cases[] = {
        {"status=\"WA\" test=\"2\" passed_mode=\"yes\"", 3},
        {"status=\"RT\" test=\"0\" passed_mode=\"yes\"", 1},
        {"status=\"TL\" test=\"5\" passed_mode=\"yes\"", 6},
        {"status=\"ML\" test=\"1\" passed_mode=\"yes\"", 2},
        {"status=\"PE\" test=\"9\" passed_mode=\"yes\"", 10},
        {"status=\"OK\" test=\"10\" passed_mode=\"yes\"", 10},
        {"status=\"CE\" test=\"0\" passed_mode=\"yes\"", 0},
        {"status=\"PT\" test=\"4\" passed_mode=\"yes\"", 4},
        {"status=\"WA\" test=\"2\" passed_mode=\"no\"", 2},
        {"status=\"WA\" test=\"2\"", 2},
        {"status=\"WA\" test=\"2147483647\" passed_mode=\"yes\"", 2147483647},
    };
    // The last row already holds the largest int. Adding one would overflow, so it is expected to
    // stay as it is.
    for (const auto &p : cases) {
        SCOPED_TRACE(p.attrs);
        init_contest(c_);
        ASSERT_EQ(0, read_text(std::string(declarations) + run_line(p.attrs)));
        ASSERT_EQ(1, c_->submit_count);
        EXPECT_EQ(p.test, c_->submit_table[0].test);
    }
}

// A run with status VS stores the moment when its user began, and later runs of that user count
// from there: 900 less 600 is 300. The run of user 1 at the same moment has no virtual start and
// keeps 900.
TEST_F(EjRunlog, VirtualStartShiftsTheParticipantsRuns)
{
    ASSERT_EQ(0, read_text(std::string(declarations) +
                           "<user id=\"12\" name=\"virtual\"/>\n"
                           "<run run_id=\"1\" time=\"600\" status=\"VS\" user_id=\"12\"/>\n"
                           "<run run_id=\"2\" time=\"900\" status=\"OK\" user_id=\"12\" "
                           "prob_id=\"1\" lang_id=\"1\"/>\n"
                           "<run run_id=\"3\" time=\"900\" status=\"OK\" user_id=\"1\" "
                           "prob_id=\"1\" lang_id=\"1\"/>\n"));
    // The start line itself makes no submission, so submit_table holds just the two OK runs.
    EXPECT_EQ(600, starttime[12]);
    ASSERT_EQ(2, c_->submit_count);
    EXPECT_EQ(12, c_->submit_table[0].user_id);
    EXPECT_EQ(300, c_->submit_table[0].time);
    EXPECT_EQ(ST_OK, c_->submit_table[0].status);
    EXPECT_EQ(900, c_->submit_table[1].time);
}

// A negative score is stored as 0, and attributes that are missing also read as 0. The last run
// has no run_id and no test, yet it is taken, because its user, problem and language are declared.
TEST_F(EjRunlog, ScoresAndMissingNumbers)
{
    ASSERT_EQ(0, read_text(std::string(declarations) +
                           run_line("status=\"OK\" score=\"-5\" time=\"10\"") +
                           run_line("status=\"PT\" score=\"7\"") +
                           "<run user_id=\"1\" prob_id=\"1\" lang_id=\"1\" status=\"WA\"/>\n"));
    ASSERT_EQ(3, c_->submit_count);
    EXPECT_EQ(0, c_->submit_table[0].score);
    EXPECT_EQ(7, c_->submit_table[1].score);
    EXPECT_EQ(0, c_->submit_table[1].time);
    EXPECT_EQ(0, c_->submit_table[2].run_id);
    EXPECT_EQ(0, c_->submit_table[2].test);
}

// The value is the number at the beginning of the text, read with its sign and ended by the first
// byte that is not a digit: "12:00" gives 12 and "2.5" gives 2. Text with no leading number gives
// 0, and a number too large for an int gives INT_MAX. The test attribute carries the values
// because a WA run without passed_mode stores it unchanged.
TEST_F(EjRunlog, NumbersReadAsTheDecimalReaderReadsThem)
{
    struct number_case {
        const char *text;
        int value;
    };
    const number_case cases[] = {
        {"0", 0},
        {"007", 7},
        {"123456789", 123456789},
        {"000000001", 1},
        {"5/", 5},
        {"9:", 9},
        {"4\x80", 4},
        {"1234567890", 1234567890},
        {"2147483648", INT_MAX},
        {"99999999999", INT_MAX},
        {"+7", 7},
        {"-3", -3},
        {"5x", 5},
        {"2.5", 2},
        {"12:00", 12},
        {"x5", 0},
        {"", 0},
        {"-", 0},
    };
    std::string text = declarations;
    for (const auto &t : cases)
        text += run_line(std::string("status=\"WA\" test=\"") + t.text + "\"");
    ASSERT_EQ(0, read_text(text));
    // If a line were dropped, the rows and the submissions would no longer share an index, so the
    // counts are compared first.
    ASSERT_EQ(static_cast<int>(std::size(cases)), c_->submit_count);
    for (size_t k = 0; k < std::size(cases); k++)
        EXPECT_EQ(cases[k].value, c_->submit_table[k].test) << cases[k].text;
}

// The three directories are base 32 digits of the run number divided by 32, 0 to 9 and then A to
// V, and the file name is the whole number in at least six decimal digits. For 100000 they are 3
// (of 32768), 1 (of 1024) and 21 (of 32), which is written L. The top digit wraps at 32, so
// 1048576 is back at 0/0/0.
TEST_F(EjRunlog, ArchivePathsUseBase32Directories)
{
    struct path_case {
        int run_id;
        const char *dirs_and_name;
    };
    const path_case cases[] = {
        {5, "0/0/0/000005"},        {31, "0/0/0/000031"},       {32, "0/0/1/000032"},
        {1024, "0/1/0/001024"},     {32768, "1/0/0/032768"},    {100000, "3/1/L/100000"},
        {1048575, "V/V/V/1048575"}, {1048576, "0/0/0/1048576"},
    };
    std::string text = std::string("<runlog contest_id=\"5\">\n") + declarations;
    for (const auto &p : cases)
        text += "<run run_id=\"" + std::to_string(p.run_id) +
                "\" status=\"OK\" user_id=\"1\" prob_id=\"1\" lang_id=\"1\"/>\n";
    ASSERT_EQ(0, read_text(text));
    ASSERT_EQ(static_cast<int>(std::size(cases)), c_->submit_count);
    for (int i = 0; i < c_->submit_count; i++) {
        SCOPED_TRACE(cases[i].run_id);
        EXPECT_EQ(std::string("R/5/var/archive/runs/") + cases[i].dirs_and_name, source_path(i));
        EXPECT_EQ(std::string("R/5/var/archive/xmlreports/") + cases[i].dirs_and_name,
                  report_path(i));
    }
}

// Takes the longest value for each part of the path: a root that fills its field, the smallest int
// as the contest number and the largest as the run number. The path must still come out whole.
TEST_F(EjRunlog, ArchivePathsAreNeverCut)
{
    // One byte of the field is left for the terminating null, so copy_field can store this root
    // uncut.
    const std::string root(sizeof ejudge_contests_path - 1, 'r');
    copy_field(ejudge_contests_path, root.c_str());
    ASSERT_EQ(0, read_text(std::string("<runlog contest_id=\"-2147483648\">\n") + declarations +
                           "<run run_id=\"2147483647\" status=\"OK\" user_id=\"1\" "
                           "prob_id=\"1\" lang_id=\"1\"/>\n"));
    ASSERT_EQ(1, c_->submit_count);
    const std::string report = root + "/-2147483648/var/archive/xmlreports/V/V/V/2147483647";
    EXPECT_EQ(report, report_path(0));
    EXPECT_EQ(root + "/-2147483648/var/archive/runs/V/V/V/2147483647", source_path(0));
    // a short buffer gets the start of the path and learns its whole length
    char cut[8];
    // The return value is the length of the whole path, as with snprintf, so a caller can tell
    // that its buffer was too short. Of the 8 bytes, 7 hold text.
    EXPECT_EQ(static_cast<int>(report.size()), ej_report_path(c_, 0, cut, sizeof cut));
    EXPECT_EQ(report.substr(0, 7), cut);
    // There is one submission, so index 1 is past the end. The result is -1 and the buffer is
    // emptied, which clears the start of the path that the call before left in it.
    EXPECT_EQ(-1, ej_source_path(c_, 1, cut, sizeof cut));
    EXPECT_STREQ("", cut);
}

// ejudge keeps a contest's run archive in the contest directory that holds its
// runlog, whatever that directory is called and whatever number the header gives:
// the sites of one contest may each call it contest 1. A run merged into another
// contest keeps its own archive.
TEST_F(EjRunlog, ArchiveIsBesideTheRunlog)
{
    const std::string header = "<runlog contest_id=\"1\">\n";
    const std::string sites[] = {dir_ + "/north", dir_ + "/south"};
    contest *const south = new_contest();
    ASSERT_NE(nullptr, south);
    contest *const records[] = {c_, south};
    // The two sites get different users (2 and 3) and runs (40 and 41), but share the problem, the
    // language, user 1 and the contest number. The number can therefore not tell the archives
    // apart after the merge.
    for (int i = 0; i < 2; i++) {
        std::filesystem::create_directories(sites[i] + "/var/status/dir");
        const std::string runlog = sites[i] + "/var/status/dir/external.xml";
        ASSERT_TRUE(qor_test::write_file(
            runlog, header + declarations + "<user id=\"" + std::to_string(2 + i) +
                        "\" name=\"site\"/>\n<run run_id=\"" + std::to_string(40 + i) +
                        "\" time=\"" + std::to_string(60 + i) + "\" status=\"OK\" user_id=\"" +
                        std::to_string(2 + i) + "\" prob_id=\"1\" lang_id=\"1\"/>\n</runlog>\n"));
        ASSERT_EQ(0, qor_read_ej_ext(records[i], runlog.c_str()));
    }
    EXPECT_EQ(sites[0] + "/var/archive/runs/0/0/1/000040", source_path(0));
    EXPECT_EQ(sites[0] + "/var/archive/xmlreports/0/0/1/000040", report_path(0));

    // The runs of south are added to c_, and south is freed before the paths are asked for. What a
    // merged run needs to find its archive must therefore be in c_ by then.
    ASSERT_EQ(0, qor_join_contests(south, c_));
    qor_free(south);
    ASSERT_EQ(2, c_->submit_count);
    EXPECT_EQ(sites[0] + "/var/archive/runs/0/0/1/000040", source_path(0));
    EXPECT_EQ(sites[1] + "/var/archive/runs/0/0/1/000041", source_path(1));
}

// Returns the text of a file, compressed or plain: zlib's gzopen reads a file that has no gzip
// header as it stands. A failed open gives a text that no expected source equals, so it shows up
// in the failure message.
std::string read_gz(const std::string &path)
{
    const gzFile f = gzopen(path.c_str(), "r");
    if (!f)
        return "(cannot open)";
    char buf[1000];
    std::string text;
    while (gzgets(f, buf, sizeof buf))
        text += buf;
    gzclose(f);
    return text;
}

// ej_source_path gives the archive name without an ending. It does not look whether the file is
// stored compressed, so the test adds ".gz" for run 1 itself.
TEST_F(EjRunlog, ArchivePathsFindTheArchivedSources)
{
    copy_field(ejudge_contests_path, (data_dir() + "/contests").c_str());
    const std::string runlog = data_dir() + "/contests/olymp5/var/status/dir/external.xml";
    ASSERT_EQ(0, qor_read_ej_ext(c_, runlog.c_str()));
    ASSERT_GE(c_->submit_count, 2);
    // run 0 is stored plain, run 1 compressed beside its archive name
    EXPECT_EQ("int main() { return 0; }\n", read_gz(source_path(0)));
    EXPECT_EQ("program b; begin end.\n", read_gz(source_path(1) + ".gz"));
}

// Reads the runlog directly, without the configuration, so the name, times and tables checked here
// come from the runlog alone. The test of ReadProblemset loads the same contest through its
// description.
TEST_F(EjRunlog, ReadsTheFixtureRunlog)
{
    const std::string runlog = data_dir() + "/contests/olymp5/var/status/dir/external.xml";
    ASSERT_EQ(0, qor_read_ej_ext(c_, runlog.c_str()));
    EXPECT_STREQ("Spring Olympiad", c_->name);
    EXPECT_EQ(5, c_->contest_id);
    EXPECT_EQ(3600, c_->fog_time);
    EXPECT_EQ(5400, c_->elapsed);
    EXPECT_EQ(3, c_->user_count);
    EXPECT_EQ(4, c_->problem_count);
    EXPECT_EQ(2, c_->language_count);
    EXPECT_STREQ("cpp", c_->language_table[0].ext);

    struct run_case {
        int run_id, user_id, prob_id, status, test, time;
    };
    // VS (2) and IG (4) make no submission; run 6 names an undeclared user
    const run_case runs[] = {
        {0, 12, 1, ST_OK, 0, 600},
        {1, 13, 2, ST_WA, 3, 700},
        {3, 14, 3, ST_TL, 5, 300},
        {5, 13, 4, ST_CE, 0, 1700},
    };
    // The loop below indexes runs by submission, so the counts must agree before it starts.
    ASSERT_EQ(static_cast<int>(std::size(runs)), c_->submit_count);
    for (int i = 0; i < c_->submit_count; i++) {
        SCOPED_TRACE(i);
        const submit &s = c_->submit_table[i];
        EXPECT_EQ(runs[i].run_id, s.run_id);
        EXPECT_EQ(runs[i].user_id, s.user_id);
        EXPECT_EQ(runs[i].prob_id, s.prob_id);
        EXPECT_EQ(runs[i].status, s.status);
        EXPECT_EQ(runs[i].test, s.test);
        EXPECT_EQ(runs[i].time, s.time);
    }
}

// A bad entry is skipped and the file still reads as whole, with result 0. Refused are negative
// ids, a second problem with an id already in use, and runs that name an undeclared user, problem
// or language. The declared entries stay as they were, so the first problem keeps the name Apples.
TEST_F(EjRunlog, RefusesNegativeIdsAndUndeclaredReferences)
{
    struct refused_case {
        const char *line;
    };
    const refused_case cases[] = {
        {"<user id=\"-1\" name=\"x\"/>"},
        {"<problem id=\"-1\" short_name=\"X\" long_name=\"X\"/>"},
        {"<problem id=\"1\" short_name=\"Z\" long_name=\"Second with the same id\"/>"},
        {"<language id=\"-1\" short_name=\"x\" long_name=\"x\"/>"},
        {"<run run_id=\"-1\" status=\"OK\" user_id=\"1\" prob_id=\"1\" lang_id=\"1\"/>"},
        {"<run run_id=\"1\" status=\"OK\" user_id=\"2\" prob_id=\"1\" lang_id=\"1\"/>"},
        {"<run run_id=\"1\" status=\"OK\" user_id=\"1\" prob_id=\"2\" lang_id=\"1\"/>"},
        {"<run run_id=\"1\" status=\"OK\" user_id=\"1\" prob_id=\"1\" lang_id=\"2\"/>"},
        {"<run run_id=\"1\" status=\"OK\" user_id=\"30000\" prob_id=\"1\" lang_id=\"1\"/>"},
        {"<run run_id=\"1\" status=\"OK\" user_id=\"1\" prob_id=\"10000\" lang_id=\"1\"/>"},
        {"<run run_id=\"1\" status=\"OK\" user_id=\"1\" prob_id=\"1\" lang_id=\"-5\"/>"},
        {"<run run_id=\"1\" status=\"VS\" user_id=\"30000\" time=\"5\"/>"},
        {"<run run_id=\"1\" status=\"VS\" user_id=\"-1\" time=\"5\"/>"},
    };
    for (const auto &r : cases) {
        SCOPED_TRACE(r.line);
        init_contest(c_);
        ASSERT_EQ(0, read_text(std::string(declarations) + r.line + "\n"));
        EXPECT_EQ(1, c_->user_count);
        EXPECT_EQ(1, c_->problem_count);
        EXPECT_STREQ("Apples", c_->problem_table[0].long_name);
        EXPECT_EQ(1, c_->language_count);
        EXPECT_EQ(0, c_->submit_count);
    }
}

// Ids are looked up, not used as plain array positions, so they may be far larger than the tables.
// The start at 60 counts for the large id too, which turns 100 into 40.
TEST_F(EjRunlog, TakesIdsOfAnySize)
{
    ASSERT_EQ(0, read_text("<user id=\"31001\" name=\"site-wide\"/>\n"
                           "<user id=\"99999999999999\" name=\"clamped\"/>\n"
                           "<problem id=\"10000\" short_name=\"X\" long_name=\"X\"/>\n"
                           "<language id=\"1000000\" short_name=\"gcc\" long_name=\"C\"/>\n"
                           "<run run_id=\"1\" status=\"VS\" user_id=\"31001\" time=\"60\"/>\n"
                           "<run run_id=\"2\" status=\"OK\" user_id=\"31001\" prob_id=\"10000\" "
                           "lang_id=\"1000000\" time=\"100\"/>\n"
                           "<run run_id=\"3\" status=\"WA\" user_id=\"2147483647\" "
                           "prob_id=\"10000\" lang_id=\"1000000\" time=\"200\"/>\n"));
    ASSERT_EQ(2, c_->user_count);
    EXPECT_EQ(&c_->user_table[0], c_->user_by_id[31001]);
    // 99999999999999 does not fit an int and is stored as INT_MAX. The run of user 2147483647
    // therefore finds this user.
    EXPECT_EQ(&c_->user_table[1], c_->user_by_id[INT_MAX]);
    EXPECT_EQ(0, c_->problem_by_id[10000]);
    EXPECT_EQ(0, c_->language_by_id[1000000]);
    EXPECT_EQ(60, starttime[31001]);
    ASSERT_EQ(2, c_->submit_count);
    EXPECT_EQ(40, c_->submit_table[0].time);
    EXPECT_EQ(INT_MAX, c_->submit_table[1].user_id);
}

// Each loop runs to the capacity inclusive, so each of the four tables is offered one entry too
// many. The tables must stop at their limit and the read must say that the runlog was too large.
TEST_F(EjRunlog, TablesStopAtTheirCapacity)
{
    std::string text;
    for (int i = 0; i <= MAX_USERS; i++)
        text += "<user id=\"" + std::to_string(i) + "\" name=\"u\"/>\n";
    for (int i = 0; i <= MAX_PROBLEMS; i++)
        text += "<problem id=\"" + std::to_string(i) + "\" short_name=\"P\" long_name=\"P\"/>\n";
    for (int i = 0; i <= MAX_LANGUAGES; i++)
        text += "<language id=\"" + std::to_string(i) + "\" short_name=\"gcc\" long_name=\"C\"/>\n";
    for (int i = 0; i <= MAX_SUBMITS; i++)
        text += "<run run_id=\"" + std::to_string(i) +
                "\" status=\"OK\" user_id=\"0\" prob_id=\"0\" lang_id=\"0\"/>\n";
    ASSERT_EQ(-2, read_text(text));
    EXPECT_EQ(MAX_USERS, c_->user_count);
    // The entry past the limit must not be found by its id either. The user lookup gives a null
    // pointer for an unknown id, the problem lookup gives -1.
    EXPECT_EQ(nullptr, c_->user_by_id[MAX_USERS]);
    EXPECT_EQ(MAX_PROBLEMS, c_->problem_count);
    EXPECT_EQ(-1, c_->problem_by_id[MAX_PROBLEMS]);
    EXPECT_EQ(MAX_LANGUAGES, c_->language_count);
    EXPECT_EQ(MAX_SUBMITS, c_->submit_count);
    ASSERT_NE(nullptr, ej_too_large.what);
    EXPECT_STREQ("runs", ej_too_large.what);
    // The count is the number of runs in the file, the ones left out included, so that it can be
    // set against the limit.
    EXPECT_EQ(MAX_SUBMITS + 1, ej_too_large.count);
    EXPECT_EQ(MAX_SUBMITS, ej_too_large.limit);

    // cut short, the same lines are no runlog at all, though what overflowed is noted
    init_contest(c_);
    EXPECT_EQ(EJ_RUNLOG_NOT_WHOLE, read_file("<runlog>\n" + text));
    ASSERT_NE(nullptr, ej_too_large.what);
    EXPECT_STREQ("runs", ej_too_large.what);
}

// Virtual starts fill the process-wide start table, not the users' table: a
// runlog of few users whose starts do not fit says so, with their own count.
TEST_F(EjRunlog, VirtualStartsPastTheirTableAreCountedApart)
{
    // The start table takes three quarters of its slots, and the limit reported below is this same
    // number.
    const int table = USER_ID_SLOTS / 4 * 3;
    // Four users are declared: one from the common declarations and ids 2 to 4. The starts use ids
    // from 100 up, which no user line declares, so the user table stays nearly empty while the
    // start table fills.
    std::string text = declarations;
    for (int id = 2; id <= 4; id++)
        text += "<user id=\"" + std::to_string(id) + "\" name=\"u\"/>\n";
    for (int i = 0; i < table + 2; i++)
        text += "<run run_id=\"" + std::to_string(i) + "\" status=\"VS\" user_id=\"" +
                std::to_string(100 + i) + "\" time=\"5\"/>\n";
    // a second start of one id counts once
    text += "<run run_id=\"0\" status=\"VS\" user_id=\"" + std::to_string(100 + table + 1) +
            "\" time=\"6\"/>\n";
    ASSERT_EQ(EJ_RUNLOG_TOO_LARGE, read_text(text));
    EXPECT_EQ(4, c_->user_count);
    ASSERT_NE(nullptr, ej_too_large.what);
    EXPECT_STREQ("virtual starts", ej_too_large.what);
    // Two more distinct ids than fit are started. The repeated one at the end adds nothing, so the
    // count is table + 2 and not table + 3.
    EXPECT_EQ(table + 2, ej_too_large.count);
    EXPECT_EQ(table, ej_too_large.limit);

    // the starts that fit are no overflow
    init_contest(c_);
    // Finds the first start that does not fit, the one with id 100 + table. The next line cuts
    // back to the last line feed before it, which leaves whole lines and exactly as many starts as
    // the table holds.
    const std::string fits = text.substr(0, text.find("user_id=\"" + std::to_string(100 + table)));
    ASSERT_EQ(EJ_RUNLOG_READ, read_text(fits.substr(0, fits.rfind('\n') + 1)));
    // A read without overflow also clears the note that the read before it left.
    EXPECT_EQ(nullptr, ej_too_large.what);
}

// A problem line is matched to a configured problem by its long name, with case counted. Cherries
// takes over entry 2, which gets the id 30 and keeps its configured short name and limit. Dates
// and the lower-case cherries match nothing and are appended at 3 and 4.
TEST_F(EjRunlog, ConfiguredProblemsBindByLongName)
{
    // The directory name keeps the read from emptying the record, which would drop the three
    // problems set up below.
    copy_field(c_->root_dir, "olymp5");
    c_->config_loaded = 1;
    c_->problem_count = 3;
    const char *const names[] = {"Apples", "Bananas", "Cherries"};
    for (int i = 0; i < 3; i++) {
        init_problem(&c_->problem_table[i]);
        copy_field(c_->problem_table[i].long_name, names[i]);
        copy_field(c_->problem_table[i].short_name, "cfg");
        c_->problem_table[i].time_limit = 1000 * (i + 1);
    }
    ASSERT_EQ(0, read_text("<problem id=\"30\" short_name=\"C\" long_name=\"Cherries\"/>\n"
                           "<problem id=\"40\" short_name=\"D\" long_name=\"Dates\"/>\n"
                           "<problem id=\"50\" short_name=\"c\" long_name=\"cherries\"/>\n"));
    EXPECT_EQ(5, c_->problem_count);
    EXPECT_EQ(2, c_->problem_by_id[30]);
    EXPECT_EQ(30, c_->problem_table[2].id);
    EXPECT_STREQ("cfg", c_->problem_table[2].short_name);
    EXPECT_EQ(3000, c_->problem_table[2].time_limit);
    EXPECT_EQ(3, c_->problem_by_id[40]);
    EXPECT_STREQ("D", c_->problem_table[3].short_name);
    EXPECT_EQ(4, c_->problem_by_id[50]);
}

// An id from the configuration is tried before the name, and cfg_id 0 stands for a problem that
// has none. Names are compared after decoding both sides: &amp; in the runlog meets a bare &, and
// &quot; meets the backslash and quote of serve.cfg.
TEST_F(EjRunlog, ConfiguredProblemsBindByIdThenByDecodedName)
{
    copy_field(c_->root_dir, "olymp5");
    c_->config_loaded = 1;
    c_->problem_count = 4;
    struct configured {
        int cfg_id;
        const char *long_name;
    };
    // as serve.cfg stores them: C escapes kept, "&" bare
    const configured cfg[] = {{0, "Queue & Stack"},
                              {0, "Guess the \\\"Secret\\\" Number"},
                              {7, "Renamed since"},
                              {0, "Dollars $ and <tags>"}};
    for (int i = 0; i < 4; i++) {
        init_problem(&c_->problem_table[i]);
        copy_field(c_->problem_table[i].long_name, cfg[i].long_name);
        c_->problem_table[i].cfg_id = cfg[i].cfg_id;
    }
    ASSERT_EQ(0, read_text("<problem id=\"1\" short_name=\"A\" long_name=\"Queue &amp; Stack\"/>\n"
                           "<problem id=\"2\" short_name=\"B\" "
                           "long_name=\"Guess the &quot;Secret&quot; Number\"/>\n"
                           "<problem id=\"7\" short_name=\"C\" long_name=\"Old name\"/>\n"
                           "<problem id=\"8\" short_name=\"D\" long_name=\"Renamed since\"/>\n"
                           "<problem id=\"9\" short_name=\"E\" "
                           "long_name=\"Dollars &#36; and &lt;tags&gt;\"/>\n"));
    EXPECT_EQ(0, c_->problem_by_id[1]);
    EXPECT_EQ(1, c_->problem_by_id[2]);
    EXPECT_EQ(2, c_->problem_by_id[7]); // by its id, whatever the name
    EXPECT_EQ(4, c_->problem_by_id[8]); // a problem with an id is never taken by name
    EXPECT_EQ(3, c_->problem_by_id[9]);
    // The four configured problems all found their line. The one appended is id 8, whose name
    // equals that of a problem bound by its id 7.
    EXPECT_EQ(5, c_->problem_count);
    EXPECT_STREQ("Queue & Stack", c_->problem_table[0].long_name); // stored names stay
    EXPECT_STREQ("Renamed since", c_->problem_table[4].long_name);
}

// header_freeze records which of the two attributes were present, not whether they were above
// zero: unfog_time="0" sets its bit like any other value.
TEST_F(EjRunlog, HeaderTellsWhichFreezeLengthsItGave)
{
    struct fog_case {
        const char *attrs;
        int bits;
    };
    const fog_case cases[] = {
        {"", 0},
        {" fog_time=\"1970/01/01 01:00:00\"", hf_fog},
        {" unfog_time=\"0\"", hf_unfog},
        {" fog_time=\"0\" unfog_time=\"1970/01/01 00:30:00\"", hf_fog | hf_unfog},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.attrs);
        // The bits are 0 to 3, so the preset -1 shows that the reader sets the field even when the
        // header gives neither length.
        c_->header_freeze = -1;
        ASSERT_EQ(0, read_text(std::string("<runlog duration=\"18000\"") + t.attrs + ">\n"));
        EXPECT_EQ(t.bits, c_->header_freeze);
    }
}

// Fourteen letters are cut to the ten the short name holds, and 300 to the 99 of the long name. In
// both fields the last byte is left for the terminating null.
TEST_F(EjRunlog, ProblemNamesAreCutToTheirFields)
{
    const std::string long_text(300, 'n');
    ASSERT_EQ(0, read_text("<problem id=\"1\" short_name=\"ABCDEFGHIJKLMN\" long_name=\"" +
                           long_text + "\"/>\n"));
    EXPECT_STREQ("ABCDEFGHIJ", c_->problem_table[0].short_name);
    EXPECT_EQ(99u, std::strlen(c_->problem_table[0].long_name));
}

// A line longer than the line buffer is read as a whole, whatever its kind: its
// element stays, with every attribute after the long one, and each value is cut to
// its field as a short line's is.
TEST_F(EjRunlog, LongLinesAreReadWholeAndCutToTheirFields)
{
    const std::string n3000(3000, 'n');
    // Used between attributes and after a closing tag, so that a line can also be long without any
    // long value in it.
    const std::string blanks(5000, ' ');
    const std::string text =
        "<runlog note=\"" + std::string(2000, 'x') + "\" contest_id=\"5\" duration=\"18000\">\n" +
        "<name>" + std::string(3000, 'c') + "</name>\n" +
        // past the window; past a whole read block; the name after a long one
        "<user id=\"1\" name=\"" + n3000 + "\"/>\n" + "<user name=\"" + std::string(40000, 'h') +
        "\" id=\"2\"/>\n" + "<user id=\"3\"" + blanks + "name=\"Blanks\"" + blanks + "/>\n" +
        // a backslash where the value is cut must not hide its closing quote
        "<user id=\"4\" name=\"" + std::string(1000, 'b') + "\\" + std::string(500, 'b') +
        "\"/>\n" + "<user id=\"5\" " + std::string(3000, 'a') +
        "=\"x\" name=\"After a long attribute\"/>\n" + "<problem long_name=\"" + n3000 +
        "\" id=\"1\" short_name=\"A\"/>\n" + "<language id=\"2\" short_name=\"g++\" long_name=\"" +
        n3000 + "\"/>\n" + "<run sha1=\"" + std::string(2000, 'f') +
        "\" run_id=\"7\" time=\"60\" status=\"OK\" user_id=\"2\" prob_id=\"1\" lang_id=\"2\"/>\n" +
        "<run run_id=\"8\" time=\"90\" status=\"WA\" user_id=\"1\" prob_id=\"1\" lang_id=\"2\" "
        "test=\"3\"/>" +
        blanks + "\n";
    ASSERT_EQ(0, read_text(text));
    // These two attributes stand after a note of 2000 characters in the header, so they are lost
    // if the line is cut at the buffer's length.
    EXPECT_EQ(5, c_->contest_id);
    EXPECT_EQ(18000, c_->duration);
    EXPECT_EQ(std::string(sizeof c_->name - 1, 'c'), c_->name);

    // Each long name in the text exceeds the field, so the stored one must be the field's size
    // less the null.
    const size_t name_field = sizeof c_->user_table[0].name - 1;
    const std::pair<int, std::string> users[] = {
        {1, std::string(name_field, 'n')}, {2, std::string(name_field, 'h')}, {3, "Blanks"},
        {4, std::string(name_field, 'b')}, {5, "After a long attribute"},
    };
    ASSERT_EQ(static_cast<int>(std::size(users)), c_->user_count);
    for (int i = 0; i < c_->user_count; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(users[i].first, c_->user_table[i].id);
        EXPECT_EQ(users[i].second, c_->user_table[i].name);
    }
    ASSERT_EQ(1, c_->problem_count);
    EXPECT_EQ(0, c_->problem_by_id[1]);
    EXPECT_STREQ("A", c_->problem_table[0].short_name);
    EXPECT_EQ(std::string(sizeof c_->problem_table[0].long_name - 1, 'n'),
              c_->problem_table[0].long_name);
    ASSERT_EQ(1, c_->language_count);
    EXPECT_EQ(std::string(sizeof c_->language_table[0].long_name - 1, 'n'),
              c_->language_table[0].long_name);
    ASSERT_EQ(2, c_->submit_count);
    // run_id is preceded by an attribute of 2000 characters that the contest does not keep. The
    // values behind it must still be read.
    EXPECT_EQ(7, c_->submit_table[0].run_id);
    EXPECT_EQ(2, c_->submit_table[0].user_id);
    EXPECT_EQ(ST_OK, c_->submit_table[0].status);
    EXPECT_EQ(8, c_->submit_table[1].run_id);
    EXPECT_EQ(ST_WA, c_->submit_table[1].status);
    EXPECT_EQ(3, c_->submit_table[1].test);
}

// A record without root_dir is emptied before the runlog is read, so user 99 goes and user 1 is
// the only one. With a directory set, the read adds to what is there, and users 1 and 2 are both
// counted.
TEST_F(EjRunlog, ResetsOnlyAContestWithoutDirectory)
{
    contest_add_user(c_, 99, "kept?");
    ASSERT_EQ(0, read_text("<user id=\"1\" name=\"u1\"/>\n"));
    EXPECT_EQ(1, c_->user_count);
    EXPECT_EQ(nullptr, c_->user_by_id[99]);

    copy_field(c_->root_dir, "olymp5");
    ASSERT_EQ(0, read_text("<user id=\"2\" name=\"u2\"/>\n"));
    EXPECT_EQ(2, c_->user_count);
}

// The record has no root_dir, so a successful read would empty it. A file that cannot be opened
// gives -1 before that happens, and the user stays.
TEST_F(EjRunlog, UnreadableFileLeavesTheContestAlone)
{
    contest_add_user(c_, 99, "kept");
    EXPECT_EQ(-1, qor_read_ej_ext(c_, (dir_ + "/missing.xml").c_str()));
    EXPECT_EQ(1, c_->user_count);
}

// ejudge renames a new runlog over the old one: a file read at the wrong moment or
// broken is cut short, and a file of another kind may stand in its place. Only a
// whole runlog is read as one; the others give what they hold, and say they are none.
TEST_F(EjRunlog, OnlyAWholeRunlogIsOne)
{
    struct whole_case {
        const char *name;
        std::string text;
        int result;
        int users, runs;
    };
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                             "<runlog contest_id=\"5\" duration=\"18000\">\n";
    // The users element is left open here so that the rows can cut the file inside it. A row that
    // needs it closed adds the end tag or continues with runs.
    const std::string users = "<users>\n  <user id=\"1\" name=\"u1\"/>\n"
                              "  <user id=\"2\" name=\"u2\"/>\n";
    // The common declarations name user 1 a second time. The id is already taken, so rows with
    // this part still count two users.
    const std::string runs = std::string("</users>\n") + declarations + "<runs>\n" +
                             run_line("status=\"OK\"") + run_line("status=\"WA\"");
    // The result and the contents are checked apart: a file that is not whole still gives the
    // entries read from it. A row cut after its run lines has two users and two runs, and entries
    // behind the end tag are counted as well, though they make the runlog not whole.
    const whole_case cases[] = {
        {"whole", head + users + runs + "</runs>\n</runlog>\n", EJ_RUNLOG_READ, 2, 2},
        {"blanks and a comment after the end",
         head + users + "</users>\n</runlog>\n\n  \t\n<!-- by ejudge -->\n", EJ_RUNLOG_READ, 2, 0},
        {"no declaration, no line feed at the end", "<runlog>\n" + users + "</runlog>",
         EJ_RUNLOG_READ, 2, 0},
        {"a comment before the start", "<!-- by ejudge -->\n<runlog>\n" + users + "</runlog>\n",
         EJ_RUNLOG_READ, 2, 0},
        {"a self-closing runlog", head.substr(0, head.size() - 2) + "/>\n", EJ_RUNLOG_READ, 0, 0},
        {"cut after a user line", head + users, EJ_RUNLOG_NOT_WHOLE, 2, 0},
        {"cut after a run line", head + users + runs, EJ_RUNLOG_NOT_WHOLE, 2, 2},
        {"cut inside the end tag", head + users + "</users>\n</runl", EJ_RUNLOG_NOT_WHOLE, 2, 0},
        {"cut before the end tag's '>'", head + users + "</users>\n</runlog", EJ_RUNLOG_NOT_WHOLE,
         2, 0},
        {"an element after the end",
         head + users + "</users>\n</runlog>\n<user id=\"3\" name=\"u3\"/>\n", EJ_RUNLOG_NOT_WHOLE,
         3, 0},
        {"a run after the end", head + users + runs + "</runs>\n</runlog>\n" + run_line(""),
         EJ_RUNLOG_NOT_WHOLE, 2, 3},
        {"empty", "", EJ_RUNLOG_NOT_WHOLE, 0, 0},
        {"only blanks", "\n \n", EJ_RUNLOG_NOT_WHOLE, 0, 0},
        {"only the declaration", "<?xml version=\"1.0\" ?>\n", EJ_RUNLOG_NOT_WHOLE, 0, 0},
        {"the lines without their start", users + "</users>\n</runlog>\n", EJ_RUNLOG_NOT_WHOLE, 2,
         0},
        {"a user read in place first", "<user id=\"1\" name=\"u1\"/>\n</runlog>\n",
         EJ_RUNLOG_NOT_WHOLE, 1, 0},
        {"an end tag alone", "</runlog>\n", EJ_RUNLOG_NOT_WHOLE, 0, 0},
        {"a runlog inside another element", "<contest>\n<runlog>\n" + users + "</runlog>\n",
         EJ_RUNLOG_NOT_WHOLE, 2, 0},
        {"an error page", "<html>\n<body>Service unavailable</body>\n</html>\n",
         EJ_RUNLOG_NOT_WHOLE, 0, 0},
        {"serve.cfg", "contest_time = 300\n\n[problem]\nshort_name = \"A\"\n", EJ_RUNLOG_NOT_WHOLE,
         0, 0},
    };
    for (const auto &w : cases) {
        SCOPED_TRACE(w.name);
        // Without this, a row with few entries could be judged by what the row before it left.
        init_contest(c_);
        EXPECT_EQ(w.result, read_file(w.text));
        EXPECT_EQ(w.users, c_->user_count);
        EXPECT_EQ(w.runs, c_->submit_count);
    }
}

// A directory stands where write() would put the runlog. It counts as something that is no whole
// runlog, and not as the missing file that gives -1.
TEST_F(EjRunlog, DirectoryInPlaceOfTheRunlogIsNone)
{
    const std::string dir = dir_ + "/external.xml";
    ASSERT_EQ(0, mkdir(dir.c_str(), 0755));
    EXPECT_EQ(EJ_RUNLOG_NOT_WHOLE, qor_read_ej_ext(c_, dir.c_str()));
    EXPECT_EQ(0, c_->user_count);
}

// A run or user counts only when it closes itself on its line, and a name only when its start tag,
// text and end tag stand together. The inner runlog elements carry contest numbers 9 and 8, but
// neither is the header, so the number stays 0. The text begins with a user line, so read_text
// still adds the outer tags.
TEST_F(EjRunlog, IgnoresElementsOfOtherShapes)
{
    ASSERT_EQ(0, read_text(std::string(declarations) +
                           "<runlog contest_id=\"9\">text</runlog>\n"
                           "<runlog contest_id=\"8\"/>\n"
                           "<user id=\"2\" name=\"open\">\n"
                           "<run run_id=\"1\" status=\"OK\" user_id=\"1\" prob_id=\"1\" "
                           "lang_id=\"1\"></run>\n"
                           "<name>\n"
                           "<name>Final Round</name>\n"));
    EXPECT_EQ(0, c_->contest_id);
    EXPECT_EQ(1, c_->user_count);
    EXPECT_EQ(0, c_->submit_count);
    EXPECT_STREQ("Final Round", c_->name);
}

TEST_F(EjRunlog, SurvivesArbitraryBytes)
{
    const char *const pieces[] = {
        "<run ",       "<user ",
        "<problem ",   "<language ",
        "<runlog ",    "<name>",
        "/>",          ">",
        "id=\"",       "user_id=\"",
        "prob_id=\"",  "lang_id=\"",
        "run_id=\"",   "status=\"VS\" ",
        "time=\"",     "start_time=\"",
        "fog_time=\"", "\"",
        "-",           "9999999999",
        "0",           "1",
        "/",           ":",
        " ",           "\n",
        "\t",          "\r",
        "\x80",        "\xff",
        "\0",          "=",
    };
    const int read = read_file(qor_test::random_text(pieces, 200000, 12345));
    // Random text may happen to form a whole runlog or not, so both results are accepted. It must
    // not report an overflow or a failed open.
    EXPECT_TRUE(read == EJ_RUNLOG_READ || read == EJ_RUNLOG_NOT_WHOLE) << read;
    EXPECT_LE(c_->user_count, MAX_USERS);
    EXPECT_LE(c_->problem_count, MAX_PROBLEMS);
    EXPECT_LE(c_->language_count, MAX_LANGUAGES);
    EXPECT_LE(c_->submit_count, MAX_SUBMITS);
    // Whatever was accepted must keep the record's rule that the user, problem and language of a
    // submission can be found by their ids.
    for (int i = 0; i < c_->submit_count; i++) {
        const submit &s = c_->submit_table[i];
        ASSERT_TRUE(s.user_id >= 0 && c_->user_by_id[s.user_id]);
        ASSERT_TRUE(s.prob_id >= 0 && c_->problem_by_id[s.prob_id] >= 0);
        ASSERT_TRUE(s.lang_id >= 0 && c_->language_by_id[s.lang_id] >= 0);
    }
}

// Run lines read as ejudge writes them and run lines the scanner reads give the same
// runs: each random line is read once as it stands and once with the blank after
// "<run" turned into a tab, which the scanner takes as the same line but which is
// never read in place. Some lines are in the plain shape, most are near it; the
// runlog spans several read blocks and holds lines longer than a line buffer. The
// lines stand alone, no whole runlog, so that the last of them is the file's last.
TEST_F(EjRunlog, RunLinesReadInPlaceAsTheScannerReadsThem)
{
    const char *const pieces[] = {
        "run_id=\"",  "user_id=\"", "prob_id=\"",
        "lang_id=\"", "status=\"",  "score=\"",
        "time=\"",    "test=\"",    "passed_mode=\"",
        "nsec=\"",    "\" ",        "\"",
        "1",          "12",         "0",
        "-",          "+",          "7",
        "OK",         "VS",         "IG",
        "WA",         "yes",        "PT",
        " ",          "  ",         "\t",
        "=",          "/>",         ">",
        "/",          "\\",         "\x80",
        "\0",         "\r",         ".:_",
        "=\"9\" ",    "\"/>",
    };
    const std::string decl = std::string(declarations) + "<user id=\"12\" name=\"u12\"/>\n" +
                             "<problem id=\"12\" short_name=\"B\" long_name=\"B\"/>\n";
    std::string as_written = decl;
    std::string scanned = decl;
    // A fixed seed and a simple generator give the same lines on each run. Unsigned arithmetic
    // wraps without being undefined, and the choices below take their bits from the higher end of
    // the value.
    unsigned seed = 20261220;
    for (int i = 0; i < 6000; i++) {
        seed = seed * 1103515245u + 12345u;
        std::string tail;
        // The top four bits give 0 to 15, so about ten lines in sixteen are built in the plain
        // shape and the rest are random pieces.
        if (seed >> 28 < 10) {
            // a line in the plain shape: a run of user 1 or 12 on problem 1 or 12,
            // then attributes picked at random, repeated names and names that
            // begin like another included
            const char *const names[] = {"status", "time", "test",    "score",
                                         "run_id", "nsec", "user_id", "passed_mode",
                                         "times",  "tes",  "status_", "a_name_of_15_b_"};
            const char *const values[] = {"1",  "12", "0", "-3",  "+7", "OK",  "VS",
                                          "IG", "WA", "",  "yes", "PT", "2.5", "12:00"};
            // "+1" reads as the number 1, so these runs name a declared problem while their text
            // is not made of digits alone.
            tail = std::string("run_id=\"") + std::to_string(i) + "\" user_id=\"" +
                   ((seed >> 8) % 2 ? "1" : "12") + "\" prob_id=\"" +
                   ((seed >> 9) % 2 ? "+1" : "12") + "\" lang_id=\"1\"";
            const int extra = (seed >> 10) % 8 == 0 ? 30 : 5; // past the scanner's 30 at times
            for (int k = 0; k < extra; k++) {
                seed = seed * 1103515245u + 12345u;
                tail += std::string(" ") + names[(seed >> 12) % 12] + "=\"" +
                        values[(seed >> 20) % 14] + "\"";
            }
            tail += (seed >> 27) % 2 ? "/>" : "/>\t ";
            if ((seed >> 24) % 2) {
                // one byte or piece somewhere in it
                seed = seed * 1103515245u + 12345u;
                // The count of 1 takes the first byte of the chosen piece, which also lets a null
                // byte in. The position is below the length, so the byte lands inside the line and
                // not behind it.
                tail.insert((seed >> 8) % tail.size(), pieces[(seed >> 20) % std::size(pieces)], 1);
            }
        } else {
            tail = qor_test::random_text(pieces, 1 + static_cast<int>(seed >> 8) % 40, seed);
            // A line feed among the random pieces would split the line, and its second half would
            // not get the tab that the scanned copy needs.
            tail.erase(std::remove(tail.begin(), tail.end(), '\n'), tail.end());
        }
        if (i % 1000 == 999)
            tail += std::string(1500, '1') + "\"/>"; // read in pieces of 999 bytes
        as_written += "<run " + tail + "\n";
        scanned += "<run\t" + tail + "\n";
    }
    // A valid run closes both texts, so what stands behind it is the only difference between the
    // three endings tried below.
    const std::string plain_end = "run_id=\"1\" user_id=\"1\" prob_id=\"1\" lang_id=\"1\"/>\n";
    as_written += "<run " + plain_end;
    scanned += "<run\t" + plain_end;
    // The scanner's last record is compared as well. These endings cover a run as the last line of
    // the file, plain text behind it, and another element behind it.
    for (const char *const last : {"", "text after the runs\n", "<runs>\n"}) {
        std::vector<submit> runs[2];
        std::vector<int> starts[2];
        xml_line ends[2];
        const std::string *const texts[2] = {&as_written, &scanned};
        for (int t = 0; t < 2; t++) {
            init_contest(c_);
            ASSERT_EQ(EJ_RUNLOG_NOT_WHOLE, read_file(*texts[t] + last));
            runs[t].assign(c_->submit_table, c_->submit_table + c_->submit_count);
            // The runs name users 1 and 12, the ids that the declarations allow, and a VS among
            // the lines sets a start for them. Starts live outside the contest record, so they are
            // collected separately.
            for (int id = -1; id <= 12; id++)
                starts[t].push_back(starttime[id]);
            ends[t] = cur_xml_line;
        }
        // Two empty results would also be equal. This makes sure that enough of the random lines
        // were accepted for the comparison to mean something.
        ASSERT_GT(runs[0].size(), 500u);
        ASSERT_EQ(runs[0].size(), runs[1].size());
        // Whole records are compared byte by byte, so a field that just one of the two ways of
        // reading fills in is noticed too.
        for (size_t k = 0; k < runs[0].size(); k++)
            ASSERT_EQ(0, std::memcmp(&runs[0][k], &runs[1][k], sizeof(submit))) << "run " << k;
        EXPECT_EQ(starts[0], starts[1]);
        expect_same_line(ends[0], ends[1]);
    }
}

// User lines: each random line is read once as it stands and once with the blank
// after "<user" turned into a tab, which the scanner takes as the same line but
// which is never read in place. Most lines are in the plain shape or near it, some
// with their attributes in another order, repeated or joined by another; the
// users, their names and the scanner's last line must come out the same. The lines
// stand alone, as in the test of run lines above.
TEST_F(EjRunlog, UserLinesReadInPlaceAsTheScannerReadsThem)
{
    // Some pieces end the value early and go on with markup: one closes the name and adds a second
    // id, another adds a second name. Others are control bytes, bytes above 127 and entities.
    const char *const name_pieces[] = {
        "Team", " ", "  ",     "\t",       "\"",   "\\",        "<",           ">",     "/>",
        "=",    "&", "&quot;", "\xd0\x9a", "\x7f", "\x80",      "\x1f",        "x\"/>", "Uni 7",
        "'",    "-", ".:_+",   "\r",       "/",    "\" id=\"5", "\" name=\"b", "",
    };
    // Includes ids in odd forms: leading zeros, a sign, blanks around the digits, ten digits,
    // letters and an empty text. Both ways of reading have to agree on the number each of them
    // gives.
    const char *const id_pieces[] = {"1",  "12", "007", "123456789", "1234567890", "-3",
                                     "+5", "x",  "",    "9 ",        " 9",         "1e3"};
    std::string as_written;
    std::string scanned;
    unsigned seed = 20261221;
    for (int i = 0; i < 3000; i++) {
        seed = seed * 1103515245u + 12345u;
        // About twelve lines in sixteen get an id of their own, 100 + i, so most users are not
        // dropped as repeats. The rest take one of the odd ids.
        const std::string id = (seed >> 28) < 12 ? std::to_string(100 + i)
                                                 : id_pieces[(seed >> 16) % std::size(id_pieces)];
        std::string name =
            qor_test::random_text(name_pieces, 1 + static_cast<int>(seed >> 8) % 6, seed);
        name.erase(std::remove(name.begin(), name.end(), '\n'), name.end());
        // A third of the names are replaced by an ordinary one, so that lines of the usual shape
        // are well covered too.
        if ((seed >> 20) % 3 == 0)
            name = "Team " + std::to_string(i) + " of University " + std::to_string(i % 7);
        if (i % 500 == 499)
            name += std::string(990, 'n'); // past a piece of 999 bytes
        // ejudge's order most of the time; else the other order, a second id or
        // name, or an attribute the reader does not keep
        const std::string id_attr = "id=\"" + id + "\"";
        const std::string name_attr = "name=\"" + name + "\"";
        const char *const extras[] = {"", "", "", "", " login=\"x y\"", " id=\"5\"", " name=\"b\""};
        const std::string extra = extras[(seed >> 12) % std::size(extras)];
        // One line in four has the name before the id. Four of the seven extras are empty, so most
        // lines carry no additional attribute.
        std::string tail = (seed >> 14) % 4 == 0 ? name_attr + " " + id_attr + extra
                                                 : id_attr + extra + " " + name_attr;
        tail += "/>";
        if ((seed >> 24) % 4 == 0)
            tail += (seed >> 26) % 2 ? " \t" : "\r";
        as_written += "<user " + tail + "\n";
        scanned += "<user\t" + tail + "\n";
    }
    // The file ends with the last random line, with a user line that has no line feed, or with an
    // element that is not a user. The scanner's last record must be the same in each case.
    for (const char *const last : {"", "<user id=\"99999\" name=\"last\"/>", "<users>\n"}) {
        std::vector<std::pair<int, std::string>> users[2];
        xml_line ends[2];
        const std::string *const texts[2] = {&as_written, &scanned};
        for (int t = 0; t < 2; t++) {
            init_contest(c_);
            ASSERT_EQ(EJ_RUNLOG_NOT_WHOLE, read_file(*texts[t] + last));
            // Copied out of c_ because the second text is read into the same record.
            for (int k = 0; k < c_->user_count; k++)
                users[t].emplace_back(c_->user_table[k].id, c_->user_table[k].name);
            ends[t] = cur_xml_line;
        }
        ASSERT_GT(users[0].size(), 1000u);
        EXPECT_EQ(users[0], users[1]);
        expect_same_line(ends[0], ends[1]);
    }
}

// Runs about as long as a piece of 999 bytes: a run line one is read as the
// scanner reads it, whether it fits its piece, ends exactly where the piece ends
// (with more of the line after it), or runs past it.
TEST_F(EjRunlog, RunLinesAtTheLengthOfAPieceReadAsTheScannerReadsThem)
{
    // Both texts hold the same lines, and the second has a tab after "<run" so that the scanner
    // reads it. A whole runlog is made of each through read_text.
    std::string as_written = declarations;
    std::string scanned = declarations;
    int n_lines = 0;
    // The lengths go from below 999 to above it, so the closing "/>" falls before, at and behind
    // the end of a piece.
    for (int len = 994; len <= 1002; len++) {
        // What follows the closing tag decides how the line is to be read: its end, a blank with a
        // carriage return, a stray letter or a second closing tag.
        for (const char *const after : {"\n", " \r\n", "x\n", "/>\n"}) {
            // Each line gets the next run number, so two runs can be told apart in a failure. The
            // head is measured after the number is in it, which keeps the total length right when
            // the number gains a digit.
            const std::string head = "run_id=\"" + std::to_string(n_lines++) +
                                     "\" user_id=\"1\" prob_id=\"1\" lang_id=\"1\" score=\"";
            // "<run " + head + digits + "\"/>" is len bytes long
            const std::string tail = head +
                                     std::string(static_cast<size_t>(len) - 8 - head.size(), '7') +
                                     "\"/>" + after;
            as_written += "<run " + tail;
            scanned += "<run\t" + tail;
        }
    }
    std::vector<submit> runs[2];
    const std::string *const texts[2] = {&as_written, &scanned};
    for (int t = 0; t < 2; t++) {
        init_contest(c_);
        ASSERT_EQ(0, read_text(*texts[t]));
        runs[t].assign(c_->submit_table, c_->submit_table + c_->submit_count);
    }
    // Not each of the 36 lines has to give a run. More than ten must, and both readings must
    // accept the same ones.
    ASSERT_GT(runs[0].size(), 10u);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t k = 0; k < runs[0].size(); k++)
        EXPECT_EQ(0, std::memcmp(&runs[0][k], &runs[1][k], sizeof(submit))) << "run " << k;
}

} // namespace
