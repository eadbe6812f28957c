// submit_view_test.cpp - the page that shows the source of one submission.
#include "web/submit_view.h"

#include "contest/contest.h"
#include "contest/contest_merge.h"
#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "site/site_config.h"
#include "support/test_files.h"
#include "web/cgi_params.h"
#include "web/html_page.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{

std::string data_path(const char *name)
{
    return qor_test::data_dir() + "/submit_view/" + name;
}

// One user (7) with three counted submissions on problem A (id 3): a wrong
// answer, a compile error and the accepted one, then an accepted one that came
// after the problem was solved and was not counted. Another user, a system
// event and submissions that refer to nobody complete the table.
class SubmitView : public ::testing::Test
{
  protected:
    // Builds the contest table by hand and resets the globals the page reads, since they outlive a
    // test. The problem must be in place under id 3 because add_submit() files each run under that
    // id.
    void SetUp() override
    {
        c = new_contest();
        ASSERT_NE(nullptr, c);
        in_cgi = 1;
        qor_html_started = 0;
        // The page's form sends its request back to this path; form_head expects it as the action.
        qor_ownname = "/cgi-bin/standings/1";
        copy_field(css_path, "/standings.css");
        // The process id keeps test processes that run at the same time from sharing a file.
        // Nothing exists under this name until a test calls write_gz().
        gz_base = testing::TempDir() + "submit_view_" + std::to_string(getpid());

        ASSERT_EQ(0, contest_add_user(c, 7, "Team <7>"));
        ASSERT_EQ(0, contest_add_user(c, 8, "Other"));
        problem &a = c->problem_table[c->problem_count++];
        init_problem(&a);
        a.id = 3;
        copy_field(a.short_name, "A");
        copy_field(a.long_name, "Apples & \"Pears\"");
        // Maps problem id 3 to slot 0 of the problem table, the same slot that attempts,
        // last_submit and pflags are indexed by below.
        c->problem_by_id[3] = 0;

        const std::string accepted = data_path("accepted.c");
        // The argument after the time is the previous run's index in submit_table, not its run id.
        // From index 3 the links go 3, 2, 0 and end at -1, which passes over the other user's run
        // at index 1.
        add_submit(10, 7, ST_WA, 7, 3725, -1, gz_base.c_str());      // 0: only its .gz exists
        add_submit(11, 8, ST_OK, 0, 3800, -1, "");                   // 1: the other user
        add_submit(12, 7, ST_CE, 0, 4000, 0, "/nonexistent/000012"); // 2: no source at all
        add_submit(13, 7, ST_OK, 0, 5000, 2, accepted.c_str());      // 3: the accepted one
        add_submit(14, 7, ST_OK, 0, 5500, -1, accepted.c_str());     // 4: not counted
        add_submit(-1, -1, ST_TSC_ELIMINATION, -1, 6000, -1, "");    // 5: a system event
        add_submit(15, 99, ST_OK, 0, 6100, -1, accepted.c_str());    // 6: no such user
        add_submit(16, 7, ST_OK, 0, 6200, -1, accepted.c_str());     // 7: no such problem
        // add_submit() files each run under problem 3, so the unknown problem has to be written in
        // afterwards.
        c->submit_table[7].prob_id = 42;
        user &u = *c->user_by_id[7];
        u.attempts[0] = 3;
        // An index into submit_table: the list of runs starts at 3 and follows prev_submit from
        // there. Run 14 at index 4 is on no link, which is what makes it uncounted.
        u.last_submit[0] = 3;
        u.pflags[0] = pf_tried | pf_solved;
    }
    void TearDown() override
    {
        // Most tests write no .gz file; remove() then just fails, and its result is ignored.
        std::remove((gz_base + ".gz").c_str());
        free_contest(c);
    }

    // Appends a run through add_submit_body() and then patches the run id and the link into the
    // row just added. If the append fails, the assertion returns first, so no earlier row is
    // overwritten.
    void add_submit(int run_id, int user_id, int status, int test, int time, int prev,
                    const char *path)
    {
        ASSERT_EQ(0, add_submit_body(c, user_id, 3, 1, status, test, time, 0, path));
        submit &s = c->submit_table[c->submit_count - 1];
        s.run_id = run_id;
        s.prev_submit = prev;
    }

    // Creates the file that run 10 is read from. gzclose() is checked too, because zlib may hold
    // data back until then and a write error can show up only there.
    void write_gz(const std::string &text)
    {
        gzFile out = gzopen((gz_base + ".gz").c_str(), "wb");
        ASSERT_NE(nullptr, out);
        ASSERT_EQ(static_cast<int>(text.size()),
                  gzwrite(out, text.data(), static_cast<unsigned>(text.size())));
        ASSERT_EQ(Z_OK, gzclose(out));
    }

    // The page head as the framing module prints it on a fresh request.
    static std::string page_head()
    {
        qor_html_started = 0;
        const std::string head = qor_test::stdout_of(print_html_header);
        // Printing the head marks the page as started; without this second reset the page under
        // test would leave its own head out.
        qor_html_started = 0;
        return head;
    }

    // Returns what print_submit() prints for a table index and checks its result inside the
    // capture, so callers compare only the text.
    std::string page(int index, int expected_result)
    {
        return qor_test::stdout_of([&] { EXPECT_EQ(expected_result, print_submit(c, index)); });
    }

    contest *c = nullptr;
    std::string gz_base;
};

// The parts of the page around the option list, the same for each run; tests put the expected
// options between them.
const char form_head[] = "<p><center>\n"
                         "<form method=\"GET\" ENCTYPE=\"application/x-www-form-urlencoded\" "
                         "action=\"/cgi-bin/standings/1\">\n"
                         "<b>Select submit:</b><select name=\"submit\">\n";
const char form_tail[] = "</select>\n"
                         "<input type=\"submit\" name=\"Go!\" value=\"Select\">\n"
                         "</form>\n"
                         "</center>\n"
                         "</p>\n";

// The list runs from the newest counted run to the oldest, with the shown run selected. Times are
// hours, minutes and seconds without leading zeros: 3725 s is 1:2:5. The problem name keeps its
// bare ampersand, while in the source text an ampersand becomes a reference.
TEST_F(SubmitView, AcceptedSubmissionShowsChainAndEscapedSource)
{
    const std::string head = page_head();
    EXPECT_EQ(head + form_head +
                  "<option selected value=\"3\">OK at 1:23:20\n"
                  "<option value=\"2\">CE at 1:6:40\n"
                  "<option value=\"0\">WA test 7 at 1:2:5\n" +
                  form_tail +
                  "<p>Submit <b>13</b> from team <b>Team &lt;7&gt;</b> on problem <b>A</b> "
                  "(<b>Apples & &quot;Pears&quot;</b>). Result <b>OK</b>\n"
                  ".</p>\n"
                  "<hr>\n"
                  "<pre>\n"
                  "#include &lt;stdio.h&gt;\n"
                  "int main() { if (1 &lt; 2 &amp;&amp; 3 &gt; 2) puts(\"a &amp; b\"); }\n"
                  "</pre></body></html>\n",
              page(3, 0));
}

// Names from serve.cfg are C strings: the viewer shows the text they stand for.
TEST_F(SubmitView, ServeCfgProblemNamesShowWithoutTheirEscapes)
{
    // The C++ literals leave the backslashes in the names, so short_name holds \"A\" with its
    // backslashes. In the long name \x3c takes just two hex digits: the 1 after it stays a
    // character of its own and the page shows <1>.
    problem &a = c->problem_table[0];
    copy_field(a.short_name, "\\\"A\\\"");
    copy_field(a.long_name, "Apples & \\\"Pears\\\" \\x3c1\\x3e");
    // Marks the names as C string text. With the flag set the page decodes them first and then
    // escapes the result, the ampersand included, unlike in the tests that leave it unset.
    a.cfg_names = 1;
    EXPECT_NE(std::string::npos,
              page(3, 0).find("on problem <b>&quot;A&quot;</b> "
                              "(<b>Apples &amp; &quot;Pears&quot; &lt;1&gt;</b>)."));
}

TEST_F(SubmitView, GzipOnlySourceIsFoundUnderGzName)
{
    // The long middle line must come out unbroken, and the line feeds around it must survive.
    write_gz("a<b\n" + std::string(2500, 'x') + "\nend\n");
    const std::string head = page_head();
    EXPECT_EQ(head + form_head +
                  "<option value=\"3\">OK at 1:23:20\n"
                  "<option value=\"2\">CE at 1:6:40\n"
                  "<option selected value=\"0\">WA test 7 at 1:2:5\n" +
                  form_tail +
                  "<p>Submit <b>10</b> from team <b>Team &lt;7&gt;</b> on problem <b>A</b> "
                  "(<b>Apples & &quot;Pears&quot;</b>). Result <b>WA</b>\n"
                  " on test <b>7</b>\n"
                  ".</p>\n"
                  "<hr>\n"
                  "<pre>\n"
                  "a&lt;b\n" +
                  std::string(2500, 'x') +
                  "\nend\n"
                  "</pre></body></html>\n",
              page(0, 0));
}

TEST_F(SubmitView, ZeroBytesAreShownAndNeverEndTheSource)
{
    // The length is given because a string built from the literal alone would end at the first
    // zero byte, after 12 characters. The 32 bytes hold three zeros, and each must show as its own
    // span with the text after it intact.
    write_gz(std::string("int main(){}\0 system(\"rm\");\n\0\0<\n", 32));
    EXPECT_EQ(1, submit_source_readable(c, 0));
    const std::string out = page(0, 0);
    EXPECT_NE(std::string::npos,
              out.find("<pre>\nint main(){}<span class=\"nul\">\\0</span> system(\"rm\");\n"
                       "<span class=\"nul\">\\0</span><span class=\"nul\">\\0</span>&lt;\n"
                       "</pre></body></html>\n"));
}

TEST_F(SubmitView, UncountedSubmissionSelectsNothing)
{
    // Index 4 is a valid run and its source is shown, but the list still starts from last_submit,
    // which is 3, so no option matches it.
    const std::string out = page(4, 0);
    EXPECT_NE(std::string::npos, out.find("<option value=\"3\">OK at 1:23:20\n"
                                          "<option value=\"2\">CE at 1:6:40\n"
                                          "<option value=\"0\">WA test 7 at 1:2:5\n"
                                          "</select>"));
    EXPECT_EQ(std::string::npos, out.find("selected"));
    EXPECT_NE(std::string::npos, out.find("<p>Submit <b>14</b>"));
}

TEST_F(SubmitView, DamagedChainStopsAtAnotherUsersSubmission)
{
    // The list goes from 3 to 2 and stops at 1, because that run is not user 7's. Index 0 is then
    // out of reach, though it would belong in the list.
    c->submit_table[2].prev_submit = 1; // points at user 8's run
    const std::string out = page(3, 0);
    EXPECT_NE(std::string::npos, out.find("<option selected value=\"3\">OK at 1:23:20\n"
                                          "<option value=\"2\">CE at 1:6:40\n"
                                          "</select>"));
}

TEST_F(SubmitView, MissingSourceGivesErrorPage)
{
    // A valid run without a source gives -2, apart from the -1 of a refused index, and the error
    // stands on a short page of its own with no form.
    EXPECT_EQ("Content-type: text/html\n\n"
              "<html><body>\n"
              "QOR_Lib ERROR: No submission source!\n"
              "</body></html>\n",
              page(2, -2));
    EXPECT_EQ(0, submit_source_readable(c, 2));
}

TEST_F(SubmitView, RefusedIndexGivesErrorPage)
{
    struct refused_case {
        const char *what;
        int index;
    };
    // Index 8 equals the number of runs, so it is the first one past the end. Indexes 5 to 7 lie
    // inside the table but name a user or a problem that can't be found.
    const refused_case cases[] = {
        {"negative", -1},
        {"past the table", 8},
        {"past the capacity", static_cast<int>(MAX_SUBMITS)},
        {"system event", 5},
        {"unknown user", 6},
        {"unknown problem", 7},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(0, submit_index_valid(c, t.index));
        // The pass before has already started a page; without the reset this one would lack the
        // content type line.
        qor_html_started = 0;
        EXPECT_EQ("Content-type: text/html\n\n"
                  "<html><body>\n"
                  "QOR_Lib ERROR: No such submission!\n"
                  "</body></html>\n",
                  page(t.index, -1));
        EXPECT_EQ(0, submit_source_readable(c, t.index));
    }
    // Validity says nothing of the source: index 2 passes here although its file is missing.
    for (const int index : {0, 1, 2, 3, 4})
        EXPECT_EQ(1, submit_index_valid(c, index)) << index;
}

// The jury's zip archives read the source as the page does: every byte, a gzip
// file uncompressed, and nothing for a run the page would refuse.
TEST_F(SubmitView, SourceBytesReadAsThePageFindsThem)
{
    // The explicit length, 16, keeps both zero bytes and the two characters after them in the
    // expected text.
    const std::string zeros("int main(){}\0\0<\n", 16);
    write_gz(zeros);
    const std::string accepted = qor_test::read_file(data_path("accepted.c"));
    // An empty expected text would let the plain file case prove nothing if the data file could
    // not be read.
    ASSERT_FALSE(accepted.empty());
    struct read_case {
        const char *what;
        int index;
        int result;
        std::string bytes;
    };
    const read_case cases[] = {
        {"plain file", 3, 0, accepted},           {"only its .gz, zero bytes kept", 0, 0, zeros},
        {"no source at all", 2, -2, "untouched"}, {"refused index", 5, -1, "untouched"},
        {"past the table", 8, -1, "untouched"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        // Failed reads must leave this text standing, and successful ones must replace it rather
        // than append to it.
        std::string bytes = "untouched";
        EXPECT_EQ(t.result, read_submit_source(c, t.index, &bytes));
        EXPECT_EQ(t.bytes, bytes);
    }
    // Index 3 has a readable source, so only the null output can be the cause of the refusal.
    EXPECT_EQ(-1, read_submit_source(c, 3, nullptr));
}

} // namespace
