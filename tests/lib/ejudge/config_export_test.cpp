// config_export_test.cpp - configuration text written from a template.
#include "ejudge/config_export.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "contest/contest.h"
#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "ejudge/serve_cfg.h"
#include "site/site_config.h"
#include "support/test_files.h"

namespace
{

using qor_test::read_file;

// ASSERT_TRUE returns from the enclosing function, which therefore has to be void. A failure is
// recorded against the test, but the caller carries on after this call.
void write_file(const std::string &path, const std::string &text)
{
    ASSERT_TRUE(qor_test::write_file(path, text)) << path;
}

std::string data_path(const char *name)
{
    return qor_test::data_dir() + "/export/" + name;
}

// Problem A reads standard input and has the cmp_double checker; problem B has
// files, an interactor and cmp_int.
void fill_problem(problem &p, const char *short_name, const char *long_name)
{
    // Defaults go in first, so that they cannot overwrite the names or the limits that callers set
    // afterwards.
    init_problem(&p);
    copy_field(p.short_name, short_name);
    copy_field(p.long_name, long_name);
}

// These values feed both the comparison with serve.cfg.expected and the read-back test. A change
// to a value that the template prints needs the same change in the expected file.
void fill_contest(contest &c)
{
    c.contest_id = 7;
    copy_field(c.name, "Final round");
    copy_field(c.root_dir, "c1");
    c.user_contest = 3;
    // Contest times are in seconds, while the _m directives write minutes: 18000 becomes 300 and
    // 3600 becomes 60.
    c.duration = 18000;
    c.fog_time = 3600;
    c.flags = flag_virtual;
    c.problem_count = 2;

    problem &a = c.problem_table[0];
    fill_problem(a, "A", "Sum");
    a.time_limit = 2000;
    a.real_time_limit = 5;
    a.java_time_adj = 2000;
    a.max_vm_size = 256;
    copy_field(a.input_file, "stdin");
    copy_field(a.output_file, "stdout");
    // With this checker, the checker_file text is exported as a setting, checker_env="EPS=1e-6",
    // and not as a file name.
    a.checker_id = 21;
    copy_field(a.checker_file, "1e-6");

    problem &b = c.problem_table[1];
    fill_problem(b, "B", "Product of two");
    // Problem limits are in milliseconds. This one is not a whole number of seconds, and @tl would
    // cut it to 1, so the read-back comparison also covers the lost half second.
    b.time_limit = 1500;
    b.max_vm_size = 64;
    copy_field(b.input_file, "b.in");
    copy_field(b.output_file, "b.out");
    copy_field(b.interactor_cmd, "interactor.sh");
    // The command alone is not exported; @interactor writes it when this flag is set as well.
    b.has_interactor = 1;
    b.checker_id = 1;
}

// Gives each test its own temporary directory and a new contest, both removed afterwards. Tests
// fill in the contest, export a template into the directory and compare the resulting file.
class ConfigExport : public testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the name has to be a writable array.
        char tmpl[] = "/tmp/config_export_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = tmpl;
        c = new_contest();
        ASSERT_NE(nullptr, c);
        // This path is global and outlives a test. The read-back test points it at its own
        // directory, so it is cleared here for whichever test runs next.
        ejudge_contests_path[0] = '\0';
    }
    void TearDown() override
    {
        // googletest calls TearDown even when SetUp stopped at a failed assertion, so c may still
        // be null.
        if (c)
            qor_free(c);
        const std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(0, std::system(cmd.c_str()));
    }

    std::string file(const char *name) const
    {
        return dir + "/" + name;
    }

    // Exports the template text and returns what was written.
    std::string export_text(const std::string &tpl)
    {
        write_file(file("tpl"), tpl);
        // EXPECT is used because an ASSERT cannot appear in a function that returns a value. The
        // file names are fixed, so each call replaces the template and output of the one before.
        EXPECT_EQ(0, contest_export_configs(c, file("tpl").c_str(), file("out").c_str()));
        return read_file(file("out"));
    }

    std::string dir;
    contest *c = nullptr;
};

TEST_F(ConfigExport, WritesTheExpectedServeCfg)
{
    fill_contest(*c);
    const std::string out = file("serve.cfg");
    ASSERT_EQ(0, contest_export_configs(c, data_path("serve.cfg.tpl").c_str(), out.c_str()));
    EXPECT_EQ(read_file(data_path("serve.cfg.expected")), read_file(out));
}

TEST_F(ConfigExport, ServeCfgReaderReadsTheExportBack)
{
    fill_contest(*c);
    // The reader is given just the contests path and the contest's root_dir, so the export has to
    // be placed where it looks, in c1/conf/serve.cfg below the test directory.
    ASSERT_EQ(0, mkdir(file("c1").c_str(), 0700));
    ASSERT_EQ(0, mkdir(file("c1/conf").c_str(), 0700));
    ASSERT_EQ(0, contest_export_configs(c, data_path("serve.cfg.tpl").c_str(),
                                        file("c1/conf/serve.cfg").c_str()));

    contest *const back = new_contest();
    ASSERT_NE(nullptr, back);
    copy_field(ejudge_contests_path, dir.c_str());
    copy_field(back->root_dir, "c1");
    // Whatever the reader prints to stderr is captured and dropped, to keep it out of the test
    // log; the check is its result of 1.
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, read_ejudge_conf(back));
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(c->duration, back->duration);
    EXPECT_EQ(c->fog_time, back->fog_time);
    // The comparison is limited to the two flags that the export directives write as words; other
    // bits are not expected to survive the trip.
    EXPECT_EQ(c->flags & (flag_virtual | flag_no_failed_test_view),
              back->flags & (flag_virtual | flag_no_failed_test_view));
    // This must stop the test on a mismatch, because the loop below uses the count to index both
    // tables.
    ASSERT_EQ(c->problem_count, back->problem_count);
    for (int i = 0; i < c->problem_count; i++) {
        const problem &p = c->problem_table[i];
        const problem &q = back->problem_table[i];
        SCOPED_TRACE(p.short_name);
        EXPECT_STREQ(p.short_name, q.short_name);
        EXPECT_STREQ(p.long_name, q.long_name);
        EXPECT_EQ(p.time_limit, q.time_limit);
        EXPECT_EQ(p.real_time_limit, q.real_time_limit);
        EXPECT_EQ(p.java_time_adj, q.java_time_adj);
        EXPECT_EQ(p.max_vm_size, q.max_vm_size);
        EXPECT_STREQ(p.input_file, q.input_file);
        EXPECT_STREQ(p.output_file, q.output_file);
        EXPECT_EQ(p.has_interactor, q.has_interactor);
        EXPECT_STREQ(p.interactor_cmd, q.interactor_cmd);
        EXPECT_EQ(p.checker_id, q.checker_id);
        EXPECT_STREQ(p.checker_file, q.checker_file);
    }
    qor_free(back);
}

// The line has no newline of its own, and expected is the complete output. A directive with one @
// ends its output with a newline, while @@ ends it with a space so that the next output stays on
// the same line. A format must hold exactly one conversion that suits the key, apart from %%;
// otherwise the directive writes nothing, not even its fixed text or the newline.
struct directive_case {
    const char *line;
    const char *expected;
};

// Contest directives for a contest of 300 minutes named "Final".
const directive_case contest_cases[] = {
    {"@duration_m:contest_time = %d", "contest_time = 300\n"},
    {"@@duration_m:%d", "300 "},
    {"@duration:%d", "18000\n"},
    {"@fog_time:%d", "3600\n"},
    {"@fog_time_m:%d", "60\n"},
    {"@contest_id:%d", "7\n"},
    {"@user_contest:%d", "3\n"},
    {"@contestroot:%s", "c1\n"},
    {"@statements:%s", "http://x/st.pdf\n"},
    {"@contest_name:%s", "Final\n"},
    {"@is_final:", ""},
    {"@is_virtual:ignored %d", "virtual\n"},
    {"@@is_virtual", "virtual "},
    {"@duration_m:%5d|", "  300|\n"},
    {"@duration_m:%-5d|", "300  |\n"},
    {"@duration_m:%+d", "+300\n"},
    {"@duration_m:%.5d", "00300\n"},
    {"@duration_m:%ld", "300\n"},
    {"@duration_m:%lld", "300\n"},
    {"@duration_m:%x %%", "12c %\n"},
    {"@duration_m:%#o", "0454\n"},
    {"@duration_m:100%% of %i", "100% of 300\n"},
    {"@contest_name:%-6s|", "Final |\n"},
    {"@contest_name:%.3s", "Fin\n"},
    {"@contest_name:%s %%s", "Final %s\n"},
    {"@contest_name:a:b %s", "a:b Final\n"}, // the key ends at the first colon
    // Formats that do not fit the key write nothing at all.
    {"@duration_m:%s", ""},
    {"@contest_name:%d", ""},
    {"@duration_m:%d %d", ""},
    {"@duration_m:plain text", ""},
    {"@duration_m:", ""},
    {"@duration_m", ""},
    {"@duration_m:%", ""},
    {"@duration_m:%n", ""},
    {"@duration_m:%*d", ""},
    {"@duration_m:%.*d", ""},
    {"@duration_m:%1$d", ""},
    {"@duration_m:%99999d", ""},
    {"@duration_m:%hd", ""},
    {"@duration_m:%#d", ""},
    {"@duration_m:%f", ""},
    {"@contest_name:%ls", ""},
    {"@contest_name:%08s", ""},
    {"@contest_name:%s%n", ""},
    // Keys that write nothing here.
    {"@:%d", ""},
    {"@", ""},
    {"@@", ""},
    {"@Duration_m:%d", ""},
    {"@psname:%s", ""},
    {"@endprob", ""},
    {"@nosuchkey:%s", ""},
    // Other lines are copied, trimmed.
    {"  plain line\t ", "plain line\n"},
    {"", "\n"},
};

TEST_F(ConfigExport, ContestDirectives)
{
    c->contest_id = 7;
    c->user_contest = 3;
    c->duration = 18000;
    c->fog_time = 3600;
    c->flags = flag_virtual;
    copy_field(c->name, "Final");
    copy_field(c->root_dir, "c1");
    copy_field(c->problems_url, "http://x/st.pdf");
    for (const directive_case &d : contest_cases) {
        SCOPED_TRACE(d.line);
        EXPECT_EQ(d.expected, export_text(std::string(d.line) + "\n"));
    }
}

TEST_F(ConfigExport, FlagsWriteNothingWhenUnset)
{
    // With no flags set, both directives vanish entirely and leave no blank lines behind.
    EXPECT_EQ("", export_text("@is_virtual:\n@is_final:\n"));
    c->flags = flag_no_failed_test_view;
    EXPECT_EQ("disable_failed_test_view\n", export_text("@is_virtual:\n@is_final:\n"));
}

// One template line placed inside a problem block. The setup function adjusts a problem that
// already has the common values, and lambdas without captures convert to this plain function
// pointer.
struct problem_case {
    const char *line;
    void (*setup)(problem &p);
    const char *expected; // without the block's framing "\n"
};

// Lets a case without adjustments go through the same call, so the loop needs no null check.
void no_change(problem &) {}

// @ml writes the size as stored, @mlK multiplies it by 1024 and @mlB by 1048576. The product is
// wider than an int even though the template says %d: 4096 gives 4294967296. Seconds are cut, not
// rounded, so 1999 ms becomes 1 and a Java limit of 2500 ms becomes 2.
const problem_case problem_cases[] = {
    {"@pname:%s", no_change, "Sum\n"},
    {"@psname:short_name = %s", no_change, "short_name = A\n"},
    {"@dirname:%s", [](problem &p) { copy_field(p.dirname, "sum"); }, "sum\n"},
    {"@ml:%dM", no_change, "256M\n"},
    {"@mlK:%d", no_change, "262144\n"},
    {"@mlB:%d", no_change, "268435456\n"},
    {"@mlB:%d", [](problem &p) { p.max_vm_size = 4096; }, "4294967296\n"},
    {"@mlB:%d", [](problem &p) { p.max_vm_size = 2147483647; }, "2251799812636672\n"},
    {"@mlK:%d", [](problem &p) { p.max_vm_size = 2147483647; }, "2199023254528\n"},
    {"@tl:time_limit = %d", no_change, "time_limit = 2\n"},
    {"@tl:%d", [](problem &p) { p.time_limit = 1999; }, "1\n"},
    {"@tlms:%d", no_change, "2000\n"},
    {"@jtl:%d", no_change, ""},
    {"@jtlms:%d", no_change, ""},
    {"@jtl:%d", [](problem &p) { p.java_time_adj = 2500; }, "2\n"},
    {"@jtlms:%d", [](problem &p) { p.java_time_adj = 2500; }, "2500\n"},
    {"@rtl:%d", no_change, ""},
    {"@rtl:%d", [](problem &p) { p.real_time_limit = 10; }, "10\n"},
    {"@interactor:%s", [](problem &p) { copy_field(p.interactor_cmd, "run.sh"); }, ""},
    {"@interactor:%s",
     [](problem &p) {
         copy_field(p.interactor_cmd, "run.sh");
         p.has_interactor = 1;
     },
     "run.sh\n"},
    {"@inputfile_ej:input_file = %s", no_change, "use_stdin\n"},
    {"@inputfile_ts:%s", no_change, "con\n"},
    {"@outputfile_ej:output_file = %s", no_change, "use_stdout\n"},
    {"@outputfile_ts:%s", no_change, "con\n"},
    {"@@inputfile_ej:input_file = %s", [](problem &p) { copy_field(p.input_file, "a.in"); },
     "input_file = a.in "},
    {"@inputfile_ts:%s", [](problem &p) { copy_field(p.input_file, "a.in"); }, "a.in\n"},
    {"@outputfile_ej:%s", [](problem &p) { copy_field(p.output_file, "a.out"); }, "a.out\n"},
    {"@outputfile_ts:%s", [](problem &p) { copy_field(p.output_file, "a.out"); }, "a.out\n"},
    {"@inputfile_ej:%d", no_change, ""}, // a misfit format writes nothing, fixed text included
    {"@checker:%s", no_change, ""},
    {"@checker:%s",
     [](problem &p) {
         // The id selects the standard checker's name, and an id can also produce no output, as 17
         // does below.
         p.checker_id = 21;
         copy_field(p.checker_file, "1e-6");
     },
     "standard_checker=cmp_double\nchecker_env=\"EPS=1e-6\"\n"},
    {"@@checker:%s", [](problem &p) { p.checker_id = 13; }, "standard_checker=cmp_file_nospace\n"},
    {"@checker:%s", [](problem &p) { p.checker_id = 17; }, ""},
    {"@duration_m:%d", no_change, ""},
    {"@problems", no_change, ""},
    {"[problem]", no_change, "[problem]\n"},
};

TEST_F(ConfigExport, ProblemDirectives)
{
    for (const problem_case &d : problem_cases) {
        SCOPED_TRACE(d.line);
        // With a real duration set, the empty result for @duration_m shows that contest keys write
        // nothing inside a block.
        c->duration = 18000;
        c->problem_count = 1;
        problem &p = c->problem_table[0];
        // The same table slot serves each case, so it is wiped first; otherwise a dirname or an
        // interactor set by one case would carry over to the next.
        std::memset(&p, 0, sizeof p);
        fill_problem(p, "A", "Sum");
        p.time_limit = 2000;
        p.max_vm_size = 256;
        // "stdin" and "stdout" are special names. The _ej keys turn them into use_stdin and
        // use_stdout in place of the whole formatted text, prefix included, and the _ts keys write
        // "con".
        copy_field(p.input_file, "stdin");
        copy_field(p.output_file, "stdout");
        d.setup(p);
        // The block adds a newline before and after its lines for each problem, so a directive
        // that writes nothing still leaves "\n\n".
        EXPECT_EQ("\n" + std::string(d.expected) + "\n",
                  export_text("@problems\n" + std::string(d.line) + "\n@endprob\n"));
    }
}

TEST_F(ConfigExport, ProblemBlockIsWrittenOncePerProblemInTemplateOrder)
{
    c->problem_count = 2;
    fill_problem(c->problem_table[0], "A", "Sum");
    c->problem_table[0].time_limit = 2000;
    copy_field(c->problem_table[0].input_file, "stdin");
    fill_problem(c->problem_table[1], "B", "Product");
    c->problem_table[1].time_limit = 1000;
    copy_field(c->problem_table[1].input_file, "b.in");
    // The block's lines are replayed for each problem in turn, and the text after @endprob on the
    // same line is dropped. Two neighbouring problems are separated by two blank lines, one from
    // each frame.
    const std::string tpl = "before\n@problems\n[problem]\n@psname:short_name = %s\n"
                            "@tl:time_limit = %d\n@inputfile_ej:input_file = %s\n"
                            "@endprob trailing text\nafter\n";
    EXPECT_EQ("before\n"
              "\n[problem]\nshort_name = A\ntime_limit = 2\nuse_stdin\n\n"
              "\n[problem]\nshort_name = B\ntime_limit = 1\ninput_file = b.in\n\n"
              "after\n",
              export_text(tpl));
    // A second block holds only its own lines.
    EXPECT_EQ(
        "\nA\n\n\nB\n\nmid\n\nSum\n\n\nProduct\n\n",
        export_text("@problems\n@psname:%s\n@endprob\nmid\n@problems\n@pname:%s\n@endprob\n"));
}

TEST_F(ConfigExport, EmptyOrUnfinishedBlockWritesNothingForIt)
{
    // The contest has no problems yet, so the block is skipped together with its framing newlines.
    EXPECT_EQ("a\nb\n", export_text("a\n@problems\n[problem]\n@endprob\nb\n"));
    c->problem_count = 1;
    fill_problem(c->problem_table[0], "A", "Sum");
    // There is a problem this time but no @endprob, so the collected lines are never written out.
    EXPECT_EQ("a\n", export_text("a\n@problems\n[problem]\n@psname:%s\n"));
}

TEST_F(ConfigExport, ProblemCountBeyondTheTableIsBounded)
{
    // The count is larger than the array, and the export has to stop at MAX_PROBLEMS entries
    // instead of reading past the table.
    c->problem_count = MAX_PROBLEMS + 50;
    for (int i = 0; i < MAX_PROBLEMS; i++)
        fill_problem(c->problem_table[i], "P", "");
    const std::string out = export_text("@problems\n@psname:%s\n@endprob\n");
    std::string one = "\nP\n\n";
    std::string all;
    for (int i = 0; i < MAX_PROBLEMS; i++)
        all += one;
    EXPECT_EQ(all, out);
}

int live_tracked_blocks()
{
    // Freed slots can stay in the table as nulls, so the filled ones are counted instead of
    // relying on n_allocated.
    int n = 0;
    for (int32_t i = 0; i < n_allocated; i++)
        n += allocated[i] != nullptr;
    return n;
}

// The block's lines are stored in tracked memory while it is collected; finished,
// unfinished and empty blocks all give their memory back.
TEST_F(ConfigExport, StoredBlockLinesAreReleased)
{
    c->problem_count = 2;
    fill_problem(c->problem_table[0], "A", "Sum");
    fill_problem(c->problem_table[1], "B", "Product");
    const char *const templates[] = {
        "@problems\n[problem]\n@psname:%s\n@endprob\n@problems\n@pname:%s\n@endprob\n",
        "@problems\n@endprob\n",
        "@problems\n[problem]\n@psname:%s\n",
    };
    for (const char *t : templates) {
        SCOPED_TRACE(t);
        // The contest is itself a tracked block, so the count is compared with this starting value
        // and not with zero.
        const int before = live_tracked_blocks();
        export_text(t);
        EXPECT_EQ(before, live_tracked_blocks());
    }
}

TEST_F(ConfigExport, LongTemplateLineIsHandledInPieces)
{
    const std::string long_line(1500, 'x');
    // The 1500 characters are handled as 999 and then 501, and each piece gets its own newline, so
    // the long line is split in the output.
    EXPECT_EQ(std::string(999, 'x') + "\n" + std::string(501, 'x') + "\n",
              export_text(long_line + "\n"));
}

TEST_F(ConfigExport, MissingTemplateWritesNothing)
{
    EXPECT_EQ(-1, contest_export_configs(c, file("none.tpl").c_str(), file("out").c_str()));
    // The output must not be created, or an existing file emptied, before the template has been
    // opened.
    EXPECT_EQ(-1, access(file("out").c_str(), F_OK));
}

TEST_F(ConfigExport, OutputThatCannotBeCreatedGivesMinusOne)
{
    // The template is valid here, so the -1 comes from the missing output directory.
    write_file(file("tpl"), "text\n");
    EXPECT_EQ(-1, contest_export_configs(c, file("tpl").c_str(), file("no/dir/out").c_str()));
}

TEST_F(ConfigExport, TemplateCanBeRewrittenInPlace)
{
    c->duration = 600;
    write_file(file("tpl"), "@duration_m:contest_time = %d\nend\n");
    // Input and output are the same file, so the template must be read before the output replaces
    // it; opening the output for writing too early would lose the text. The 600 seconds come out
    // as 10 minutes.
    EXPECT_EQ(0, contest_export_configs(c, file("tpl").c_str(), file("tpl").c_str()));
    EXPECT_EQ("contest_time = 10\nend\n", read_file(file("tpl")));
}

} // namespace
