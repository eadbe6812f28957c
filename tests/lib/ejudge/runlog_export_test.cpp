// runlog_export_test.cpp - the runlog export: its exact text, and a round trip
// through the runlog import.
#include "ejudge/runlog_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "contest/contest.h"
#include "contest/contest_merge.h"
#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "ejudge/ej_runlog.h"
#include "site/site_config.h"
#include "support/contest_build.h"
#include "support/test_files.h"
#include "xml/xml_scan.h"

namespace
{

using qor_test::data_dir;

// Exports the contest into an anonymous temporary file and returns everything written. If the file
// can't be opened, the placeholder text comes back instead, so a comparison with the expected text
// fails with a readable reason.
std::string export_text(contest *c)
{
    FILE *const f = std::tmpfile();
    if (!f)
        return "(no temporary file)";
    // A non-fatal check is needed here: the ASSERT macros return without a value, which doesn't
    // compile in a function returning a string. After a failed export the text written so far is
    // still returned.
    EXPECT_EQ(0, contest_export_ejudge(c, f));
    // The export leaves the stream positioned at its end, and C requires a reposition or flush
    // between writing and reading the same stream.
    std::rewind(f);
    const std::string text = qor_test::rest_of(f);
    std::fclose(f);
    return text;
}

class RunlogExport : public testing::Test
{
  protected:
    void SetUp() override
    {
        // These variables live outside the fixture, so each test sets them again rather than
        // inheriting what an earlier test left there.
        qor_lib_debug_forced_duration = -1;
        qor_lib_debug_forced_curtime = -1;
        std::memset(&cur_xml_line, 0, sizeof cur_xml_line);
        copy_field(ejudge_contests_path, "R");
        c_ = new_contest();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use c_ without
        // checking it.
        ASSERT_NE(nullptr, c_);
    }

    void TearDown() override
    {
        qor_free(c_);
    }

    void add_problem(int id, const char *short_name, const char *long_name)
    {
        // The qualifier matters: a plain add_problem would find this member instead of the shared
        // helper. The long name is filled in afterwards through the reference the helper returns.
        copy_field(qor_test::add_problem(c_, id, short_name).long_name, long_name);
    }

    contest *c_ = nullptr;
};

// Six submits go in and four runs come out. The ST_FREEZE and ST_TSC_ELIMINATION entries, with -1
// for user, problem and language, produce no run and use up no number: the submit at time 800 is
// added third but exported as run 2.
TEST_F(RunlogExport, WritesTheExactText)
{
    c_->contest_id = 5;
    c_->duration = 18000;
    copy_field(c_->name, "Final \"A\"");
    contest_add_user(c_, 12, "Team \"12\"");
    contest_add_user(c_, 13, "B & C");
    add_problem(1, "A", "Apples");
    add_problem(2, "B", "Bananas");
    // The long name is passed before the short one, the reverse of the order in the exported
    // attributes.
    contest_add_language(c_, 2, "GNU C++", "g++", "", "");
    add_submit_body(c_, 12, 1, 2, ST_OK, 0, 600, 1, "");
    add_submit_body(c_, -1, -1, -1, ST_FREEZE, -1, 700, -1, "");
    add_submit_body(c_, 13, 2, 2, ST_WA, 3, 800, 0, "");
    // ST_AC is expected as HZ, the same code as ST_WT below, while ST_OK and ST_WA keep codes of
    // their own.
    add_submit_body(c_, 13, 1, 2, ST_AC, 0, 900, 0, "");
    add_submit_body(c_, -1, -1, -1, ST_TSC_ELIMINATION, -1, 950, -1, "");
    add_submit_body(c_, 12, 2, 2, ST_WT, 2, 1000, 0, "");

    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"koi8-r\" ?>\n"
              "<runlog contest_id=\"5\" duration=\"18000\">\n"
              "<name>Final \"A\"</name>\n"
              "<users>\n"
              "<user id=\"12\" name=\"Team \"12\"\"/>\n"
              "<user id=\"13\" name=\"B & C\"/>\n"
              "</users>\n"
              "<problems>\n"
              "<problem id=\"1\" short_name=\"A\" long_name=\"Apples\"/>\n"
              "<problem id=\"2\" short_name=\"B\" long_name=\"Bananas\"/>\n"
              "</problems>\n"
              "<languages>\n"
              "<language id=\"2\" short_name=\"g++\" long_name=\"GNU C++\"/>\n"
              "</languages>\n"
              "<runs>\n"
              "<run run_id=\"1\" time=\"600\" status=\"OK\" user_id=\"12\" prob_id=\"1\" "
              "lang_id=\"2\" score=\"-1\" score_adj=\"0\" test=\"0\" nsec=\"332249000\"/>\n"
              "<run run_id=\"2\" time=\"800\" status=\"WA\" user_id=\"13\" prob_id=\"2\" "
              "lang_id=\"2\" score=\"-1\" score_adj=\"0\" test=\"3\" nsec=\"332249000\"/>\n"
              "<run run_id=\"3\" time=\"900\" status=\"HZ\" user_id=\"13\" prob_id=\"1\" "
              "lang_id=\"2\" score=\"-1\" score_adj=\"0\" test=\"0\" nsec=\"332249000\"/>\n"
              "<run run_id=\"4\" time=\"1000\" status=\"HZ\" user_id=\"12\" prob_id=\"2\" "
              "lang_id=\"2\" score=\"-1\" score_adj=\"0\" test=\"2\" nsec=\"332249000\"/>\n"
              "</runs>\n"
              "</runlog>\n",
              export_text(c_));
}

TEST_F(RunlogExport, EmptyContestGetsNumber666)
{
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"koi8-r\" ?>\n"
              "<runlog contest_id=\"666\" duration=\"0\">\n"
              "<name></name>\n"
              "<users>\n</users>\n"
              "<problems>\n</problems>\n"
              "<languages>\n</languages>\n"
              "<runs>\n</runs>\n"
              "</runlog>\n",
              export_text(c_));
    // The number is in the contest after the export as well as in the text.
    EXPECT_EQ(666, c_->contest_id);
}

// The runlog keeps users, problems, languages and each run's user, problem,
// language, verdict, test and time; run numbers and scores are the export's own.
TEST_F(RunlogExport, RoundTripThroughTheImport)
{
    const std::string runlog = data_dir() + "/contests/olymp5/var/status/dir/external.xml";
    ASSERT_EQ(0, qor_read_ej_ext(c_, runlog.c_str()));
    // With no submits the run loop below would pass without comparing anything.
    ASSERT_GT(c_->submit_count, 0);

    const std::string text = export_text(c_);
    const qor_test::temp_dir tmp("runlog_export_test");
    // An empty directory name would turn the path below into "/external.xml", at the filesystem
    // root.
    ASSERT_NE("", tmp.path());
    const std::string path = tmp.path() + "/external.xml";
    ASSERT_TRUE(qor_test::write_file(path, text));
    contest *const again = new_contest();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(0, qor_read_ej_ext(again, path.c_str()));

    EXPECT_EQ(c_->contest_id, again->contest_id);
    EXPECT_EQ(c_->duration, again->duration);
    EXPECT_STREQ(c_->name, again->name);
    // The count checks are fatal because each loop indexes both tables up to the first contest's
    // count. Entries are compared by position, so their order must survive too.
    ASSERT_EQ(c_->user_count, again->user_count);
    for (int i = 0; i < c_->user_count; i++) {
        EXPECT_EQ(c_->user_table[i].id, again->user_table[i].id);
        EXPECT_STREQ(c_->user_table[i].name, again->user_table[i].name);
    }
    ASSERT_EQ(c_->problem_count, again->problem_count);
    for (int i = 0; i < c_->problem_count; i++) {
        EXPECT_EQ(c_->problem_table[i].id, again->problem_table[i].id);
        EXPECT_STREQ(c_->problem_table[i].short_name, again->problem_table[i].short_name);
        EXPECT_STREQ(c_->problem_table[i].long_name, again->problem_table[i].long_name);
    }
    ASSERT_EQ(c_->language_count, again->language_count);
    for (int i = 0; i < c_->language_count; i++) {
        EXPECT_EQ(c_->language_table[i].id, again->language_table[i].id);
        EXPECT_STREQ(c_->language_table[i].short_name, again->language_table[i].short_name);
        EXPECT_STREQ(c_->language_table[i].long_name, again->language_table[i].long_name);
    }
    // Equal counts also show that no submit was left out of the export, which would shift all
    // later pairs.
    ASSERT_EQ(c_->submit_count, again->submit_count);
    for (int i = 0; i < c_->submit_count; i++) {
        SCOPED_TRACE(i);
        const submit &a = c_->submit_table[i];
        const submit &b = again->submit_table[i];
        // Compared with the position, not with a.run_id, because the export numbers its runs from
        // 1.
        EXPECT_EQ(i + 1, b.run_id);
        EXPECT_EQ(a.user_id, b.user_id);
        EXPECT_EQ(a.prob_id, b.prob_id);
        EXPECT_EQ(a.lang_id, b.lang_id);
        // This holds only for verdicts that survive the export: ST_AC and ST_WT are both written
        // as HZ, so at most one of them could read back unchanged.
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.test, b.test);
        EXPECT_EQ(a.time, b.time);
    }
    // TearDown frees only c_, so the second contest is released here.
    qor_free(again);
}

} // namespace
