// contest_load_test.cpp - loading a contest from the fixture ejudge tree: the
// description, serve.cfg and runlog, and the fallbacks when one is missing.
#include "ejudge/contest_load.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "contest/contest.h"
#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "ejudge/checker_id.h"
#include "ejudge/ej_runlog.h"
#include "site/site_config.h"
#include "support/test_files.h"
#include "xml/xml_scan.h"

namespace
{

using qor_test::data_dir;

// Points the process-wide ejudge paths at the fixture tree and gives each test a newly made
// contest record in c_. Tests that need another tree overwrite the paths, and the next SetUp sets
// them again, so no test has to restore them.
class ContestLoad : public testing::Test
{
  protected:
    void SetUp() override
    {
        // These globals outlive a test. With -1 nothing is forced, so lengths and times come from
        // the files being loaded.
        qor_lib_debug_forced_duration = -1;
        qor_lib_debug_forced_curtime = -1;
        std::memset(&cur_xml_line, 0, sizeof cur_xml_line);
        copy_field(ejudge_data, (data_dir() + "/ejudge_data").c_str());
        copy_field(ejudge_contests_path, (data_dir() + "/contests").c_str());
        c_ = new_contest();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use c_
        // without checking it again.
        ASSERT_NE(nullptr, c_);
    }

    void TearDown() override
    {
        qor_free(c_);
    }

    contest *c_ = nullptr;
};

// The contest number picks the description file, and the root_dir inside it names the contest's
// directory. The two need not look alike: number 5 leads to olymp5.
TEST_F(ContestLoad, ReadsTheDescription)
{
    ASSERT_EQ(0, read_contest_state(c_, 5));
    EXPECT_EQ(5, c_->contest_id);
    EXPECT_STREQ("Spring Olympiad", c_->name);
    EXPECT_STREQ("olymp5", c_->root_dir);
    EXPECT_EQ(3, c_->user_contest);
    EXPECT_STREQ("http://example.org/olymp5/statements.pdf", c_->problems_url);
}

TEST_F(ContestLoad, DescriptionValuesMustStandOnOneLine)
{
    // Values set beforehand show which fields the reader touches. The name and user_contest stay
    // as they were when the file gives them in a form the reader does not take, while root_dir
    // from the same file is still read and the result is still 0.
    copy_field(c_->name, "kept");
    c_->user_contest = 9;
    ASSERT_EQ(0, read_contest_state(c_, 7));
    EXPECT_STREQ("kept", c_->name);
    EXPECT_EQ(9, c_->user_contest);
    EXPECT_STREQ("cup7", c_->root_dir);
}

TEST_F(ContestLoad, MissingDescriptionIsReported)
{
    struct missing_case {
        int number;
        const char *file;
    };
    // The number is padded to six digits, so 99 becomes 000099.xml. A longer number is written out
    // whole: 1234567 keeps its seven digits.
    const missing_case cases[] = {{99, "000099.xml"}, {1234567, "1234567.xml"}};
    for (const auto &m : cases) {
        SCOPED_TRACE(m.number);
        testing::internal::CaptureStderr();
        EXPECT_EQ(-1, read_contest_state(c_, m.number));
        EXPECT_EQ("Cannot open " + data_dir() + "/ejudge_data/contests/" + m.file + "\n",
                  testing::internal::GetCapturedStderr());
        // A description that cannot be opened must not leave the wanted number behind in the
        // record.
        EXPECT_EQ(0, c_->contest_id);
    }
}

TEST_F(ContestLoad, DescriptionWithoutRootDirUsesTheDefaultDirectory)
{
    ASSERT_EQ(0, read_contest_state(c_, 8));
    // With no root_dir in the description, the directory name is the contest number in six digits,
    // so 8 gives 000008.
    EXPECT_STREQ("000008", c_->root_dir);

    // The record is emptied so that the checks below see what the full load gives, not what the
    // description read above left.
    init_contest(c_);
    ASSERT_EQ(0, ej_read_problemset("8", c_));
    ASSERT_EQ(1, c_->problem_count);
    EXPECT_EQ(CHK_YESNO, c_->problem_table[0].checker_id);
    // problem_by_id holds an index into problem_table, so 0 means the first problem was found, not
    // that there is none.
    EXPECT_EQ(0, c_->problem_by_id[1]);
    EXPECT_EQ(7200, c_->duration);
}

// The result tells how far the load got: 1 when the configuration was read, -1 when the
// description cannot be opened, -2 when the description is there but serve.cfg is not. The message
// is compared for the -1 rows alone.
TEST_F(ContestLoad, FillConfigsResults)
{
    struct fill_case {
        int number;
        int result;
        const char *missing; // the description reported missing, or null
    };
    // 12 has a runlog directory of that number but no description
    const fill_case cases[] = {{5, 1, nullptr},
                               {8, 1, nullptr},
                               {12, -1, "000012.xml"},
                               {99, -1, "000099.xml"},
                               {13, -2, nullptr}};
    for (const auto &f : cases) {
        SCOPED_TRACE(f.number);
        init_contest(c_);
        testing::internal::CaptureStderr();
        EXPECT_EQ(f.result, ej_fill_configs(f.number, c_));
        // The capture is ended for each row, even where its text is not compared, because
        // GoogleTest allows one stderr capture at a time.
        const std::string err = testing::internal::GetCapturedStderr();
        if (f.missing) {
            EXPECT_EQ("Cannot open " + data_dir() + "/ejudge_data/contests/" + f.missing + "\n",
                      err);
        }
    }
}

TEST_F(ContestLoad, ReadProblemsetLoadsTheWholeContest)
{
    testing::internal::CaptureStderr();
    ASSERT_EQ(0, ej_read_problemset("5", c_));
    // C has no standard checker and no compiled one
    EXPECT_EQ("Checker at " + data_dir() + "/contests/olymp5/checkers/check_c not found!\n",
              testing::internal::GetCapturedStderr());

    EXPECT_EQ(5, c_->contest_id);
    EXPECT_EQ(1, c_->config_loaded);
    EXPECT_NE(0, c_->flags & flag_virtual);
    EXPECT_EQ(18000, c_->duration);
    EXPECT_EQ(3600, c_->fog_time);
    EXPECT_EQ(3, c_->user_contest);

    // three configured problems take the runlog's ids; D is the runlog's own
    ASSERT_EQ(4, c_->problem_count);
    // Ids start at 1 and table indices at 0: id 1 is at index 0, and id 4, the problem added from
    // the runlog, is at index 3.
    for (int id = 1; id <= 4; id++)
        EXPECT_EQ(id - 1, c_->problem_by_id[id]);
    const problem &a = c_->problem_table[0];
    EXPECT_EQ(1, a.id);
    EXPECT_EQ(CHK_INT, a.checker_id);
    EXPECT_EQ(2000, a.time_limit);
    EXPECT_EQ(256, a.max_vm_size);
    EXPECT_STREQ("stdin", a.input_file);
    const problem &b = c_->problem_table[1];
    EXPECT_EQ(1500, b.time_limit);
    EXPECT_EQ(1024, b.max_vm_size);
    EXPECT_EQ(CHK_DOUBLE, b.checker_id);
    // For this checker the field holds the text 1e-6, while for problem C below it holds the path
    // of a source file.
    EXPECT_STREQ("1e-6", b.checker_file);
    EXPECT_EQ(3000, b.java_time_adj);
    const problem &cp = c_->problem_table[2];
    EXPECT_STREQ("cherries.in", cp.input_file);
    EXPECT_EQ(data_dir() + "/contests/olymp5/checkers/check_c.cpp", cp.checker_file);
    EXPECT_EQ(2, cp.checker_lang);
    EXPECT_EQ(data_dir() + "/contests/contests/olymp5/tests/C", cp.tests_dir);
    EXPECT_STREQ("Dates", c_->problem_table[3].long_name);

    EXPECT_EQ(3, c_->user_count);
    EXPECT_EQ(2, c_->language_count);
    // The runlog has seven runs, numbered 0 to 6. The virtual start, the IG run and the run of an
    // undeclared user make no submission, which leaves four.
    EXPECT_EQ(4, c_->submit_count);
}

// When the description or serve.cfg is missing, the runlog is looked for in a directory named by
// the text itself under the contests root. So "12" loads and "012" does not, though both read as
// the same number.
TEST_F(ContestLoad, ReadProblemsetFallsBackToTheGivenNumber)
{
    struct fallback_case {
        const char *text;
        int result;
        const char *name;
        int contest_id;
    };
    const fallback_case cases[] = {
        {"12", 0, "Fallback Twelve", 12},   // no description
        {"13", 0, "Fallback Thirteen", 13}, // description without serve.cfg
        {"99", -1, "", 0},
        {"012", -1, "", 0},            // the directory is named as given
        {"../contests/12", -1, "", 0}, // never a path out of the contests root
        {"abc", -1, "", 0},
        {"", -1, "", 0},
    };
    for (const auto &f : cases) {
        SCOPED_TRACE(f.text);
        init_contest(c_);
        testing::internal::CaptureStderr();
        EXPECT_EQ(f.result, ej_read_problemset(f.text, c_));
        testing::internal::GetCapturedStderr();
        // Refused rows have just their result compared. The empty name and the 0 in them are not
        // looked at.
        if (f.result == 0) {
            EXPECT_STREQ(f.name, c_->name);
            EXPECT_EQ(f.contest_id, c_->contest_id);
        }
    }
}

TEST_F(ContestLoad, AbsoluteRootDirStandsAsItIs)
{
    const qor_test::temp_dir tmp("contest_load_test");
    const std::string &data = tmp.path();
    // With an empty path the next step would create /contests at the root of the file system.
    ASSERT_NE("", data);
    std::filesystem::create_directories(data + "/contests");
    const std::string description = "<contest id=\"21\">\n  <root_dir>" + data_dir() +
                                    "/contests/olymp5</root_dir>\n</contest>\n";
    qor_test::write_file(data + "/contests/000021.xml", description);
    copy_field(ejudge_data, data.c_str());
    // A contests root that does not exist shows that the absolute root_dir is used by itself. If
    // it were joined to this root, the configuration would not be found and config_loaded would
    // not be 1.
    copy_field(ejudge_contests_path, "/nonexistent");

    testing::internal::CaptureStderr();
    EXPECT_EQ(0, ej_read_problemset("21", c_));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, c_->config_loaded);
    EXPECT_EQ(4, c_->problem_count);
    EXPECT_EQ(4, c_->submit_count);
}

TEST_F(ContestLoad, RunlogCutShortIsNoContest)
{
    const qor_test::temp_dir tmp("contest_load_test");
    const std::string &root = tmp.path();
    ASSERT_NE("", root);
    std::filesystem::create_directories(root + "/22/var/status/dir");
    const std::string runlog = root + "/22/var/status/dir/external.xml";
    const std::string head = "<runlog contest_id=\"22\">\n<users>\n<user id=\"1\" name=\"a\"/>\n";
    copy_field(ejudge_contests_path, root.c_str());

    qor_test::write_file(runlog, head);
    testing::internal::CaptureStderr();
    EXPECT_EQ(EJ_RUNLOG_NOT_WHOLE, ej_read_problemset("22", c_));
    testing::internal::GetCapturedStderr();
    // A runlog that is not whole leaves no path in the record. The whole one written below has its
    // path stored.
    EXPECT_STREQ("", c_->runlog_path);

    qor_test::write_file(runlog, head + "</users>\n</runlog>\n");
    init_contest(c_);
    testing::internal::CaptureStderr();
    EXPECT_EQ(EJ_RUNLOG_READ, ej_read_problemset("22", c_));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(runlog, c_->runlog_path);
    EXPECT_EQ(1, c_->user_count);
}

TEST_F(ContestLoad, SurvivesArbitraryBytes)
{
    const qor_test::temp_dir tmp("contest_load_test");
    const std::string &data = tmp.path();
    ASSERT_NE("", data);
    std::filesystem::create_directories(data + "/contests");
    const char *const pieces[] = {"<root_dir>",
                                  "</root_dir>",
                                  "<name>",
                                  "<user_contest>",
                                  "<problems_url>",
                                  "99999999999",
                                  "-",
                                  "\"",
                                  "<",
                                  ">",
                                  "\n",
                                  "\0",
                                  "\xff",
                                  " ",
                                  "/"};
    // The fixed seed gives the same text on each run, so a failure can be repeated.
    qor_test::write_file(data + "/contests/000031.xml", qor_test::random_text(pieces, 100000, 99));
    copy_field(ejudge_data, data.c_str());
    // The file opens, so the result is 0 whatever is in it. The checks that follow ask that both
    // strings still end inside their fields, even when the text holds far longer values.
    EXPECT_EQ(0, read_contest_state(c_, 31));
    EXPECT_LT(std::strlen(c_->root_dir), sizeof c_->root_dir);
    EXPECT_LT(std::strlen(c_->name), sizeof c_->name);
}

} // namespace
