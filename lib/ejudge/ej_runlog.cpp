// ej_runlog.cpp - ejudge runlog import.
//
// The runlog is read line by line: each line is trimmed, scanned, and matched
// against the few element shapes the runlog uses (the header start tag, a name
// with its text, and the self-closing user, problem, language and run items).
// Elements are recognised wherever they stand, in file order, so the enclosing
// lists are not needed; only the runlog's own start and end tags must frame the
// file (runlog_frame), or the file is a runlog cut short or none at all. Everything
// that would break the record's invariants is refused here: ids outside their id
// tables, full tables, and runs that refer to a user, problem or language the
// runlog has not declared.
//
// The lines come from a line source (xml/internal/line_source.h). A line of up to
// 999 bytes is taken as it stands; a longer one (a long name, a run of many
// attributes) comes whole, as the scanner reads it, so that its values are cut to
// their fields and never lost in pieces. Nearly every line is a run or a user, and
// ejudge writes both in the plain shape of a self-closing tag: such a line is read
// in place, its values taken where they stand; any other line goes through the
// scanner. Both give the same attributes, so the shape decides only the cost, and
// the line source keeps the scanner's line record as if the scanner had read
// every line.
//
// Numbers are read as decimal with an optional sign and clamped to the int range,
// and every sum or difference of times is formed in 64 bits and clamped, so no
// input can make the arithmetic overflow.
#include "ejudge/ej_runlog.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "contest/contest.h"
#include "core/internal/field_copy.h"
#include "core/internal/file_ptr.h"
#include "core/internal/number_scan.h"
#include "site/site_config.h"
#include "xml/internal/line_source.h"
#include "xml/name_decode.h"
#include "xml/text_norm.h"
#include "xml/xml_scan.h"

int qor_lib_debug_forced_duration = -1;
int qor_lib_debug_forced_curtime = -1;

namespace
{

constexpr int attr_buf_size = 1000;
// A line that fits a buffer of this size is read as it stands (and may be read in
// place); a longer line is read whole (line_source's whole_lines).
constexpr size_t line_size = 1000;
// The runlog is read in blocks of this size. A block is filled as it is read: its
// pages are touched only as far as the file goes. 16 KiB holds many lines of the
// longest kind; a larger block saves few reads and costs a fresh page of memory for
// every 4 KiB.
constexpr size_t block_size = 1 << 14;

int text_to_int(const char *text)
{
    size_t pos = 0;
    long long v = 0;
    return scan_decimal(text, &pos, &v) ? clamp_to_int(v) : 0;
}

// True when text (already trimmed by the scanner) is one integer and nothing else.
bool is_bare_integer(const char *text)
{
    size_t pos = 0;
    long long v = 0;
    if (!scan_decimal(text, &pos, &v))
        return false;
    return text[skip_blanks(text, pos)] == '\0';
}

// The value of an attribute of the current line as an int; 0 when absent.
int attr_int(const char *name)
{
    char buf[attr_buf_size];
    if (!get_attr_value(name, buf, sizeof buf))
        return 0;
    return text_to_int(buf);
}

// Reads a date-time attribute: absent gives 0, else its Unix time.
int attr_time(const char *name)
{
    char buf[attr_buf_size];
    if (!get_attr_value(name, buf, sizeof buf))
        return 0;
    return ej_time_convert(buf);
}

// Reads a length attribute (fog_time, unfog_time): absent gives 0; plain seconds
// stand as they are; a date-time counted from the epoch gives its distance from
// the epoch, which cancels the local time zone.
int attr_length(const char *name, int epoch)
{
    char buf[attr_buf_size];
    if (!get_attr_value(name, buf, sizeof buf))
        return 0;
    if (is_bare_integer(buf))
        return text_to_int(buf);
    return clamp_to_int(static_cast<long long>(ej_time_convert(buf)) - epoch);
}

char base32_digit(int v)
{
    return static_cast<char>(v < 10 ? '0' + v : 'A' + (v - 10));
}

// Where the runs of a runlog have their archive: ejudge keeps a contest's runlog
// and its run archive in the same contest directory, as var/status/dir/external.xml
// and var/archive. A runlog that stands elsewhere names its contest in its header,
// whose directory <ejudge_contests_path>/<contest> then holds the archive.
struct archive_home {
    bool beside_runlog; // the archive is in dir, the directory of the runlog read
    std::string dir;
    int contest; // else the header's contest number
};

// The homes of the runs read, process-wide like the runs' records, which keep the
// index of theirs in archive_contest (a run merged into another contest takes it
// along). Each home is listed once.
std::vector<archive_home> archive_homes;

// The index of the home of a runlog's archive (dir when beside_runlog, else the
// contest), listed first if it is new.
int archive_home_index(bool beside_runlog, const std::string &dir, int contest)
{
    for (size_t i = 0; i < archive_homes.size(); ++i) {
        const archive_home &h = archive_homes[i];
        if (h.beside_runlog == beside_runlog &&
            (beside_runlog ? h.dir == dir : h.contest == contest))
            return static_cast<int>(i);
    }
    archive_homes.push_back({beside_runlog, beside_runlog ? dir : std::string(), contest});
    return static_cast<int>(archive_homes.size() - 1);
}

// The home of the runs of the runlog being read: the directory of the contest that
// holds it, when its path is "<dir>/var/status/dir/external.xml"; else the header's
// contest, as the header reads when the run is read.
class run_archive
{
  public:
    explicit run_archive(const char *runlog_path)
    {
        static const char tail[] = "/var/status/dir/external.xml";
        const size_t n = std::strlen(runlog_path);
        beside_runlog_ =
            n >= sizeof tail - 1 && std::strcmp(runlog_path + n - (sizeof tail - 1), tail) == 0;
        if (beside_runlog_)
            dir_.assign(runlog_path, n - (sizeof tail - 1));
    }
    // The index of the home, for a run of the runlog whose header gave contest_id.
    int home(int contest_id)
    {
        if (index_ < 0 || (!beside_runlog_ && contest_id != contest_)) {
            contest_ = contest_id;
            index_ = archive_home_index(beside_runlog_, dir_, contest_id);
        }
        return index_;
    }

  private:
    bool beside_runlog_ = false;
    std::string dir_;
    int contest_ = 0;
    int index_ = -1;
};

// "<home>/var/archive/<kind>/D/D/D/%06d" for run_id >= 0, home the directory of the
// archive home with this index; "" for an index that names no home.
std::string archive_path(const char *kind, int home, int run_id)
{
    if (home < 0 || static_cast<size_t>(home) >= archive_homes.size())
        return "";
    const archive_home &h = archive_homes[static_cast<size_t>(home)];
    char run[16];
    std::snprintf(run, sizeof run, "%06d", run_id);
    std::string path;
    if (h.beside_runlog) {
        path = h.dir;
    } else {
        path = ejudge_contests_path;
        path += '/';
        path += std::to_string(h.contest);
    }
    path += "/var/archive/";
    path += kind;
    path += '/';
    path += base32_digit(run_id / 32768 % 32);
    path += '/';
    path += base32_digit(run_id / 1024 % 32);
    path += '/';
    path += base32_digit(run_id / 32 % 32);
    path += '/';
    path += run;
    return path;
}

// Copies path into dst (size bytes) like copy_field. Returns its whole length.
int put_path(const std::string &path, char *dst, size_t size)
{
    if (dst && size > 0)
        copy_field(dst, size, path.c_str());
    return path.size() > INT_MAX ? INT_MAX : static_cast<int>(path.size());
}

// The submission at k of c, or null.
const submit *submission(const contest *c, int k)
{
    if (!c || k < 0 || k >= c->submit_count || k >= MAX_SUBMITS)
        return nullptr;
    return &c->submit_table[k];
}

// The ids the process-wide starttime table holds (an id_table, contest/contest.h).
constexpr int max_virtual_starts = USER_ID_SLOTS / 4 * 3;

// What one runlog holds beyond the record's capacity. Ids refused for want of room
// are remembered, so that each is counted once; the user ids of virtual starts
// that found no room in the starttime table count apart from the users.
struct overflow_count {
    long long runs = 0; // every run that makes a submission, stored or not
    bool runs_over = false;
    std::unordered_set<int> users, problems, languages, starts;
    int starts_before = starttime.ids.count(); // the ids in the table before the runlog

    bool any() const
    {
        return runs_over || !users.empty() || !problems.empty() || !languages.empty() ||
               !starts.empty();
    }
};

int verdict_code(const char *text, size_t len)
{
    struct verdict_code {
        const char *text;
        int code;
    };
    static const verdict_code table[] = {
        {"OK", ST_OK}, {"RT", ST_RT}, {"TL", ST_TL}, {"ML", ST_ML}, {"PE", ST_PE},
        {"WA", ST_WA}, {"CF", ST_JE}, {"CE", ST_CE}, {"PT", ST_PT},
    };
    // every code is two letters: anything else is another verdict
    if (len != 2)
        return ST_HZ;
    for (const auto &v : table)
        if (v.text[0] == text[0] && v.text[1] == text[1])
            return v.code;
    return ST_HZ;
}

// Verdicts given on the test that failed; with passed_mode the runlog counts the
// tests passed before it.
bool failed_on_test(int status)
{
    return status >= ST_RT && status <= ST_WA;
}

void read_header(contest *c)
{
    const int epoch = ej_time_convert("1970/01/01 00:00:00");
    c->contest_id = attr_int("contest_id");
    c->start_time = attr_time("start_time");
    c->current_time = attr_time("current_time");
    // a header without duration leaves a contest loaded from its configuration the
    // length serve.cfg's contest_time gave it: a runlog written without one must not
    // lift the freeze
    char probe[attr_buf_size];
    if (get_attr_value("duration", probe, sizeof probe) || c->root_dir[0] == '\0')
        c->duration = attr_int("duration");
    c->fog_time = attr_length("fog_time", epoch);
    c->unfog_time = attr_length("unfog_time", epoch);
    c->header_freeze = (get_attr_value("fog_time", probe, sizeof probe) ? hf_fog : 0) |
                       (get_attr_value("unfog_time", probe, sizeof probe) ? hf_unfog : 0);
    c->stop_time = attr_time("stop_time");

    if (qor_lib_debug_forced_duration >= 0)
        c->duration = qor_lib_debug_forced_duration;
    if (qor_lib_debug_forced_curtime >= 0) {
        c->current_time =
            clamp_to_int(static_cast<long long>(c->start_time) + qor_lib_debug_forced_curtime);
        if (qor_lib_debug_forced_curtime < c->duration)
            c->stop_time = 0;
    }
    if (c->duration == 0 && c->fog_time != 0) {
        c->duration = c->fog_time;
        c->fog_time = c->unfog_time == 7200 ? 0 : c->unfog_time;
        c->unfog_time = 0;
    }
    if (c->current_time != 0 && c->stop_time == 0)
        c->elapsed = clamp_to_int(static_cast<long long>(c->current_time) - c->start_time);
    else
        c->elapsed = c->duration;
}

void add_user(contest *c, overflow_count &over, int id, const char *name)
{
    if (id < 0 || c->user_by_id[id])
        return;
    if (contest_add_user(c, id, name) < 0)
        over.users.insert(id);
}

void read_user(contest *c, overflow_count &over)
{
    const int id = attr_int("id");
    char name[attr_buf_size];
    get_attr_value("name", name, sizeof name);
    add_user(c, over, id, name);
}

// The configured problem that a runlog problem is: the one serve.cfg gave this
// ejudge id, else the first one without an id of its own whose long name is the
// same text once the runlog's HTML armouring and serve.cfg's C escapes are undone.
// Returns its index, or -1.
int configured_problem(const contest *c, int id, const char *long_name)
{
    const int n = c->problem_count < MAX_PROBLEMS ? c->problem_count : MAX_PROBLEMS;
    for (int i = 0; i < n; i++)
        if (c->problem_table[i].cfg_id == id && id > 0)
            return i;
    char wanted[attr_buf_size];
    unarmour_html(wanted, sizeof wanted, long_name);
    for (int i = 0; i < n; i++) {
        const problem &p = c->problem_table[i];
        if (p.cfg_id > 0)
            continue;
        char configured[sizeof p.long_name];
        unescape_c(configured, sizeof configured, p.long_name);
        if (std::strcmp(configured, wanted) == 0)
            return i;
    }
    return -1;
}

void read_problem(contest *c, overflow_count &over)
{
    const int id = attr_int("id");
    if (id < 0 || c->problem_by_id[id] != -1)
        return;
    char long_name[attr_buf_size];
    get_attr_value("long_name", long_name, sizeof long_name);

    if (c->config_loaded == 1) {
        const int i = configured_problem(c, id, long_name);
        if (i >= 0) {
            if (c->problem_by_id.bind(id, i) != 0) {
                over.problems.insert(id);
                return;
            }
            c->problem_table[i].id = id;
            return;
        }
    }
    if (c->problem_count < 0 || c->problem_count >= MAX_PROBLEMS ||
        c->problem_by_id.bind(id, c->problem_count) != 0) {
        over.problems.insert(id);
        return;
    }
    problem &p = c->problem_table[c->problem_count];
    init_problem(&p);
    p.id = id;
    char short_name[attr_buf_size];
    get_attr_value("short_name", short_name, sizeof short_name);
    copy_field(p.short_name, 11, short_name); // at most 10 characters
    copy_field(p.long_name, long_name);
    c->problem_count++;
}

void read_language(contest *c, overflow_count &over)
{
    const int id = attr_int("id");
    char long_name[attr_buf_size];
    char short_name[attr_buf_size];
    get_attr_value("long_name", long_name, sizeof long_name);
    get_attr_value("short_name", short_name, sizeof short_name);
    if (id < 0 || c->language_by_id[id] >= 0)
        return;
    if (contest_add_language(c, id, long_name, short_name, "", "") < 0)
        over.languages.insert(id);
}

// The attributes of a run: the first attribute of each name counts, as
// get_attr_value() finds it. A value is a run of len bytes that a zero byte or a
// double quote ends. value[slot] and len[slot] are set only once bit `slot` of
// taken is: a line fills the few slots it has and clears nothing else.
struct run_attrs {
    enum { user_id, status, run_id, prob_id, lang_id, score, time, test, passed_mode, n };
    unsigned taken = 0;
    const char *value[n];
    size_t len[n];

    bool has(int which) const
    {
        return (taken >> which) & 1u;
    }
    // The length of the value; 0 when absent.
    size_t length(int which) const
    {
        return has(which) ? len[which] : 0;
    }

    // The attributes of the scanner's current line.
    static run_attrs of_current_line()
    {
        run_attrs attrs;
        const int n_attrs =
            cur_xml_line.n_attrs < XML_MAX_ATTRS ? cur_xml_line.n_attrs : XML_MAX_ATTRS;
        for (int i = 0; i < n_attrs; ++i) {
            const xml_attr &a = cur_xml_line.attrs[i];
            attrs.take(a.name, std::strlen(a.name), a.value, std::strlen(a.value));
        }
        return attrs;
    }
    // Keeps the value of attribute name (name_len bytes) unless one came before.
    void take(const char *name, size_t name_len, const char *text, size_t text_len)
    {
        take_slot(slot_of(name, name_len), text, text_len);
    }
    // Keeps the value of the attribute of this slot (-1: none) unless one came before.
    void take_slot(int slot, const char *text, size_t text_len)
    {
        if (slot >= 0 && !has(slot)) {
            taken |= 1u << slot;
            value[slot] = text;
            len[slot] = text_len;
        }
    }
    // The slot of an attribute name, or -1; the length and the first letter pick
    // the one name it can be.
    static int slot_of(const char *name, size_t name_len)
    {
        const auto is = [name, name_len](const char *wanted, size_t wanted_len) {
            return wanted_len == name_len && std::memcmp(name, wanted, name_len) == 0;
        };
        switch (name_len) {
        case 4:
            return is("time", 4) ? time : is("test", 4) ? test : -1;
        case 5:
            return is("score", 5) ? score : -1;
        case 6:
            return is("run_id", 6) ? run_id : is("status", 6) ? status : -1;
        case 7:
            switch (name[0]) {
            case 'u':
                return is("user_id", 7) ? user_id : -1;
            case 'p':
                return is("prob_id", 7) ? prob_id : -1;
            case 'l':
                return is("lang_id", 7) ? lang_id : -1;
            default:
                return -1;
            }
        case 11:
            return is("passed_mode", 11) ? passed_mode : -1;
        default:
            return -1;
        }
    }
    // The number at the start of the value (it ends at the quote or zero byte that
    // follows it), 0 when absent. A value of at most 9 digits, as ejudge writes
    // them, is read as plain digits; any other goes to the general reader.
    int number(int which) const
    {
        if (!has(which))
            return 0;
        const char *const text = value[which];
        long long v = 0;
        return plain_digits(text, len[which], 9, &v) ? static_cast<int>(v) : text_to_int(text);
    }
    // Whether the value is exactly text ("" when absent).
    bool equals(int which, const char *text) const
    {
        const size_t n = std::strlen(text);
        return length(which) == n && (n == 0 || std::memcmp(value[which], text, n) == 0);
    }
    // The verdict code of the status value.
    int status_code() const
    {
        return has(status) ? verdict_code(value[status], len[status]) : ST_HZ;
    }
};

// The attribute names of the last run line read in place, in their order: the
// next line nearly always has the same ones, which are then recognised by one
// comparison of 16 bytes with `name="` each.
struct run_shape {
    struct name {
        uint64_t text[2] = {}; // the bytes of name, '=' and '"', then zero bytes
        uint64_t mask[2] = {}; // 0xff in the bytes that count
        size_t len = 0;        // of the name alone, at most 14
        int slot = -1;         // of run_attrs, -1 for a name it does not keep

        // Whether p begins with name, '=' and '"': one masked comparison of 16
        // bytes, which may read past the line's text into the bytes it has to
        // spare. No byte of a match is a zero byte, so a match ends inside the text.
        bool starts(const char *p) const
        {
            uint64_t at[2];
            std::memcpy(at, p, sizeof at);
            return (((at[0] ^ text[0]) & mask[0]) | ((at[1] ^ text[1]) & mask[1])) == 0;
        }
        void learn(const char *name, size_t name_len, int name_slot)
        {
            unsigned char bytes[16] = {};
            unsigned char care[16] = {};
            std::memcpy(bytes, name, name_len);
            bytes[name_len] = '=';
            bytes[name_len + 1] = '"';
            std::memset(care, 0xff, name_len + 2);
            std::memcpy(text, bytes, sizeof text);
            std::memcpy(mask, care, sizeof mask);
            len = name_len;
            slot = name_slot;
        }
    };
    name names[16];
    int n = 0;
};

// What read_in_place() gives of a run line: the attributes, into attrs. The names
// are recognised by the shape of the last run line read in place.
struct run_reader {
    run_attrs &attrs;
    run_shape &shape;

    size_t known_name(const char *p, int k, int *slot) const
    {
        if (k >= shape.n || !shape.names[k].starts(p))
            return 0;
        *slot = shape.names[k].slot;
        return shape.names[k].len;
    }
    int measured_name(const char *name, size_t n, int k) const
    {
        const int slot = run_attrs::slot_of(name, n);
        if (k < 16 && n <= 14) {
            shape.names[k].learn(name, n, slot);
            shape.n = k + 1;
        } else if (k < shape.n) {
            shape.n = k;
        }
        return slot;
    }
    bool value(int slot, const char *text, size_t n) const
    {
        attrs.take_slot(slot, text, n);
        return true;
    }
};

// What read_in_place() gives of a user line: the first id and the first name, as
// get_attr_value() finds them.
struct user_reader {
    enum { id, name, n };
    unsigned taken = 0;
    const char *text[n] = {"", ""};
    size_t len[n] = {0, 0};

    size_t known_name(const char *p, int, int *slot) const
    {
        if (std::memcmp(p, "id=\"", 4) == 0) {
            *slot = id;
            return 2;
        }
        if (std::memcmp(p, "name=\"", 6) == 0) {
            *slot = name;
            return 4;
        }
        return 0;
    }
    int measured_name(const char *, size_t, int) const
    {
        return -1;
    }
    bool value(int slot, const char *value, size_t value_len)
    {
        if (slot >= 0 && !(taken >> slot & 1u)) {
            taken |= 1u << slot;
            text[slot] = value;
            len[slot] = value_len;
        }
        return true;
    }
    // The id as attr_int() reads it: the value ends at its closing quote.
    int user_id() const
    {
        long long v = 0;
        return plain_digits(text[id], len[id], 9, &v) ? static_cast<int>(v) : text_to_int(text[id]);
    }
};

// Inlined where runs are read: the call per run, with the registers it saves and
// restores, cost about 7 percent of reading one.
__attribute__((always_inline)) inline void read_run(contest *c, overflow_count &over,
                                                    run_archive &archive, const run_attrs &attrs)
{
    const int user_id = attrs.number(run_attrs::user_id);

    if (attrs.equals(run_attrs::status, "VS")) {
        if (user_id >= 0 && starttime.set(user_id, attrs.number(run_attrs::time)) != 0)
            over.starts.insert(user_id);
        return;
    }
    if (attrs.equals(run_attrs::status, "IG"))
        return;

    const int run_id = attrs.number(run_attrs::run_id);
    const int prob_id = attrs.number(run_attrs::prob_id);
    const int lang_id = attrs.number(run_attrs::lang_id);
    if (run_id < 0 || !c->user_by_id[user_id] || c->problem_by_id[prob_id] < 0 ||
        c->language_by_id[lang_id] < 0)
        return;
    over.runs++;
    if (c->submit_count < 0 || c->submit_count >= MAX_SUBMITS) {
        over.runs_over = true;
        return;
    }

    submit &s = c->submit_table[c->submit_count];
    init_submit(&s);
    s.run_id = run_id;
    s.user_id = user_id;
    s.status = attrs.status_code();
    const int score = attrs.number(run_attrs::score);
    s.score = score < 0 ? 0 : score;
    s.time =
        clamp_to_int(static_cast<long long>(attrs.number(run_attrs::time)) - starttime[user_id]);
    s.test = attrs.number(run_attrs::test);
    if (attrs.equals(run_attrs::passed_mode, "yes") && failed_on_test(s.status) && s.test < INT_MAX)
        s.test++;
    s.prob_id = prob_id;
    s.lang_id = lang_id;
    s.archive_contest = archive.home(c->contest_id);
    s.archive_run = run_id;
    s.archive_report = 1;
    c->submit_count++;
}

// Whether the elements of a file make one whole runlog: the first is the runlog
// start tag and the last the end tag that closes it (or the first is a self-closing
// runlog tag and nothing follows). Declarations and comments ("<?...", "<!...") and
// lines that are no tag do not count. A tag line the scanner could not complete is
// an element of another kind: a file cut inside its closing tag is not whole.
class runlog_frame
{
  public:
    // An element other than the runlog's own tags: a run or user read in place.
    void element()
    {
        if (root_ == unknown)
            root_ = other;
        closed_ = false;
    }
    // The line the scanner read last; parsed is what parse_xml_tag returned for it.
    void scanned(int parsed)
    {
        const int kind = cur_xml_line.kind;
        if (kind == XML_NOT_TAG)
            return;
        const char *const name = cur_xml_line.name;
        if (parsed == 0 && (name[0] == '?' || name[0] == '!'))
            return;
        const bool runlog_tag = parsed == 0 && std::strcmp(name, "runlog") == 0;
        if (root_ == unknown) {
            root_ = runlog_tag && kind != XML_CLOSE ? runlog : other;
            closed_ = root_ == runlog && kind == XML_SELF_CLOSE;
            return;
        }
        closed_ = root_ == runlog && runlog_tag && kind == XML_CLOSE;
    }
    bool whole() const
    {
        return root_ == runlog && closed_;
    }

  private:
    enum { unknown, runlog, other } root_ = unknown;
    bool closed_ = false;
};

// Notes in ej_too_large the first kind of entry that did not fit, in the order
// runs, users, problems, languages, virtual starts.
void note_overflow(const contest *c, const overflow_count &over)
{
    if (over.runs_over)
        ej_too_large = {"runs", over.runs, MAX_SUBMITS};
    else if (!over.users.empty())
        ej_too_large = {"users",
                        static_cast<long long>(c->user_count) +
                            static_cast<long long>(over.users.size()),
                        MAX_USERS};
    else if (!over.problems.empty())
        ej_too_large = {"problems",
                        static_cast<long long>(c->problem_count) +
                            static_cast<long long>(over.problems.size()),
                        MAX_PROBLEMS};
    else if (!over.languages.empty())
        ej_too_large = {"languages",
                        static_cast<long long>(c->language_count) +
                            static_cast<long long>(over.languages.size()),
                        MAX_LANGUAGES};
    else if (!over.starts.empty())
        ej_too_large = {"virtual starts",
                        static_cast<long long>(starttime.ids.count() - over.starts_before) +
                            static_cast<long long>(over.starts.size()),
                        max_virtual_starts};
}

} // namespace

ej_overflow ej_too_large = {nullptr, 0, 0};

int ej_source_path(const contest *c, int k, char *dst, size_t size)
{
    const submit *const s = submission(c, k);
    if (!s)
        return put_path("", dst, size) - 1;
    const char *const given = submit_given_path(c, k);
    if (given[0] != '\0' || s->archive_run < 0)
        return put_path(given, dst, size);
    return put_path(archive_path("runs", s->archive_contest, s->archive_run), dst, size);
}

int ej_report_path(const contest *c, int k, char *dst, size_t size)
{
    const submit *const s = submission(c, k);
    if (!s)
        return put_path("", dst, size) - 1;
    if (s->archive_run < 0 || !s->archive_report)
        return put_path("", dst, size);
    return put_path(archive_path("xmlreports", s->archive_contest, s->archive_run), dst, size);
}

int ej_time_convert(const char *text)
{
    if (!text)
        return 0;
    // year, month, day, hour, minute, second; missing trailing parts keep these
    long long part[6] = {1970, 1, 1, 0, 0, 0};
    const char separators[6][3] = {"", "/-", "/-", "", ":", ":"};
    size_t pos = 0;
    for (int i = 0; i < 6; i++) {
        if (separators[i][0] != '\0') {
            if (text[pos] == '\0' || !std::strchr(separators[i], text[pos]))
                break;
            pos++;
        }
        long long v = 0;
        if (!scan_decimal(text, &pos, &v)) {
            if (i == 0)
                return 0;
            break;
        }
        // far outside any calendar, but keeps tm fields and mktime clear of overflow
        const long long limit = 100000000;
        part[i] = v > limit ? limit : v < -limit ? -limit : v;
    }
    std::tm tm{};
    tm.tm_year = static_cast<int>(part[0] - 1900);
    tm.tm_mon = static_cast<int>(part[1] - 1);
    tm.tm_mday = static_cast<int>(part[2]);
    tm.tm_hour = static_cast<int>(part[3]);
    tm.tm_min = static_cast<int>(part[4]);
    tm.tm_sec = static_cast<int>(part[5]);
    tm.tm_isdst = -1;
    const long long t = static_cast<long long>(std::mktime(&tm));
    return clamp_to_int(t);
}

int qor_read_ej_ext(contest *c, const char *path)
{
    std::fflush(nullptr);
    ej_too_large = {nullptr, 0, 0};
    if (!c || !path)
        return EJ_RUNLOG_UNREADABLE;
    file_ptr in(std::fopen(path, "r"));
    if (!in)
        return EJ_RUNLOG_UNREADABLE;
    if (c->root_dir[0] == '\0')
        init_contest(c);

    overflow_count over;
    run_shape shape;
    runlog_frame frame;
    run_archive archive(path);
    // the blocks are read into the line source directly, not through a stdio buffer
    std::setvbuf(in.get(), nullptr, _IONBF, 0);
    xml_lines::line_source lines(in.get(), line_size, xml_lines::line_source::whole_lines,
                                 xml_lines::line_source::trimmed, block_size);
    while (lines.next()) {
        run_attrs plain;
        run_reader run{plain, shape};
        if (lines.read_in_place("<run", run)) {
            frame.element();
            read_run(c, over, archive, plain);
            continue;
        }
        user_reader user;
        if (lines.read_in_place("<user", user)) {
            frame.element();
            char name[sizeof c->user_table[0].name];
            copy_field_n(name, user.text[user_reader::name], user.len[user_reader::name]);
            add_user(c, over, user.user_id(), name);
            continue;
        }
        frame.scanned(lines.scan());
        // nearly every line is a run: it is looked for first
        if (check_xml_tag("run") == XML_SELF_CLOSE) {
            read_run(c, over, archive, run_attrs::of_current_line());
        } else if (check_xml_tag("name") == XML_OPEN_TEXT) {
            char name[sizeof c->name];
            if (get_tag_value(name, sizeof name))
                copy_field(c->name, name);
        } else if (check_xml_tag("runlog") == XML_OPEN) {
            read_header(c);
        } else if (check_xml_tag("user") == XML_SELF_CLOSE) {
            read_user(c, over);
        } else if (check_xml_tag("problem") == XML_SELF_CLOSE) {
            read_problem(c, over);
        } else if (check_xml_tag("language") == XML_SELF_CLOSE) {
            read_language(c, over);
        }
    }
    lines.finish();
    if (over.any())
        note_overflow(c, over);
    if (!frame.whole())
        return EJ_RUNLOG_NOT_WHOLE;
    return over.any() ? EJ_RUNLOG_TOO_LARGE : EJ_RUNLOG_READ;
}
