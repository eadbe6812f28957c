// serve_cfg.cpp - serve.cfg reader.
//
// serve.cfg is read line by line with two small state machines, one for
// [problem] sections (outside, concrete, abstract) and one for [tester] sections
// (which only older configurations use, to give a generic memory limit). A section
// ends only at an empty line; a header restarts its own kind of section and leaves
// the other alone. Keys are recognised by prefix, in a fixed order, so a key that
// begins with another key (time_limit_millis after time_limit) is seen as both and
// the later one wins.
//
// Limits are kept in fixed units (megabytes, milliseconds, seconds) and clamped,
// so that nothing computed from them later can overflow an int.
#include "ejudge/serve_cfg.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "contest/contest.h"
#include "core/internal/field_copy.h"
#include "core/internal/file_ptr.h"
#include "core/internal/number_scan.h"
#include "ejudge/checker_id.h"
#include "ejudge/ej_runlog.h"
#include "site/site_config.h"
#include "xml/text_norm.h"

int ej_identify_checkers = 1;

namespace
{

// "<contests root>/<root_dir>", or an absolute root_dir as it stands.
std::string contest_dir(const char *root_dir)
{
    if (root_dir[0] == '/')
        return root_dir;
    return std::string(ejudge_contests_path) + "/" + root_dir;
}

// The same directory as tests_dir and the Delphi checker name it:
// "<contests root>/contests/<root_dir>".
std::string contest_dir_nested(const char *root_dir)
{
    if (root_dir[0] == '/')
        return root_dir;
    return std::string(ejudge_contests_path) + "/contests/" + root_dir;
}

// Stores a path in a field only when it fits whole; a cut path would name another
// file. Returns true when stored.
template <size_t N> bool store_path(char (&field)[N], const std::string &path)
{
    if (path.size() >= N)
        return false;
    copy_field(field, path.c_str());
    return true;
}

// Reads the number at the start of text (blanks, optional sign, digits) and, in
// upper case, the first character after it and its blanks. Returns false when text
// does not begin with a number.
bool leading_number(const char *text, long long *value, char *unit)
{
    size_t pos = 0;
    if (!scan_decimal(text, &pos, value))
        return false;
    const unsigned char after = static_cast<unsigned char>(text[skip_blanks(text, pos)]);
    *unit = static_cast<char>(std::toupper(after));
    return true;
}

int clamp_megabytes(long long mb)
{
    if (mb < 0)
        return 0;
    return mb > MAX_VM_SIZE_MB ? MAX_VM_SIZE_MB : static_cast<int>(mb);
}

// Megabytes, at least 1 for a positive amount.
long long whole_megabytes(long long n, long long unit)
{
    const long long mb = n / unit;
    return mb == 0 && n > 0 ? 1 : mb;
}

// A problem's memory limit in megabytes: "256M" 256, "1G" 1024, "262144K" 256;
// a bare number above 1000000 counts bytes, a smaller one stands as it is.
int problem_vm_size(const char *line, const char *key)
{
    char value[100] = "";
    if (!qstr_val(line, key, "=", value, sizeof value))
        return 0;
    long long n = 0;
    char unit = '\0';
    if (!leading_number(value, &n, &unit))
        return 0;
    switch (unit) {
    case 'K':
        return clamp_megabytes(whole_megabytes(n, 1024));
    case 'M':
        return clamp_megabytes(n);
    case 'G':
        return clamp_megabytes(n * 1024);
    default:
        return clamp_megabytes(n > 1000000 ? whole_megabytes(n, 1024 * 1024) : n);
    }
}

// The generic tester's memory limit of an older configuration, from a condensed
// line: a bare number v in bytes or megabytes falls into the classic steps (a
// negative one gives 0); a value with a unit is taken like a problem's limit.
int tester_vm_size(const char *line)
{
    const int v = int_val(line, "max_vm_size", "=");
    const char *const eq = std::strchr(line, '=');
    long long n = 0;
    char unit = '\0';
    if (eq && leading_number(eq + 1, &n, &unit) && (unit == 'K' || unit == 'M' || unit == 'G'))
        return problem_vm_size(line, "max_vm_size");
    if (v > 256000000)
        return 256;
    if (v > 128000000)
        return 128;
    if (v > 64000000)
        return 64;
    if (v > 32000000)
        return 32;
    if (v > 1000000)
        return v / 1000000;
    return clamp_megabytes(v); // a negative limit is no limit, as for a problem
}

// Checker source files of the contest's own checker, in the order they are
// tried; the last one found wins.
struct checker_source {
    bool nested; // under <contests root>/contests/<root_dir>
    const char *ext;
    int lang;
};
const checker_source checker_sources[] = {
    {false, ".c", 1},  {true, ".dpr", 5},  {false, ".cpp", 2},  {false, ".pas", 4},
    {false, ".cc", 2}, {false, ".c++", 2}, {false, ".java", 3}, {false, ".jar", 6},
};

bool file_exists(const std::string &path)
{
    return file_ptr(std::fopen(path.c_str(), "r")) != nullptr;
}

void find_own_checker(problem &p, const char *root_dir)
{
    std::string name(p.short_name);
    for (char &ch : name)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    const std::string plain = contest_dir(root_dir) + "/checkers/check_" + name;
    const std::string nested = contest_dir_nested(root_dir) + "/checkers/check_" + name;

    const int id = get_checker_type_by_size(plain.c_str());
    p.checker_id = id < 0 ? 0 : id;
    if (p.checker_id != 0)
        return;
    for (const auto &src : checker_sources) {
        const std::string path = (src.nested ? nested : plain) + src.ext;
        if (file_exists(path) && store_path(p.checker_file, path))
            p.checker_lang = src.lang;
    }
}

// NAME=N of a lang_time_limit_adj-like line; true with N when NAME is "javac".
bool javac_adjustment(const char *line, const char *key, long long *n)
{
    char value[100] = "";
    if (!qstr_val(line, key, "=", value, sizeof value))
        return false;
    const char *const eq = std::strchr(value, '=');
    if (!eq || eq == value)
        return false;
    char unit = '\0';
    if (!leading_number(eq + 1, n, &unit))
        return false;
    return std::string(value, static_cast<size_t>(eq - value)) == "javac";
}

int non_negative(int v)
{
    return v < 0 ? 0 : v;
}

// True when the line's key is exactly `key`: the key followed by a blank, "=" or the
// end of the line (ishead alone would take "id" for "ident" as well).
bool is_key(const char *text, const char *key)
{
    if (!ishead(text, key))
        return false;
    const char after = text[std::strlen(key)];
    return after == '\0' || after == ' ' || after == '\t' || after == '=';
}

// A flag key: set by the bare key or by a value other than 0.
bool flag_value(const char *text, const char *key)
{
    return std::strchr(text, '=') == nullptr || int_val(text, key, "=") != 0;
}

void prepare_entry(problem &p)
{
    p.cfg_id = 0;
    p.acm_run_penalty = 0;
    p.has_acm_run_penalty = 0;
    p.max_vm_size = 0;
    p.time_limit = 0;
    p.java_time_adj = 0;
    p.real_time_limit = 0;
    p.dirname[0] = '\0';
    p.input_file[0] = '\0';
    p.output_file[0] = '\0';
    p.checker_file[0] = '\0';
    p.tests_dir[0] = '\0';
    p.interactor_cmd[0] = '\0';
    p.checker_id = 0;
    p.checker_lang = 0;
    p.has_interactor = 0;
}

class cfg_reader
{
  public:
    explicit cfg_reader(contest *c) : c_(c)
    {
        c_->problem_count = 0;
        c_->duration = -1;
        c_->fog_time = -1;
        c_->cfg_freeze_length = -1;
        c_->cfg_freeze_after_end = -1;
        c_->ignore_ce = 0;
    }

    void line(char *text);
    void finish();

  private:
    enum { outside = 0, concrete = 1, abstract_problem = 2 };

    // Sections past the table's capacity are read into a scratch entry and dropped.
    problem &current()
    {
        return stored() ? c_->problem_table[c_->problem_count] : scratch();
    }
    // The entry of the section being read, prepared before its first use, so that a
    // section's entry is touched only when the section fills it.
    problem &section_entry()
    {
        problem &p = current();
        if (!entry_ready_) {
            prepare_entry(p);
            entry_ready_ = true;
        }
        return p;
    }
    // The scratch entry, made zeroed when first needed: most configurations never
    // need its 12 KB.
    problem &scratch()
    {
        if (!scratch_)
            scratch_.reset(new problem{});
        return *scratch_;
    }
    bool stored() const
    {
        return c_->problem_count < MAX_PROBLEMS;
    }

    void contest_keys(const char *text);
    // Returns true when the line is done with (a tester header line).
    bool tester_line(char *text);
    void abstract_keys(const char *text);
    void concrete_keys(const char *text);
    void close_problem();

    contest *c_;
    std::unique_ptr<problem> scratch_;
    bool entry_ready_ = false; // current() has been prepared for the section being read
    int problem_state_ = outside;
    int tester_state_ = 0;
    int default_vm_ = 0;
    int default_tl_ = 0; // milliseconds
    char default_in_[100] = "";
    char default_out_[100] = "";
    int tester_vm_ = 0;
    int dropped_ = 0;              // problem sections past the table
    int default_run_penalty_ = -1; // minutes; -1 = not given
};

void cfg_reader::contest_keys(const char *text)
{
    if (ishead(text, "contest_time"))
        c_->duration = clamp_to_int(int_val(text, "contest_time", "=") * 60LL);
    if (ishead(text, "board_fog_time")) {
        c_->fog_time = clamp_to_int(int_val(text, "board_fog_time", "=") * 60LL);
        c_->cfg_freeze_length = c_->fog_time < 0 ? 0 : c_->fog_time;
    }
    if (is_key(text, "board_unfog_time")) {
        const int after_end = clamp_to_int(int_val(text, "board_unfog_time", "=") * 60LL);
        c_->cfg_freeze_after_end = after_end < 0 ? 0 : after_end;
    }
    if (is_key(text, "ignore_compile_errors"))
        c_->ignore_ce = flag_value(text, "ignore_compile_errors") ? 1 : 0;
    if (ishead(text, "virtual"))
        c_->flags |= flag_virtual;
    if (ishead(text, "disable_failed_test_view"))
        c_->flags |= flag_no_failed_test_view;
}

void cfg_reader::abstract_keys(const char *text)
{
    if (ishead(text, "max_vm_size"))
        default_vm_ = problem_vm_size(text, "max_vm_size");
    if (ishead(text, "use_stdin"))
        copy_field(default_in_, "stdin");
    if (ishead(text, "use_stdout"))
        copy_field(default_out_, "stdout");
    if (ishead(text, "input_file"))
        qstr_val(text, "input_file", "=", default_in_, sizeof default_in_);
    if (ishead(text, "output_file"))
        qstr_val(text, "output_file", "=", default_out_, sizeof default_out_);
    if (ishead(text, "time_limit"))
        default_tl_ = clamp_to_int(int_val(text, "time_limit", "=") * 1000LL);
    if (ishead(text, "time_limit_millis"))
        default_tl_ = int_val(text, "time_limit_millis", "=");
    if (is_key(text, "acm_run_penalty"))
        default_run_penalty_ = non_negative(int_val(text, "acm_run_penalty", "="));
}

void cfg_reader::concrete_keys(const char *text)
{
    problem &p = section_entry();
    // string values keep at most 99 characters (short_name 9), as ejudge's own
    // buffers do
    constexpr int value_size = 100;
    static_assert(sizeof p.input_file >= value_size, "value fits the field");
    if (ishead(text, "short_name"))
        qstr_val(text, "short_name", "=", p.short_name, 10);
    if (ishead(text, "time_limit"))
        p.time_limit = clamp_to_int(int_val(text, "time_limit", "=") * 1000LL);
    if (ishead(text, "time_limit_millis"))
        p.time_limit = int_val(text, "time_limit_millis", "=");
    if (ishead(text, "real_time_limit"))
        p.real_time_limit = int_val(text, "real_time_limit", "=");
    if (ishead(text, "long_name"))
        qstr_val(text, "long_name", "=", p.long_name, sizeof p.long_name);
    if (ishead(text, "input_file"))
        qstr_val(text, "input_file", "=", p.input_file, value_size);
    if (ishead(text, "output_file"))
        qstr_val(text, "output_file", "=", p.output_file, value_size);
    if (ishead(text, "use_stdin"))
        copy_field(p.input_file, "stdin");
    if (ishead(text, "use_stdout"))
        copy_field(p.output_file, "stdout");
    if (ishead(text, "max_vm_size"))
        p.max_vm_size = problem_vm_size(text, "max_vm_size");
    if (ishead(text, "full_score"))
        p.full_score = int_val(text, "full_score", "=");
    if (is_key(text, "id"))
        p.cfg_id = non_negative(int_val(text, "id", "="));
    if (is_key(text, "acm_run_penalty")) {
        p.acm_run_penalty = non_negative(int_val(text, "acm_run_penalty", "="));
        p.has_acm_run_penalty = 1;
    }
    if (ishead(text, "interactor_cmd")) {
        qstr_val(text, "interactor_cmd", "=", p.interactor_cmd, value_size);
        p.has_interactor = 1;
    }
    long long n = 0;
    if (ishead(text, "lang_time_limit_adj") && javac_adjustment(text, "lang_time_limit_adj", &n))
        p.java_time_adj = clamp_to_int(n * 1000);
    // newer ejudge writes the same setting as lang_time_adj
    if (ishead(text, "lang_time_adj") && !ishead(text, "lang_time_adj_millis") &&
        javac_adjustment(text, "lang_time_adj", &n))
        p.java_time_adj = clamp_to_int(n * 1000);
    if (ishead(text, "lang_time_adj_millis") && javac_adjustment(text, "lang_time_adj_millis", &n))
        p.java_time_adj = clamp_to_int(n);
    if (ishead(text, "standard_checker")) {
        char name[value_size] = "";
        qstr_val(text, "standard_checker", "=", name, sizeof name);
        p.checker_id = get_chk_id(name);
    }
    if (ishead(text, "checker_env") && p.checker_id >= 20 && p.checker_id <= 25) {
        char env[value_size] = "";
        if (qstr_val(text, "checker_env", "=", env, sizeof env) && ishead(env, "EPS"))
            qstr_val(env, "EPS", "=", p.checker_file, value_size);
    }
}

void cfg_reader::close_problem()
{
    problem &p = section_entry();
    problem_state_ = outside;
    entry_ready_ = false;
    copy_field(p.test_pattern, "%03d");
    copy_field(p.answer_pattern, "%03d.a");
    store_path(p.tests_dir, contest_dir_nested(c_->root_dir) + "/tests/" + p.short_name);
    if (p.max_vm_size == 0)
        p.max_vm_size = default_vm_;
    if (p.time_limit == 0)
        p.time_limit = default_tl_;
    if (p.input_file[0] == '\0')
        copy_field(p.input_file, default_in_);
    if (p.output_file[0] == '\0')
        copy_field(p.output_file, default_out_);
    if (!p.has_acm_run_penalty && default_run_penalty_ >= 0) {
        p.acm_run_penalty = default_run_penalty_;
        p.has_acm_run_penalty = 1;
    }
    p.cfg_names = 1;
    if (!stored()) {
        dropped_++;
        return;
    }
    if (p.checker_id == 0 && ej_identify_checkers)
        find_own_checker(p, c_->root_dir);
    c_->problem_count++;
}

bool cfg_reader::tester_line(char *text)
{
    condense(text);
    if (ishead(text, "abstract") || ishead(text, "name=Generic")) {
        tester_state_++;
        return true;
    }
    if (tester_state_ == 3 && ishead(text, "max_vm_size"))
        tester_vm_ = tester_vm_size(text);
    if (text[0] == '\0')
        tester_state_ = 0;
    return false;
}

void cfg_reader::line(char *text)
{
    norm(text);
    contest_keys(text);
    if (ishead(text, "[tester]")) {
        tester_state_ = 1;
        return;
    }
    if (tester_state_ != 0 && tester_line(text))
        return;
    if (ishead(text, "[problem]")) {
        problem_state_ = concrete;
        return;
    }
    if (problem_state_ != outside && ishead(text, "abstract"))
        problem_state_ = abstract_problem;
    if (problem_state_ == abstract_problem) {
        if (text[0] == '\0')
            problem_state_ = outside;
        else
            abstract_keys(text);
    } else if (problem_state_ == concrete) {
        if (text[0] == '\0')
            close_problem();
        else
            concrete_keys(text);
    }
}

void cfg_reader::finish()
{
    // a last problem that the end of the file closes counts like any other
    if (problem_state_ == concrete)
        close_problem();
    // The entry after the last is left prepared, as the old fill of a record that is
    // read again must not reach a problem the runlog adds there.
    if (stored() && !entry_ready_)
        prepare_entry(current());
    if (c_->duration == 0 && c_->fog_time > 0)
        c_->duration = c_->fog_time;
    if (default_vm_ == 0 && tester_vm_ != 0) {
        std::fprintf(stderr, "OLD config detected!\n");
        for (int i = 0; i < c_->problem_count && i < MAX_PROBLEMS; i++)
            if (c_->problem_table[i].max_vm_size == 0)
                c_->problem_table[i].max_vm_size = tester_vm_;
    }
    c_->config_loaded = 1;
    if (dropped_ > 0)
        ej_too_large = {"problems", static_cast<long long>(c_->problem_count) + dropped_,
                        MAX_PROBLEMS};
}

} // namespace

int read_ejudge_conf(contest *c)
{
    if (!c || c->root_dir[0] == '\0')
        return -1;
    file_ptr in(std::fopen((contest_dir(c->root_dir) + "/conf/serve.cfg").c_str(), "r"));
    if (!in)
        return -1;
    cfg_reader reader(c);
    char text[1000];
    while (std::fgets(text, sizeof text, in.get()))
        reader.line(text);
    reader.finish();
    return 1;
}
