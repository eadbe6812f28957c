// fuzz_ejudge_files.cpp - ejudge's files read from arbitrary bytes.
//
// The input is written to one scratch file, and the runlog, serve.cfg, user
// registry and contest description paths of contest 1 all lead to it, so that one
// input goes through every reader: qor_read_ej_ext(), read_ejudge_conf(),
// read_contest_state() and the whole ej_read_problemset(), the team password and
// user list readers, the coach readers, and the site configuration reader. One
// contest record serves every run; it is reset before each reader. Each reader
// must leave the record within its tables and give back every block it took.
#include "contest/contest.h"
#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "ejudge/contest_load.h"
#include "ejudge/ej_runlog.h"
#include "ejudge/serve_cfg.h"
#include "fuzz_check.h"
#include "site/coach_list.h"
#include "site/site_config.h"
#include "site/user_registry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string scratch_dir;
std::string input_path;
contest *record = nullptr;

void make_dirs(const std::string &path)
{
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            (void)mkdir(path.substr(0, i).c_str(), 0700);
}

void link_input(const std::string &path)
{
    make_dirs(path.substr(0, path.rfind('/')));
    (void)unlink(path.c_str());
    FUZZ_CHECK(symlink(input_path.c_str(), path.c_str()) == 0);
}

int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    (void)remove(path);
    return 0;
}

// The scratch directory goes when the fuzzer ends normally; a crashing run leaves
// it behind for a look.
void remove_scratch()
{
    if (!scratch_dir.empty())
        (void)nftw(scratch_dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void set_up()
{
    const char *const tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qor_fuzz_ejudge_XXXXXX";
    FUZZ_CHECK(mkdtemp(&pattern[0]) != nullptr);
    scratch_dir = pattern;
    input_path = scratch_dir + "/input";
    const std::string contests = scratch_dir + "/contests";
    const std::string data = scratch_dir + "/data";
    FUZZ_CHECK(copy_field(ejudge_contests_path, contests.c_str()) < sizeof ejudge_contests_path);
    FUZZ_CHECK(copy_field(ejudge_data, data.c_str()) < sizeof ejudge_data);
    link_input(data + "/contests/000001.xml");
    link_input(data + "/db/userlist.xml");
    link_input(contests + "/000001/conf/serve.cfg");
    link_input(contests + "/000001/var/status/dir/external.xml");
    // A checker source for problem A, so that the contest's own checker is found.
    make_dirs(contests + "/000001/checkers");
    FILE *const src = std::fopen((contests + "/000001/checkers/check_a.cpp").c_str(), "w");
    FUZZ_CHECK(src != nullptr);
    std::fclose(src);
    std::atexit(remove_scratch);
    record = new_contest();
    FUZZ_CHECK(record != nullptr);
}

void write_input(const uint8_t *data, size_t size)
{
    FILE *const out = std::fopen(input_path.c_str(), "wb");
    FUZZ_CHECK(out != nullptr);
    FUZZ_CHECK(std::fwrite(data, 1, size, out) == size);
    FUZZ_CHECK(std::fclose(out) == 0);
}

template <size_t N> bool terminated(const char (&field)[N])
{
    return std::memchr(field, '\0', N) != nullptr;
}

// The record stays within its tables and every index refers to a filled entry.
void check_record(const contest *c)
{
    FUZZ_CHECK(c->user_count >= 0 && c->user_count <= MAX_USERS);
    FUZZ_CHECK(c->problem_count >= 0 && c->problem_count <= MAX_PROBLEMS);
    FUZZ_CHECK(c->language_count >= 0 && c->language_count <= MAX_LANGUAGES);
    FUZZ_CHECK(c->submit_count >= 0 && c->submit_count <= MAX_SUBMITS);
    FUZZ_CHECK(terminated(c->name) && terminated(c->root_dir) && terminated(c->problems_url));
    for (int i = 0; i < c->user_count; ++i) {
        const user &u = c->user_table[i];
        FUZZ_CHECK(u.id >= 0 && c->user_by_id[u.id] == &u);
        FUZZ_CHECK(terminated(u.name));
    }
    for (int i = 0; i < c->problem_count; ++i) {
        const problem &p = c->problem_table[i];
        FUZZ_CHECK(terminated(p.long_name) && terminated(p.short_name));
        FUZZ_CHECK(terminated(p.input_file) && terminated(p.output_file));
        FUZZ_CHECK(terminated(p.checker_file) && terminated(p.tests_dir));
        FUZZ_CHECK(terminated(p.interactor_cmd));
        FUZZ_CHECK(p.max_vm_size >= 0 && p.max_vm_size <= MAX_VM_SIZE_MB);
    }
    for (int i = 0; i < c->language_count; ++i) {
        const language &l = c->language_table[i];
        FUZZ_CHECK(l.id >= 0 && c->language_by_id[l.id] == i);
        FUZZ_CHECK(std::strlen(l.short_name) <= 10 && terminated(l.ext));
    }
    for (int i = 0; i < c->submit_count; ++i) {
        const submit &s = c->submit_table[i];
        FUZZ_CHECK(s.user_id >= 0 && c->user_by_id[s.user_id]);
        FUZZ_CHECK(s.prob_id >= 0);
        const int p = c->problem_by_id[s.prob_id];
        FUZZ_CHECK(p >= 0 && p < c->problem_count);
        FUZZ_CHECK(s.lang_id >= 0);
        const int l = c->language_by_id[s.lang_id];
        FUZZ_CHECK(l >= 0 && l < c->language_count);
        FUZZ_CHECK(s.status >= 0 && s.status < MAX_STATUS && s.score >= 0 && s.run_id >= 0);
        FUZZ_CHECK(s.archive_run == s.run_id && s.archive_report == 1);
    }
}

// Reads the input as a runlog into c. True when it was read, whole or not: any
// bytes are a runlog or a file that is not a whole one, and fit the record.
bool read_runlog(contest *c)
{
    const int read = qor_read_ej_ext(c, input_path.c_str());
    return read == EJ_RUNLOG_READ || read == EJ_RUNLOG_NOT_WHOLE;
}

void read_contest_files()
{
    contest *const c = record;
    init_contest(c);
    FUZZ_CHECK(read_runlog(c));
    check_record(c);

    init_contest(c);
    copy_field(c->root_dir, "000001");
    FUZZ_CHECK(read_ejudge_conf(c) == 1);
    FUZZ_CHECK(c->config_loaded == 1);
    check_record(c);
    // A runlog read into the loaded configuration attaches to its problems.
    FUZZ_CHECK(read_runlog(c));
    check_record(c);

    init_contest(c);
    FUZZ_CHECK(read_contest_state(c, 1) == 0);
    FUZZ_CHECK(c->contest_id == 1 || c->contest_id == 0);
    FUZZ_CHECK(c->root_dir[0] != '\0');
    check_record(c);

    init_contest(c);
    (void)ej_read_problemset("1", c);
    check_record(c);
}

void read_registry()
{
    struct pair {
        int user_id;
        int contest_id;
    };
    const pair pairs[] = {{12, 7}, {1, 1}, {0, 0}};
    const int sizes[] = {1, 2, 8, 100};
    for (const pair &p : pairs) {
        for (const int size : sizes) {
            // The buffer holds no terminator before the call: every result that
            // writes it must leave one.
            std::vector<char> dst = fuzz_buffer(size);
            const int got = qor_get_team_password(p.user_id, p.contest_id, dst.data(), size);
            FUZZ_CHECK(got >= -1 && got <= 1);
            if (got == 0)
                FUZZ_CHECK(std::memchr(dst.data(), '\0', dst.size()) == nullptr);
            else
                FUZZ_CHECK(std::memchr(dst.data(), '\0', dst.size()) != nullptr);
        }
    }
    const int ids[] = {12, 1, 12, 0};
    userlist_entry *const list = qor_read_userlist_data(ids, 4, 7);
    FUZZ_CHECK(list != nullptr);
    for (int i = 0; i < 4; ++i) {
        FUZZ_CHECK(list[i].id == ids[i]);
        FUZZ_CHECK((list[i].flags & ~(ul_registered | ul_invisible)) == 0);
        qor_free(list[i].login);
        qor_free(list[i].password);
    }
    FUZZ_CHECK(list[2].login == nullptr && list[2].flags == 0);
    qor_free(list);
}

void read_coaches()
{
    FUZZ_CHECK(is_coach(1, "coach1") >= 0);
    FUZZ_CHECK(is_coach(1, "") >= 0);
    FUZZ_CHECK(is_coach(1, nullptr) == 0);
    std::vector<coach_entry> list(3);
    const int n = get_coach_list(1, list.data(), 3);
    FUZZ_CHECK(n >= 0 && n <= 3);
    for (int i = 0; i < n; ++i)
        FUZZ_CHECK(terminated(list[i].login) && list[i].id == 0 && list[i].state == 0);
}

bool known_scoring(int scoring)
{
    return scoring == CONTEST_ACM || scoring == CONTEST_ACM_SCORE || scoring == CONTEST_CPR ||
           scoring == CONTEST_TSC || scoring == CONTEST_ICPC || scoring == SCORING_UNKNOWN;
}

// The site configuration sets the ejudge paths; they are put back afterwards.
void read_site_config()
{
    const std::string contests = ejudge_contests_path;
    const std::string data = ejudge_data;
    FUZZ_CHECK(copy_field(qor_config_path, input_path.c_str()) < sizeof qor_config_path);
    FUZZ_CHECK(parse_xml_config() == 0);
    FUZZ_CHECK(n_contests >= 0 && n_contests <= MAX_CNF_CONTESTS);
    FUZZ_CHECK(terminated(ejudge_path) && terminated(ejudge_contests_path));
    FUZZ_CHECK(terminated(ejudge_data) && terminated(css_path));
    // a listed contest has a scoring system the library knows, or SCORING_UNKNOWN
    for (int i = 0; i < n_contests; ++i)
        FUZZ_CHECK(known_scoring(seek_contest_id(cnf_contests[i].id)));
    const int by_default = seek_contest_id(default_contest_id);
    FUZZ_CHECK(by_default == -1 || known_scoring(by_default));
    copy_field(ejudge_contests_path, contests.c_str());
    copy_field(ejudge_data, data.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = (set_up(), true);
    (void)ready;
    write_input(data, size);
    const int live = fuzz_live_blocks();
    read_contest_files();
    read_registry();
    read_coaches();
    read_site_config();
    FUZZ_CHECK(fuzz_live_blocks() == live);
    return 0;
}
