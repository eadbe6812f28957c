// serve_cfg_test.cpp - serve.cfg reading: contest keys, abstract defaults, problem
// keys, memory limits, the old tester rule, section ends and the checker search.
#include "ejudge/serve_cfg.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "contest/contest.h"
#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "ejudge/checker_id.h"
#include "site/site_config.h"
#include "support/test_files.h"
#include "xml/text_norm.h"

namespace
{

// The contents of a compiled checker that the known-checker table recognises:
// 10012 bytes whose checksum is 819630.
std::string known_checker()
{
    // Only the first 54 bytes are set. The rest stay zero: they bring the file to the recognised
    // size and add nothing to the checksum, which is the sum of the squares of the bytes.
    std::string bytes(10012, '\0');
    for (int i = 0; i < 50; i++)
        bytes[i] = static_cast<char>(0x80); // 50 * 128 * 128 = 819200
    // The squares of these four bytes, 400 + 25 + 4 + 1 = 430, raise 819200 to 819630. Another
    // length or another sum would make the checker an unknown one, and the search would go on to
    // its sources.
    bytes[50] = 20;
    bytes[51] = 5;
    bytes[52] = 2;
    bytes[53] = 1;
    return bytes;
}

// Gives a test its own scratch directory as the contests root and a new contest whose folder is
// "c" below it. A test writes serve.cfg and checker files there, lets read_ejudge_conf fill c_ and
// then compares the fields. Tests that loop over cases read into the same c_ again and again, so
// they also check that a value from one reading does not stay for the next.
class ServeCfg : public testing::Test
{
  protected:
    void SetUp() override
    {
        qor_err = 0;
        // With an empty dir_, write() would build paths such as /c/conf/serve.cfg at the root of
        // the file system, so the test has to stop here.
        ASSERT_NE("", dir_);
        // The reader is handed only the contest and finds the contests root in this global, so it
        // must be set before the first read.
        copy_field(ejudge_contests_path, dir_.c_str());
        c_ = new_contest();
        ASSERT_NE(nullptr, c_);
        // A relative folder is looked up below the contests root, which makes the configuration
        // file dir_/c/conf/serve.cfg. Tests of absolute folders overwrite this field.
        copy_field(c_->root_dir, "c");
    }

    void TearDown() override
    {
        qor_free(c_);
    }

    // Writes one file and creates the folders above it. A path that starts with a slash is taken
    // as it stands, any other is placed below dir_.
    void write(const std::string &rel, const std::string &text)
    {
        const std::filesystem::path path = rel[0] == '/' ? rel : dir_ + "/" + rel;
        std::filesystem::create_directories(path.parent_path());
        qor_test::write_file(path.string(), text);
    }

    // Writes text as the contest's serve.cfg and reads it, stderr captured.
    int read_cfg(const std::string &text)
    {
        write("c/conf/serve.cfg", text);
        // The capture must end before the next one begins, so it encloses just the one call. The
        // text is kept because several tests compare the reader's messages in full, where an
        // additional line would fail them.
        testing::internal::CaptureStderr();
        const int r = read_ejudge_conf(c_);
        stderr_ = testing::internal::GetCapturedStderr();
        return r;
    }

    // Must stay declared before dir_, which is initialised from it: members are initialised in the
    // order of their declaration.
    const qor_test::temp_dir tmp_{"serve_cfg_test"};
    const std::string dir_ = tmp_.path();
    // What the last read_cfg printed. Tests that call read_ejudge_conf themselves do not update
    // it.
    std::string stderr_;
    contest *c_ = nullptr;
};

// Times are written in minutes and stored in seconds, so 300 becomes 18000. A key that is absent
// gives -1, which keeps it apart from a written 0.
TEST_F(ServeCfg, ContestKeys)
{
    struct key_case {
        const char *cfg;
        int duration, fog_time, flags;
    };
    // "virtual = 0" still sets its flag, so the key's presence decides and not its value. The fog
    // time is found even inside a [problem] section. 2000000000 minutes do not fit an int as
    // seconds, and the result stops at INT_MAX or INT_MIN instead of wrapping round.
    const key_case cases[] = {
        {"contest_time = 300\nboard_fog_time = 60\n", 18000, 3600, 0},
        {"score_system = acm\n", -1, -1, 0},
        {"contest_time = 0\nboard_fog_time = 60\n", 3600, 3600, 0},
        {"virtual = 0\n", -1, -1, flag_virtual},
        {"disable_failed_test_view\n", -1, -1, flag_no_failed_test_view},
        {"  contest_time=10\n[problem]\nshort_name=A\nboard_fog_time = 1\n\n", 600, 60, 0},
        {"contest_time = 2000000000\nboard_fog_time = -2000000000\n", INT_MAX, INT_MIN, 0},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.cfg);
        // Cleared by hand, so that a flag set by one case cannot be counted in the comparison of
        // the next.
        c_->flags = 0;
        ASSERT_EQ(1, read_cfg(k.cfg));
        EXPECT_EQ(k.duration, c_->duration);
        EXPECT_EQ(k.fog_time, c_->fog_time);
        EXPECT_EQ(k.flags, c_->flags);
        EXPECT_EQ(1, c_->config_loaded);
    }
}

// Puts an abstract section in front of every case, so an expected 2000 or 256 is an inherited
// default and another number comes from the problem's own keys. The abstract section itself must
// not appear as a problem.
TEST_F(ServeCfg, ProblemKeysAndDefaults)
{
    // Expected values in the units of the table: time_limit and java_time_adj in milliseconds,
    // max_vm_size in megabytes. A checker_id of 0 means that no standard checker was named.
    struct problem_case {
        const char *name;
        const char *cfg;
        const char *short_name;
        int time_limit, max_vm_size;
        const char *input_file, *output_file;
        int checker_id;
        const char *checker_file;
        int java_time_adj;
    };
    const char *const abstract = "[problem]\nabstract\ntime_limit = 2\nmax_vm_size = 256M\n\n";
    // The order of keys matters for the precision: EPS is kept only when the checker was named
    // before it and has an id from 20 to 25, so cmp_double (21) keeps 1e-6 and cmp_long_double (7)
    // keeps nothing. A second header with no empty line before it goes on filling the same entry,
    // and the end of the text closes the last section as an empty line would.
    const problem_case cases[] = {
        {"abstract defaults", "[problem]\nshort_name = A\n\n", "A", 2000, 256, "", "", 0, "", 0},
        {"time_limit_millis wins", "[problem]\nshort_name=A\ntime_limit_millis = 1500\n\n", "A",
         1500, 256, "", "", 0, "", 0},
        {"own limits", "[problem]\nshort_name=A\ntime_limit=5\nmax_vm_size=64M\n\n", "A", 5000, 64,
         "", "", 0, "", 0},
        {"quoted files",
         "[problem]\nshort_name=\"A\"\ninput_file = \"in.txt\"\n"
         "output_file=out.txt\n\n",
         "A", 2000, 256, "in.txt", "out.txt", 0, "", 0},
        {"standard streams", "[problem]\nshort_name=A\nuse_stdin\nuse_stdout = 1\n\n", "A", 2000,
         256, "stdin", "stdout", 0, "", 0},
        {"precision after checker",
         "[problem]\nshort_name=A\nstandard_checker = \"cmp_double\"\n"
         "checker_env = \"EPS=1e-6\"\n\n",
         "A", 2000, 256, "", "", 21, "1e-6", 0},
        {"precision before checker",
         "[problem]\nshort_name=A\nchecker_env = \"EPS=1e-6\"\n"
         "standard_checker = \"cmp_double\"\n\n",
         "A", 2000, 256, "", "", 21, "", 0},
        {"precision only for ids 20 to 25",
         "[problem]\nshort_name=A\nstandard_checker = cmp_long_double\nchecker_env = EPS=1e-9\n\n",
         "A", 2000, 256, "", "", 7, "", 0},
        {"other checker env",
         "[problem]\nshort_name=A\nstandard_checker = cmp_double\n"
         "checker_env = \"DELTA=1\"\n\n",
         "A", 2000, 256, "", "", 21, "", 0},
        {"javac seconds",
         "[problem]\nshort_name=A\nstandard_checker=cmp_int\n"
         "lang_time_limit_adj = \"javac=2\"\n\n",
         "A", 2000, 256, "", "", 1, "", 2000},
        {"other language",
         "[problem]\nshort_name=A\nstandard_checker=cmp_int\n"
         "lang_time_limit_adj = \"abc=2\"\n\n",
         "A", 2000, 256, "", "", 1, "", 0},
        {"lang_time_adj",
         "[problem]\nshort_name=A\nstandard_checker=cmp_int\n"
         "lang_time_adj = \"javac=3\"\n\n",
         "A", 2000, 256, "", "", 1, "", 3000},
        {"javac milliseconds",
         "[problem]\nshort_name=A\nstandard_checker=cmp_int\n"
         "lang_time_adj_millis = \"javac=500\"\n\n",
         "A", 2000, 256, "", "", 1, "", 500},
        {"no number",
         "[problem]\nshort_name=A\nstandard_checker=cmp_int\n"
         "lang_time_limit_adj = \"javac=\"\n\n",
         "A", 2000, 256, "", "", 1, "", 0},
        {"short name cut to 9",
         "[problem]\nshort_name = ABCDEFGHIJKL\nstandard_checker=cmp_int\n\n", "ABCDEFGHI", 2000,
         256, "", "", 1, "", 0},
        {"two headers fill one entry",
         "[problem]\nshort_name=A\n[problem]\nshort_name=B\nstandard_checker=cmp_int\n\n", "B",
         2000, 256, "", "", 1, "", 0},
        {"last section without empty line", "[problem]\nshort_name=Z\nstandard_checker=cmp_int",
         "Z", 2000, 256, "", "", 1, "", 0},
    };
    for (const auto &p : cases) {
        SCOPED_TRACE(p.name);
        ASSERT_EQ(1, read_cfg(std::string(abstract) + p.cfg));
        // Checked before the entry is used, and it also shows that neither the abstract section
        // nor a repeated header adds a problem.
        ASSERT_EQ(1, c_->problem_count);
        const problem &got = c_->problem_table[0];
        EXPECT_STREQ(p.short_name, got.short_name);
        EXPECT_EQ(p.time_limit, got.time_limit);
        EXPECT_EQ(p.max_vm_size, got.max_vm_size);
        EXPECT_STREQ(p.input_file, got.input_file);
        EXPECT_STREQ(p.output_file, got.output_file);
        EXPECT_EQ(p.checker_id, got.checker_id);
        EXPECT_STREQ(p.checker_file, got.checker_file);
        EXPECT_EQ(p.java_time_adj, got.java_time_adj);
        // No case sets the patterns, so these are the defaults: test 1 is 001 and its answer
        // 001.a.
        EXPECT_STREQ("%03d", got.test_pattern);
        EXPECT_STREQ("%03d.a", got.answer_pattern);
        // For a relative contest folder the tests are expected under an additional "contests"
        // level, although serve.cfg is read from dir_/c/conf. The last part is the stored short
        // name, after the cut to 9 characters.
        EXPECT_EQ(dir_ + "/contests/c/tests/" + p.short_name, got.tests_dir);
    }
}

// Follows three problems through ids and penalties that are set, inherited or out of range,
// together with the freeze keys of the contest. The keys are read from one text, so each must land
// in its own field.
TEST_F(ServeCfg, IdsRunPenaltiesAndTheFreeze)
{
    write("c/conf/serve.cfg", "contest_time = 300\n"
                              "board_fog_time = 45\n"
                              "board_unfog_time = 15\n"
                              "ignore_compile_errors\n"
                              "\n"
                              "[problem]\n"
                              "abstract\n"
                              "acm_run_penalty = 15\n"
                              "\n"
                              "[problem]\n"
                              "id = 2\n"
                              "short_name = \"A\"\n"
                              "acm_run_penalty = 0\n"
                              "\n"
                              "[problem]\n"
                              "identity = 9\n"
                              "short_name = \"B\"\n"
                              "\n"
                              "[problem]\n"
                              "id=-4\n"
                              "short_name = \"C\"\n"
                              "acm_run_penalty = -3\n"
                              "\n");
    ASSERT_EQ(1, read_ejudge_conf(c_));
    // 45 minutes are 2700 seconds, stored both here and in fog_time. The 15 minutes after the end
    // become 900.
    EXPECT_EQ(2700, c_->cfg_freeze_length);
    EXPECT_EQ(2700, c_->fog_time);
    EXPECT_EQ(900, c_->cfg_freeze_after_end);
    // A key written without a value counts as switched on.
    EXPECT_EQ(1, c_->ignore_ce);
    ASSERT_EQ(3, c_->problem_count);
    struct problem_case {
        int cfg_id;
        int has_penalty;
        int penalty;
    };
    // A writes its own 0, which beats the inherited 15. B has "identity", which must not be taken
    // for "id", so its id stays 0 and it inherits 15. C's id of -4 and penalty of -3 both become
    // 0, yet the penalty still counts as given.
    const problem_case expected[] = {{2, 1, 0}, {0, 1, 15}, {0, 1, 0}};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const problem &p = c_->problem_table[i];
        EXPECT_EQ(expected[i].cfg_id, p.cfg_id);
        EXPECT_EQ(expected[i].has_penalty, p.has_acm_run_penalty);
        EXPECT_EQ(expected[i].penalty, p.acm_run_penalty);
        EXPECT_EQ(1, p.cfg_names);
    }
}

// Tells a missing key (-1) from one that is written as 0. The third case follows one that stored
// zeros in the same contest, so its -1 values must be set anew by the reader.
TEST_F(ServeCfg, FreezeKeysAbsentOrSwitchedOff)
{
    struct freeze_case {
        const char *text;
        int fog;
        int unfog;
        int ignore_ce;
    };
    // A longer key that begins with a known one must not be mistaken for it: otherwise
    // ignore_compile_errors_x = 0 would undo the 1 given just before.
    const freeze_case cases[] = {
        {"contest_time = 300\n", -1, -1, 0},
        {"board_fog_time = 0\nboard_unfog_time = 0\nignore_compile_errors = 0\n", 0, 0, 0},
        {"ignore_compile_errors = 1\nignore_compile_errors_x = 0\n", -1, -1, 1},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.text);
        write("c/conf/serve.cfg", t.text);
        ASSERT_EQ(1, read_ejudge_conf(c_));
        EXPECT_EQ(t.fog, c_->cfg_freeze_length);
        EXPECT_EQ(t.unfog, c_->cfg_freeze_after_end);
        EXPECT_EQ(t.ignore_ce, c_->ignore_ce);
    }
}

// Runs of spaces in the long name shrink to one. The real time limit stays at the 10 that was
// written, unlike time_limit, which is turned into milliseconds. Naming an interactor also sets
// has_interactor.
TEST_F(ServeCfg, RestOfTheProblemFields)
{
    ASSERT_EQ(1, read_cfg("[problem]\nshort_name = A\nlong_name = \"Apples  and   pears\"\n"
                          "real_time_limit = 10\nfull_score = 100\n"
                          "interactor_cmd = \"../interact\"\nstandard_checker=cmp_int\n\n"));
    const problem &p = c_->problem_table[0];
    EXPECT_STREQ("Apples and pears", p.long_name);
    EXPECT_EQ(10, p.real_time_limit);
    EXPECT_EQ(100, p.full_score);
    EXPECT_STREQ("../interact", p.interactor_cmd);
    EXPECT_EQ(1, p.has_interactor);
}

// Defaults apply in file order: A stands before the abstract section and gets none of them, B
// takes both, and C replaces the input file with its own.
TEST_F(ServeCfg, DefaultsReachOnlyLaterProblems)
{
    ASSERT_EQ(1,
              read_cfg("[problem]\nshort_name=A\nstandard_checker=cmp_int\n\n"
                       "[problem]\nabstract\nuse_stdin\ninput_file = x.in\ntime_limit = 3\n\n"
                       "[problem]\nshort_name=B\nstandard_checker=cmp_int\n\n"
                       "[problem]\nshort_name=C\ninput_file=c.in\nstandard_checker=cmp_int\n\n"));
    ASSERT_EQ(3, c_->problem_count);
    EXPECT_EQ(0, c_->problem_table[0].time_limit);
    EXPECT_STREQ("", c_->problem_table[0].input_file);
    EXPECT_EQ(3000, c_->problem_table[1].time_limit);
    EXPECT_STREQ("x.in", c_->problem_table[1].input_file);
    EXPECT_STREQ("c.in", c_->problem_table[2].input_file);
}

// A limit may carry K, M or G in either case, with a space before it or quotes around it. A bare
// number up to 1000000 is taken as megabytes and a larger one as bytes.
TEST_F(ServeCfg, MemoryLimitsAreStoredInMegabytes)
{
    struct vm_case {
        const char *value;
        int megabytes;
    };
    // 262144K / 1024 gives 256. Sizes below one megabyte, such as 512K or 1000001 bytes, become 1
    // and not 0, since 0 is what a negative limit gives. 2147483648 bytes are 2048 megabytes,
    // while 3000000000000 bytes would be over 2.8 million and stop at MAX_VM_SIZE_MB.
    const vm_case cases[] = {
        {"256M", 256},
        {"256 M", 256},
        {"1G", 1024},
        {"2g", 2048},
        {"262144K", 256},
        {"512K", 1},
        {"268435456", 256},
        {"1000001", 1},
        {"1000000", 1000000},
        {"64", 64},
        {"0", 0},
        {"-5", 0},
        {"\"128M\"", 128},
        {"99999999999G", MAX_VM_SIZE_MB},
        {"2147483648", 2048},
        {"3000000000000", MAX_VM_SIZE_MB},
    };
    for (const auto &v : cases) {
        SCOPED_TRACE(v.value);
        ASSERT_EQ(1, read_cfg(std::string("[problem]\nshort_name=A\nstandard_checker=cmp_int\n"
                                          "max_vm_size = ") +
                              v.value + "\n\n"));
        EXPECT_EQ(v.megabytes, c_->problem_table[0].max_vm_size);
        // Up to this bound a limit can be multiplied by 1024 without overflowing an int.
        EXPECT_LE(c_->problem_table[0].max_vm_size, INT_MAX / 1024);
    }
}

// The limit of an abstract [tester] reaches back to problems read before it, but only to those
// without a limit of their own: A takes it and B keeps its 16.
TEST_F(ServeCfg, OldTesterGivesTheMemoryLimit)
{
    struct tester_case {
        const char *value;
        int megabytes;
    };
    // Large byte counts go down to a power of two: 100000000 bytes are about 95 megabytes and give
    // 64, 300000000 are about 286 and give 256. 5000000 bytes, about 4.8 megabytes, are rounded up
    // to 5, and values with a suffix stay exact.
    const tester_case cases[] = {
        {"100000000", 64}, {"300000000", 256}, {"200000000", 128}, {"50000000", 32},
        {"5000000", 5},    {"512", 512},       {"2G", 2048},       {"64M", 64},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.value);
        ASSERT_EQ(1, read_cfg(std::string("[problem]\nshort_name=A\nstandard_checker=cmp_int\n\n"
                                          "[problem]\nshort_name=B\nmax_vm_size=16M\n"
                                          "standard_checker=cmp_int\n\n"
                                          "[tester]\nabstract\nname = Generic\n"
                                          "max_vm_size = ") +
                              t.value + "\n\n"));
        // The comparison covers the whole output. Both problems name a standard checker, because
        // otherwise the message about a missing checker would be mixed in.
        EXPECT_EQ("OLD config detected!\n", stderr_);
        EXPECT_EQ(t.megabytes, c_->problem_table[0].max_vm_size);
        EXPECT_EQ(16, c_->problem_table[1].max_vm_size);
    }
}

// A negative tester limit leaves the problem at 0 and does not count as an old configuration, so
// nothing is printed.
TEST_F(ServeCfg, NegativeTesterLimitIsNoLimit)
{
    for (const char *value : {"-6", "-6M"}) {
        SCOPED_TRACE(value);
        ASSERT_EQ(1, read_cfg(std::string("[problem]\nshort_name=A\nstandard_checker=cmp_int\n\n"
                                          "[tester]\nabstract\nname = Generic\nmax_vm_size = ") +
                              value + "\n\n"));
        EXPECT_EQ("", stderr_);
        EXPECT_EQ(0, c_->problem_table[0].max_vm_size);
    }
}

// An abstract problem that sets a limit switches the tester rule off: A gets 256 from it, not the
// 64 that 100000000 would give, and no notice appears.
TEST_F(ServeCfg, NoOldConfigNoticeWithAnAbstractLimit)
{
    ASSERT_EQ(1, read_cfg("[problem]\nabstract\nmax_vm_size = 256M\n\n"
                          "[tester]\nname = Generic\nabstract\nmax_vm_size = 100000000\n\n"
                          "[problem]\nshort_name=A\nstandard_checker=cmp_int\n\n"));
    EXPECT_EQ("", stderr_);
    EXPECT_EQ(256, c_->problem_table[0].max_vm_size);
}

// Five sections more than the table holds are read without an error. The last entry must still be
// P199, so the surplus sections neither add entries nor overwrite it.
TEST_F(ServeCfg, SectionsBeyondTheTableAreNotStored)
{
    std::string cfg;
    for (int i = 0; i < MAX_PROBLEMS + 5; i++)
        cfg += "[problem]\nshort_name = P" + std::to_string(i) +
               "\nlong_name = L\nstandard_checker=cmp_int\n\n";
    ASSERT_EQ(1, read_cfg(cfg));
    EXPECT_EQ(MAX_PROBLEMS, c_->problem_count);
    EXPECT_STREQ("P199", c_->problem_table[MAX_PROBLEMS - 1].short_name);
}

// Problem A names no standard checker, so its own is searched for under the name check_a, in lower
// case. The reader stores the path of the source and a number for its language.
TEST_F(ServeCfg, OwnCheckerSearch)
{
    struct search_case {
        const char *name;
        std::vector<const char *> files; // under the contests root
        int checker_id;
        const char *checker_file; // under the contests root; "" none
        int checker_lang;
    };
    // Where several sources exist, .cpp is taken before .c, .pas before .cpp, and .jar before
    // .java and .c. A .dpr file counts only under contests/c/checkers, not beside the compiled
    // checker.
    const search_case cases[] = {
        {"C and C++ sources",
         {"c/checkers/check_a.c", "c/checkers/check_a.cpp"},
         0,
         "c/checkers/check_a.cpp",
         2},
        {"C source only", {"c/checkers/check_a.c"}, 0, "c/checkers/check_a.c", 1},
        {"Delphi under contests",
         {"contests/c/checkers/check_a.dpr"},
         0,
         "contests/c/checkers/check_a.dpr",
         5},
        {"Delphi beside the compiled checker is not looked for",
         {"c/checkers/check_a.dpr"},
         0,
         "",
         0},
        {"Pascal after C++",
         {"c/checkers/check_a.cpp", "c/checkers/check_a.pas"},
         0,
         "c/checkers/check_a.pas",
         4},
        {"c++ spelling", {"c/checkers/check_a.c++"}, 0, "c/checkers/check_a.c++", 2},
        {"cc spelling", {"c/checkers/check_a.cc"}, 0, "c/checkers/check_a.cc", 2},
        {"jar wins over java",
         {"c/checkers/check_a.java", "c/checkers/check_a.jar", "c/checkers/check_a.c"},
         0,
         "c/checkers/check_a.jar",
         6},
        {"java", {"c/checkers/check_a.java"}, 0, "c/checkers/check_a.java", 3},
        {"none", {}, 0, "", 0},
    };
    for (const auto &s : cases) {
        SCOPED_TRACE(s.name);
        // The cases share one scratch directory, so sources left by an earlier case would be found
        // by the next.
        std::filesystem::remove_all(dir_ + "/c/checkers");
        std::filesystem::remove_all(dir_ + "/contests");
        for (const char *f : s.files)
            write(f, "checker source\n");
        ASSERT_EQ(1, read_cfg("[problem]\nshort_name = A\n\n"));
        const problem &p = c_->problem_table[0];
        EXPECT_EQ(s.checker_id, p.checker_id);
        EXPECT_EQ(s.checker_file[0] ? dir_ + "/" + s.checker_file : "", p.checker_file);
        EXPECT_EQ(s.checker_lang, p.checker_lang);
        // The message is about the compiled checker, which no case creates, so it is expected even
        // when a source is found.
        EXPECT_EQ("Checker at " + dir_ + "/c/checkers/check_a not found!\n", stderr_);
    }
}

// A recognised compiled checker gives the problem its id at once. The source beside it is there to
// show that it is ignored and that no path is stored.
TEST_F(ServeCfg, KnownCompiledCheckerEndsTheSearch)
{
    write("c/checkers/check_a", known_checker());
    write("c/checkers/check_a.c", "int main() {}\n");
    ASSERT_EQ(1, read_cfg("[problem]\nshort_name = A\n\n"));
    EXPECT_EQ(CHK_FILE_NOSPACE, c_->problem_table[0].checker_id);
    EXPECT_STREQ("", c_->problem_table[0].checker_file);
    EXPECT_EQ("", stderr_);
}

TEST_F(ServeCfg, UnknownCompiledCheckerFallsBackToItsSource)
{
    write("c/checkers/check_a", "abc");
    write("c/checkers/check_a.c", "int main() {}\n");
    ASSERT_EQ(1, read_cfg("[problem]\nshort_name = A\n\n"));
    EXPECT_EQ(0, c_->problem_table[0].checker_id);
    EXPECT_EQ(dir_ + "/c/checkers/check_a.c", c_->problem_table[0].checker_file);
    // The checksum is again a sum of squares: 97 * 97 + 98 * 98 + 99 * 99 = 28814 for "abc". An
    // unrecognised file is reported with its size and checksum and not as missing.
    EXPECT_EQ("File " + dir_ + "/c/checkers/check_a: Size=3, checksum=28814\n", stderr_);
}

// An absolute contest folder is used without the contests root in front, and its tests lie
// directly in root/tests. read_cfg cannot serve here because it writes to c/conf.
TEST_F(ServeCfg, AbsoluteRootDirStandsAsItIs)
{
    const std::string root = dir_ + "/elsewhere/007";
    copy_field(c_->root_dir, root.c_str());
    write(root + "/conf/serve.cfg", "contest_time = 5\n[problem]\nshort_name = A\n\n");
    write(root + "/checkers/check_a.cpp", "x");
    write(root + "/checkers/check_a.dpr", "x");
    testing::internal::CaptureStderr();
    ASSERT_EQ(1, read_ejudge_conf(c_));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(300, c_->duration);
    EXPECT_EQ(root + "/tests/A", c_->problem_table[0].tests_dir);
    EXPECT_EQ(root + "/checkers/check_a.cpp", c_->problem_table[0].checker_file);
}

// A folder name of 200 characters makes long paths, which must reach the table whole. A path cut
// short would lose its end, and with it "/tests/A" or the extension that tells the checker's
// language.
TEST_F(ServeCfg, LongContestDirectoriesAreStoredWhole)
{
    const std::string root = dir_ + "/" + std::string(200, 'd');
    copy_field(c_->root_dir, root.c_str());
    write(root + "/conf/serve.cfg", "[problem]\nshort_name = A\n\n");
    write(root + "/checkers/check_a.c", "x");
    testing::internal::CaptureStderr();
    ASSERT_EQ(1, read_ejudge_conf(c_));
    testing::internal::GetCapturedStderr();
    const std::string tests_dir = c_->problem_table[0].tests_dir;
    const std::string checker = c_->problem_table[0].checker_file;
    EXPECT_NE(std::string::npos, tests_dir.find(std::string(200, 'd') + "/tests/A")) << tests_dir;
    EXPECT_EQ(root + "/checkers/check_a.c", checker);
    EXPECT_NE(0, c_->problem_table[0].checker_lang);
}

// A failed read returns -1 and leaves the earlier problem count and duration in place. The second
// half writes a configuration directly under the contests root, to show that an empty folder name
// is refused and does not lead there.
TEST_F(ServeCfg, FailuresLeaveTheContestAlone)
{
    c_->problem_count = 7;
    c_->duration = 42;
    EXPECT_EQ(-1, read_ejudge_conf(c_)); // no serve.cfg
    c_->root_dir[0] = '\0';
    write("conf/serve.cfg", "contest_time = 1\n");
    EXPECT_EQ(-1, read_ejudge_conf(c_)); // no directory
    EXPECT_EQ(7, c_->problem_count);
    EXPECT_EQ(42, c_->duration);
    EXPECT_EQ(0, c_->config_loaded);
}

// The second read must replace the two problems, not append to them, which would give 4.
TEST_F(ServeCfg, ReadingAgainStartsTheTableOver)
{
    const char *const cfg = "[problem]\nshort_name=A\nstandard_checker=cmp_int\n\n"
                            "[problem]\nshort_name=B\nstandard_checker=cmp_int\n\n";
    ASSERT_EQ(1, read_cfg(cfg));
    ASSERT_EQ(1, read_cfg(cfg));
    EXPECT_EQ(2, c_->problem_count);
}

// Read again with fewer problems, the entry after the last holds nothing of the
// earlier fill, so that a problem the runlog adds there starts clean.
TEST_F(ServeCfg, ReadingAgainClearsTheEntryAfterTheLast)
{
    // The first read fills entry 1 with B, and the second has just A. Entry 1 is then past the
    // count, so only a look at the table itself shows whether B's values are gone.
    ASSERT_EQ(1, read_cfg("[problem]\nshort_name=A\n\n[problem]\nshort_name=B\n"
                          "input_file=\"b.in\"\ntime_limit=3\nid=7\nacm_run_penalty=5\n\n"));
    ASSERT_EQ(1, read_cfg("[problem]\nshort_name=A\n\n"));
    ASSERT_EQ(1, c_->problem_count);
    const problem &next = c_->problem_table[1];
    EXPECT_STREQ("", next.input_file);
    EXPECT_STREQ("", next.tests_dir);
    EXPECT_EQ(0, next.time_limit);
    EXPECT_EQ(0, next.cfg_id);
    EXPECT_EQ(0, next.has_acm_run_penalty);
}

// Feeds long random mixtures of known keys, section headers, oversized numbers and stray bytes. No
// exact result is expected: the read must finish with 1, keep the count within the table and keep
// the limits from 0 to MAX_VM_SIZE_MB.
TEST_F(ServeCfg, SurvivesArbitraryBytes)
{
    const char *const pieces[] = {
        "[problem]\n",
        "[tester]\n",
        "abstract\n",
        "name = Generic\n",
        "\n",
        "max_vm_size = ",
        "short_name = ",
        "time_limit = ",
        "time_limit_millis=",
        "lang_time_adj = \"javac=",
        "standard_checker = cmp_double\n",
        "checker_env = \"EPS=",
        "=",
        "\"",
        "9999999999",
        "G",
        "K",
        "-",
        "\t",
        "\r",
        "\x80",
        "\0",
        "input_file = ",
        "contest_time = ",
    };
    ASSERT_EQ(1, read_cfg(qor_test::random_text(pieces, 100000, 777)));
    EXPECT_LE(c_->problem_count, MAX_PROBLEMS);
    for (int i = 0; i < c_->problem_count; i++) {
        EXPECT_GE(c_->problem_table[i].max_vm_size, 0);
        EXPECT_LE(c_->problem_table[i].max_vm_size, MAX_VM_SIZE_MB);
    }
}

} // namespace
