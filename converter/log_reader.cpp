// log_reader.cpp - element handlers of the contest log and the sort by time.
//
// Every line goes through parse_xml_tag() and then through the seven handlers in a
// fixed order; each handler asks, as check_xml_tag() would, for its own element
// name, so a line is taken by at most one of them. The result of parse_xml_tag() is not looked
// at: a tag cut by the end of its line still offers the attributes it completed.
// Submit lines, nearly all of a long log, are first tried in the plain shape a
// judge writes them (take_plain_submit()), read where they stand with the result
// the scanner and the handler would give; a line of any other shape goes the
// general way. The lines come from a line source (xml/internal/line_source.h),
// which keeps the scanner's line record as if the scanner had read every line.
//
// Attributes that fill a field are fetched straight into it and so are cut to its
// width; the others go through a 100-byte buffer. A missing attribute reads as "".
//
// Lookups per submission (contestant by log id, problem by title, language by short
// name) and per contestant (login in the name table) go through key indexes that
// answer the first row carrying the key, as a scan in table order would.
#include "log_reader.h"

#include "key_index.h"
#include "login_pattern.h"
#include "number_text.h"

#include "core/internal/field_copy.h"
#include "core/internal/number_scan.h"
#include "core/tracked_mem.h"
#include "xml/internal/line_source.h"
#include "xml/text_norm.h"
#include "xml/xml_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <strings.h>

namespace bridge
{

user_rec users[USERS_CAP];
int n_users = 0;
lang_rec langs[LANGS_CAP];
int n_langs = 0;
problem_rec problems[PROBLEMS_CAP];
int n_problems = 0;
submit_rec base[SUBMITS_CAP];
int n_submits = 0;
name_entry loaded[NAMES_CAP];
int n_loaded_users = 0;

char contest_name[1000] = "";
long long contest_length = 18000000;
int is_tcm = 0;

namespace
{

key_index<int, USERS_CAP> users_by_log_id;
key_index<const char *, NAMES_CAP> names_by_login;
key_index<int, NAMES_CAP> names_by_number;
key_index<const char *, PROBLEMS_CAP> problems_by_title;
key_index<const char *, LANGS_CAP> langs_by_short_name;

// What every submission needs of its contestant, kept apart from the 316-byte rows
// of users: the lookups of 100000 submissions then touch 80 KiB instead of 3 MiB.
// The participation and the kept count share one word (participation + 1 in its
// low two bits, so that a zero word is no contestant, the count above them). The
// kept counts are copied into users when the log has been read.
struct user_state {
    int number;
    uint32_t word;

    bool present() const
    {
        return word != 0;
    }
    int participation() const
    {
        return static_cast<int>(word & 3) - 1;
    }
    int n_kept() const
    {
        return static_cast<int>(word >> 2);
    }
    void keep()
    {
        word += 4;
    }
};
user_state user_states[USERS_CAP];

const auto user_log_id = [](int row) { return users[row].log_id; };
const auto name_login = [](int row) -> const char * { return loaded[row].login; };
const auto name_number = [](int row) { return loaded[row].number; };
const auto problem_title = [](int row) -> const char * { return problems[row].title; };
const auto lang_short_name = [](int row) -> const char * { return langs[row].short_name; };

// The texts of the name table, each copied once and kept for the run: blocks of
// 64 KiB, a text too long for one getting a block of its own. A login is held
// whole, whatever its length, so that two logins that differ only far into their
// bytes stay two logins.
struct text_store {
    enum { BLOCK = 1 << 16 };
    char *block = nullptr;
    size_t used = BLOCK;

    // A zero-terminated copy of the n bytes at s, or null when there is no memory.
    const char *keep(const char *s, size_t n)
    {
        if (n >= static_cast<size_t>(INT32_MAX))
            return nullptr;
        char *dst = nullptr;
        if (n + 1 > BLOCK / 4) {
            dst = static_cast<char *>(qor_alloc(static_cast<int32_t>(n + 1)));
        } else {
            if (used + n + 1 > BLOCK) {
                char *const fresh = static_cast<char *>(qor_alloc(BLOCK));
                if (!fresh)
                    return nullptr;
                block = fresh;
                used = 0;
            }
            dst = block + used;
            used += n + 1;
        }
        if (!dst)
            return nullptr;
        std::memcpy(dst, s, n);
        dst[n] = '\0';
        return dst;
    }
};
text_store name_texts;

// Log ids below small_log_ids find their contestant's state in a plain table
// instead, which holds it in place of user_states. Logs number their
// contestants from small numbers up, so the lookup of every submission then reads
// one entry of a compact stretch of memory rather than a slot anywhere in the
// index and a row of user_states.
constexpr int small_log_ids = 1 << 15;
user_state by_small_log_id[small_log_ids];

bool is_small_log_id(int id)
{
    return id >= 0 && id < small_log_ids;
}

// The state of the first contestant declared with log id id, or null.
user_state *find_user(int id)
{
    if (is_small_log_id(id))
        return by_small_log_id[id].present() ? &by_small_log_id[id] : nullptr;
    const int row = users_by_log_id.find(id, user_log_id);
    return row < 0 ? nullptr : &user_states[row];
}

// Buffer of an attribute or element text that fills no field.
struct text_value {
    char text[100] = "";
};

text_value attr(const char *name)
{
    text_value v;
    get_attr_value(name, v.text, sizeof v.text);
    return v;
}

bool same_ignoring_case(const char *a, const char *b)
{
    return strcasecmp(a, b) == 0;
}

// "H:M:S" as "%d:%d:%d" reads it; numbers that are missing count as 0.
long long duration_ms(const char *text)
{
    int part[3] = {0, 0, 0};
    const char *p = text;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (*p != ':')
                break;
            ++p;
        }
        if (!read_int(p, &part[i], &p))
            break;
    }
    const long long seconds = (static_cast<long long>(part[0]) * 60 + part[1]) * 60 + part[2];
    return seconds * 1000;
}

void take_duration()
{
    text_value v;
    get_tag_value(v.text, sizeof v.text);
    contest_length = duration_ms(v.text);
}

void take_contest_type()
{
    text_value v;
    get_tag_value(v.text, sizeof v.text);
    is_tcm = same_ignoring_case(v.text, "tcm") ? 1 : 0;
}

void take_contest_name()
{
    char text[sizeof contest_name] = "";
    get_tag_value(text, sizeof text);
    copy_field(contest_name, text);
}

int take_language()
{
    if (n_langs >= LANGS_CAP) {
        std::fprintf(stderr, "Bad log: table langs is full (%d languages).\n", LANGS_CAP);
        return 1;
    }
    lang_rec &l = langs[n_langs];
    get_attr_value("id", l.short_name, sizeof l.short_name);
    get_attr_value("longName", l.long_name, sizeof l.long_name);
    l.id = n_langs + 1;
    l.type = 0;
    copy_field(l.src_sfx, ".xz");
    langs_by_short_name.add(n_langs, lang_short_name);
    ++n_langs;
    return 0;
}

// Gives u its number: from the login pattern when it yields a positive integer,
// else from the first name-table entry with the login, else a new entry numbered
// 800 + the table's size, or the next number up when an entry holds that one
// already, so that a new login never shares the number of another. login is the
// whole login, of which u.login holds the first 99 bytes.
// Returns 0, or 1 when the name table is full or there is no memory for the login.
int number_contestant(user_rec &u, const char *login, const char *login_pattern)
{
    int from_login = 0;
    if (login_pattern && match_login_format(login_pattern, u.login, &from_login) &&
        from_login > 0) {
        u.number = from_login;
        return 0;
    }
    const int known = names_by_login.find(login, name_login);
    if (known >= 0) {
        u.number = loaded[known].number;
        return 0;
    }
    // The table holds at most NAMES_CAP numbers, so the search ends within as many
    // steps, far below the end of the int range.
    int number = 800 + n_loaded_users;
    while (names_by_number.find(number, name_number) >= 0)
        ++number;
    const int added = add_name_entry(number, login);
    if (added == -1) {
        std::fprintf(stderr, "Bad log: name table loaded is full (%d entries).\n", NAMES_CAP);
        return 1;
    }
    if (added != 0) {
        std::fputs("Bad log: no memory for the name table.\n", stderr);
        return 1;
    }
    u.number = number;
    return 0;
}

int take_user(const char *login_pattern)
{
    if (n_users >= USERS_CAP) {
        std::fprintf(stderr, "Bad log: table users is full (%d contestants).\n", USERS_CAP);
        return 1;
    }
    user_rec &u = users[n_users];
    u.log_id = int_or_zero(attr("id").text);
    u.number = 0;
    // The contestant's login field holds what the outputs show of it; the number
    // goes with the whole login, as the scanner gives it.
    char login[sizeof cur_xml_line.attrs[0].value];
    get_attr_value("loginName", login, sizeof login);
    copy_field(u.login, login);
    get_attr_value("displayedName", u.screen_name, sizeof u.screen_name);
    const text_value part = attr("participationType");
    if (std::strcmp(part.text, "HIDDEN") == 0)
        u.participation = PART_HIDDEN;
    else if (std::strcmp(part.text, "VIRTUAL_PRACTICE") == 0)
        u.participation = PART_VIRTUAL;
    else
        u.participation = PART_ORDINARY;
    u.n_kept = 0;
    if (number_contestant(u, login, login_pattern) != 0)
        return 1;
    user_states[n_users] = {u.number, static_cast<uint32_t>(u.participation + 1)};
    if (is_small_log_id(u.log_id)) {
        if (!by_small_log_id[u.log_id].present())
            by_small_log_id[u.log_id] = user_states[n_users];
    } else {
        users_by_log_id.add(n_users, user_log_id);
    }
    ++n_users;
    return 0;
}

int take_problem()
{
    if (n_problems >= PROBLEMS_CAP) {
        std::fprintf(stderr, "Bad log: table problems is full (%d problems).\n", PROBLEMS_CAP);
        return 1;
    }
    problem_rec &p = problems[n_problems];
    get_attr_value("title", p.title, sizeof p.title);
    get_attr_value("longName", p.long_name, sizeof p.long_name);
    p.id = n_problems + 1;
    problems_by_title.add(n_problems, problem_title);
    ++n_problems;
    return 0;
}

// Attributes of a submit line.
enum {
    SA_TC_TYPE,
    SA_TC_ACCEPTED,
    SA_USER_ID,
    SA_CONTEST_TIME,
    SA_LANGUAGE_ID,
    SA_PROBLEM_TITLE,
    SA_SCORE,
    SA_TEST_NUMBER,
    SA_VERDICT,
    N_SUBMIT_ATTRS
};

// The submit attribute that an attribute name of the current line is, or -1. The
// name is a field of 256 bytes, so comparing it with a name and its terminator
// never reads past it.
int submit_attr(const char *name)
{
    switch (name[0]) {
    case 'c':
        return std::memcmp(name, "contestTime", 12) == 0 ? SA_CONTEST_TIME : -1;
    case 'l':
        return std::memcmp(name, "languageId", 11) == 0 ? SA_LANGUAGE_ID : -1;
    case 'p':
        return std::memcmp(name, "problemTitle", 13) == 0 ? SA_PROBLEM_TITLE : -1;
    case 's':
        return std::memcmp(name, "score", 6) == 0 ? SA_SCORE : -1;
    case 't':
        if (std::memcmp(name, "testNumber", 11) == 0)
            return SA_TEST_NUMBER;
        if (std::memcmp(name, "tcmSubmissionType", 18) == 0)
            return SA_TC_TYPE;
        return std::memcmp(name, "tcmAccepted", 12) == 0 ? SA_TC_ACCEPTED : -1;
    case 'u':
        return std::memcmp(name, "userId", 7) == 0 ? SA_USER_ID : -1;
    case 'v':
        return std::memcmp(name, "verdict", 8) == 0 ? SA_VERDICT : -1;
    default:
        return -1;
    }
}

// Whether the text is shorter than n bytes. Submit values are short, so their
// first bytes are looked at before the text is measured.
bool shorter_than(const char *text, size_t n)
{
    for (size_t k = 0; k < 16 && k < n; ++k) {
        if (text[k] == '\0')
            return true;
    }
    return strnlen(text, n) < n;
}

// What a submission is taken from: its attribute values, each as
// get_attr_value(name, buf, 100) would fetch it (the first attribute of that
// name, cut to 99 characters, "" when the line does not carry it), with the
// numbers already read from theirs.
struct submit_fields {
    int user_id;       // userId
    long long ms;      // contestTime
    const char *lang;  // languageId
    const char *title; // problemTitle
    int test;          // testNumber
    double score;      // score, 0 when the line does not carry it
    const char *verdict;
    const char *tc_type;     // tcmSubmissionType
    const char *tc_accepted; // tcmAccepted
};

// The submit values of the current line. A submit line asks for nine attributes,
// and one pass over the record costs far less than nine searches; a value is read
// where the record holds it unless it must be cut.
struct submit_attrs {
    const char *value[N_SUBMIT_ATTRS];
    unsigned found = 0; // bit k: the line carries attribute k
    struct {
        char text[100]; // written only for a value that is cut
    } cut[N_SUBMIT_ATTRS];

    submit_attrs()
    {
        const int n_attrs = std::min<int>(cur_xml_line.n_attrs, XML_MAX_ATTRS);
        for (int k = 0; k < N_SUBMIT_ATTRS; ++k)
            value[k] = "";
        for (int a = 0; a < n_attrs; ++a) {
            const xml_attr &at = cur_xml_line.attrs[a];
            const int k = submit_attr(at.name);
            if (k < 0 || found & 1u << k)
                continue;
            found |= 1u << k;
            if (shorter_than(at.value, sizeof cut[k].text)) {
                value[k] = at.value;
            } else {
                copy_field(cut[k].text, at.value);
                value[k] = cut[k].text;
            }
        }
    }

    submit_fields fields() const
    {
        submit_fields f;
        f.user_id = int_or_zero(value[SA_USER_ID]);
        f.ms = int64_or_zero(value[SA_CONTEST_TIME]);
        f.lang = value[SA_LANGUAGE_ID];
        f.title = value[SA_PROBLEM_TITLE];
        f.test = int_or_zero(value[SA_TEST_NUMBER]);
        f.score = found & 1u << SA_SCORE ? score_or_zero(value[SA_SCORE]) : 0.0;
        f.verdict = value[SA_VERDICT];
        f.tc_type = value[SA_TC_TYPE];
        f.tc_accepted = value[SA_TC_ACCEPTED];
        return f;
    }
};

// Takes the submission f.
int keep_submit(const submit_fields &f)
{
    int tc_mark = 0;
    if (is_tcm && same_ignoring_case(f.tc_type, "tc"))
        tc_mark = same_ignoring_case(f.tc_accepted, "true") ? 1 : -1;

    // The contestant's entry is asked for first and read last: the contestants of
    // successive submissions are scattered over the table, and the other values
    // are looked up while it comes from memory. Nothing is reported before the
    // entry has been read, so the messages keep their order.
    const int user_id = f.user_id;
    if (is_small_log_id(user_id))
        __builtin_prefetch(&by_small_log_id[user_id]);
    const long long ms = f.ms;
    // -1 until the log has been read: a language declared after this submission
    // must not take it over (see read_contest_log()).
    const int lang = find_language(f.lang);
    const char *const title = f.title;
    const int problem = problems_by_title.find(title, problem_title);
    user_state *const found_user = find_user(user_id);
    if (!found_user) {
        std::fprintf(stderr, "Bad log: No user with id %d found.\n", user_id);
        return 1;
    }

    user_state &us = *found_user;
    if (us.participation() != PART_ORDINARY || ms > contest_length || ms <= 0 || tc_mark == -1)
        return 0;

    if (problem < 0) {
        std::fprintf(stderr, "Bad  problem %s found.\n", title);
        return 1;
    }
    if (n_submits >= SUBMITS_CAP) {
        std::fprintf(stderr, "Bad log: table base is full (%d kept submissions).\n", SUBMITS_CAP);
        return 1;
    }

    submit_rec &s = base[n_submits];
    us.keep();
    s.user = us.number;
    // A time beyond the int range can only come from a duration of more than
    // 68 years; it is clamped rather than wrapped.
    s.time = static_cast<int>(std::min<long long>(ms / 1000, INT32_MAX));
    s.msec = static_cast<int>(ms % 1000);
    s.tc_mark = tc_mark;
    s.score = f.score;
    s.problem = problems[problem].id - 1;
    s.test = f.test;
    const char *const verdict = f.verdict;
    if (std::strcmp(verdict, "OK") != 0 && tc_mark == 1 && s.test <= 4)
        s.test = 5;
    copy_field(s.status, std::strcmp(verdict, "RE") == 0 ? "RT" : verdict);
    s.lang = lang;
    ++n_submits;
    return 0;
}

int take_submit()
{
    return keep_submit(submit_attrs().fields());
}

// The submit attribute that the name text[0, n) is, or -1.
int submit_attr_n(const char *text, size_t n)
{
    static const struct {
        const char *name;
        size_t len;
    } names[N_SUBMIT_ATTRS] = {
        {"tcmSubmissionType", 17},
        {"tcmAccepted", 11},
        {"userId", 6},
        {"contestTime", 11},
        {"languageId", 10},
        {"problemTitle", 12},
        {"score", 5},
        {"testNumber", 10},
        {"verdict", 7},
    };
    for (int k = 0; k < N_SUBMIT_ATTRS; ++k) {
        if (names[k].len == n && std::memcmp(names[k].name, text, n) == 0)
            return k;
    }
    return -1;
}

// Whether text begins with lit, compared as one block: text is a line of the log
// or lies inside one, so the block stays within the line and the bytes it has to
// spare, and the line's terminator differs from every byte of lit.
template <size_t N> bool begins_with(const char *text, const char (&lit)[N])
{
    static_assert(N - 1 <= xml_lines::line_source::line_pad, "within the bytes after a line");
    return std::memcmp(text, lit, N - 1) == 0;
}

// Names of the attributes a judge writes on every submit line, each with the '="'
// that follows it, found without looking at the name byte by byte. Any other name
// is measured.
size_t known_name_len(const char *p, int *attr)
{
    switch (p[0]) {
    case 'c':
        *attr = SA_CONTEST_TIME;
        return begins_with(p, "contestTime=\"") ? 11 : 0;
    case 'l':
        *attr = SA_LANGUAGE_ID;
        return begins_with(p, "languageId=\"") ? 10 : 0;
    case 'p':
        *attr = SA_PROBLEM_TITLE;
        return begins_with(p, "problemTitle=\"") ? 12 : 0;
    case 's':
        *attr = SA_SCORE;
        return begins_with(p, "score=\"") ? 5 : 0;
    case 't':
        *attr = SA_TEST_NUMBER;
        return begins_with(p, "testNumber=\"") ? 10 : 0;
    case 'u':
        *attr = SA_USER_ID;
        return begins_with(p, "userId=\"") ? 6 : 0;
    case 'v':
        *attr = SA_VERDICT;
        return begins_with(p, "verdict=\"") ? 7 : 0;
    default:
        return 0;
    }
}

// int_or_zero() of the attribute value text, n bytes long.
int plain_int(const char *text, size_t n)
{
    long long v;
    return plain_digits(text, n, 9, &v) ? static_cast<int>(v) : int_or_zero(text);
}

// What read_in_place() gives of a submit line: the first value of each submit
// attribute, each of at most 99 bytes, as get_attr_value(name, buf, 100) would
// fetch it uncut; a longer value of any attribute refuses the line.
struct plain_submit {
    const char *at[N_SUBMIT_ATTRS];
    size_t len[N_SUBMIT_ATTRS];
    unsigned found = 0;

    size_t known_name(const char *p, int, int *slot) const
    {
        return known_name_len(p, slot);
    }
    int measured_name(const char *name, size_t n, int) const
    {
        return submit_attr_n(name, n);
    }
    bool value(int slot, const char *text, size_t n)
    {
        if (n > 99)
            return false;
        if (slot >= 0 && !(found & 1u << slot)) {
            found |= 1u << slot;
            at[slot] = text;
            len[slot] = n;
        }
        return true;
    }
};

// Takes the line of lines, line, without the scanner when it is a submit line in
// the plain shape a judge writes it (see line_source::read_in_place()): the
// submission is then the one take_submit() would take. Its values are ended in
// place by a zero byte over their closing quotes while the submission is taken,
// and the quotes are put back after it.
// Returns -1 when the line has another shape (nothing done), else what
// take_submit() returns.
int take_plain_submit(xml_lines::line_source &lines, char *line)
{
    plain_submit plain;
    if (!lines.read_in_place("<submit", plain))
        return -1;
    const char *value[N_SUBMIT_ATTRS];
    size_t len[N_SUBMIT_ATTRS];
    for (int k = 0; k < N_SUBMIT_ATTRS; ++k) {
        if (plain.found & 1u << k) {
            line[plain.at[k] - line + static_cast<long>(plain.len[k])] = '\0';
            value[k] = plain.at[k];
            len[k] = plain.len[k];
        } else {
            value[k] = "";
            len[k] = 0;
        }
    }
    submit_fields f;
    f.user_id = plain_int(value[SA_USER_ID], len[SA_USER_ID]);
    if (!plain_digits(value[SA_CONTEST_TIME], len[SA_CONTEST_TIME], 18, &f.ms))
        f.ms = int64_or_zero(value[SA_CONTEST_TIME]);
    f.lang = value[SA_LANGUAGE_ID];
    f.title = value[SA_PROBLEM_TITLE];
    f.test = plain_int(value[SA_TEST_NUMBER], len[SA_TEST_NUMBER]);
    long long whole;
    if (!(plain.found & 1u << SA_SCORE))
        f.score = 0.0;
    else if (plain_digits(value[SA_SCORE], len[SA_SCORE], 15, &whole))
        f.score = static_cast<double>(whole);
    else
        f.score = score_or_zero(value[SA_SCORE]);
    f.verdict = value[SA_VERDICT];
    f.tc_type = value[SA_TC_TYPE];
    f.tc_accepted = value[SA_TC_ACCEPTED];
    const int taken = keep_submit(f);
    for (unsigned rest = plain.found; rest != 0; rest &= rest - 1) {
        const int k = __builtin_ctz(rest);
        line[plain.at[k] - line + static_cast<long>(plain.len[k])] = '"';
    }
    return taken;
}

// check_xml_tag(name) for a name given as a literal, compared with its terminator
// in one block: the element name is a field of 256 bytes.
template <size_t N> int kind_if(const char (&name)[N])
{
    static_assert(N <= sizeof cur_xml_line.name, "within the element name field");
    return std::memcmp(cur_xml_line.name, name, N) == 0 ? cur_xml_line.kind : 0;
}

// Offers the current line to the handlers in their fixed order. A line carries
// one element name, so only the handlers whose name begins with the same letter
// can take it; the others are not asked.
// Returns 0, or 1 when the line makes the log bad.
int take_line(const char *login_pattern)
{
    switch (cur_xml_line.name[0]) {
    case 'd':
        if (kind_if("duration") == XML_OPEN_TEXT)
            take_duration();
        return 0;
    case 'c':
        if (kind_if("contestType") == XML_OPEN_TEXT)
            take_contest_type();
        if (kind_if("contestName") == XML_OPEN_TEXT)
            take_contest_name();
        return 0;
    case 'l':
        if (kind_if("language") == XML_SELF_CLOSE)
            return take_language();
        return 0;
    case 'u': {
        const int kind = kind_if("user");
        if (kind == XML_OPEN || kind == XML_SELF_CLOSE)
            return take_user(login_pattern);
        return 0;
    }
    case 'p':
        if (kind_if("problem") == XML_SELF_CLOSE)
            return take_problem();
        return 0;
    case 's': {
        const int kind = kind_if("submit");
        if (kind == XML_OPEN || kind == XML_SELF_CLOSE)
            return take_submit();
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace

int add_name_entry(int number, const char *login)
{
    if (n_loaded_users >= NAMES_CAP)
        return -1;
    const char *const kept = name_texts.keep(login, std::strlen(login));
    if (!kept)
        return -2;
    name_entry &e = loaded[n_loaded_users];
    e.number = number;
    e.login = kept;
    e.kept_line = nullptr;
    names_by_login.add(n_loaded_users, name_login);
    names_by_number.add(n_loaded_users, name_number);
    ++n_loaded_users;
    return 0;
}

int add_kept_line(const char *line, size_t len)
{
    if (n_loaded_users >= NAMES_CAP)
        return -1;
    const char *const kept = name_texts.keep(line, len);
    if (!kept)
        return -2;
    // Not in the login index: a kept line is no one's entry.
    name_entry &e = loaded[n_loaded_users];
    e.number = 0;
    e.login = nullptr;
    e.kept_line = kept;
    ++n_loaded_users;
    return 0;
}

int find_language(const char *short_name)
{
    return langs_by_short_name.find(short_name, lang_short_name);
}

int read_contest_log(FILE *in, const char *login_pattern)
{
    // The log's lines as fgets() into a buffer of 10000 bytes gives them: up to and
    // including a line feed, a longer line in pieces of 9999 bytes.
    xml_lines::line_source lines(in, 10000, xml_lines::line_source::in_pieces,
                                 xml_lines::line_source::as_given, 1 << 17);
    int result = 0;
    while (char *const line = lines.next()) {
        int taken = take_plain_submit(lines, line);
        if (taken < 0) {
            lines.scan();
            taken = take_line(login_pattern);
        }
        if (taken != 0) {
            result = 1;
            break;
        }
    }
    lines.finish();
    if (result == 0 && lines.failed())
        result = -1;
    // The first contestant declared with a small log id took the submissions made
    // under it; its entry is cleared once read, so later ones keep their 0.
    for (int i = 0; i < n_users; ++i) {
        const int id = users[i].log_id;
        if (is_small_log_id(id) && by_small_log_id[id].present()) {
            users[i].n_kept = by_small_log_id[id].n_kept();
            by_small_log_id[id].word = 0;
        } else {
            users[i].n_kept = user_states[i].n_kept();
        }
    }
    // A submission whose language the log had not declared when it came goes to
    // the extra language, whose index is the final language count.
    for (int i = 0; i < n_submits; ++i) {
        if (base[i].lang < 0)
            base[i].lang = n_langs;
    }
    return result;
}

// The submissions are put in order of time, equal times in log order. A judge
// writes them nearly in that order, each at most a few places from where it
// belongs, so they are first moved into place one by one, each past the later
// times before it; that stops when it has moved more submissions than a nearly
// ordered log needs, and the order it has reached, in which equal times still
// stand in log order, is then sorted in one of two ways. When every time is below
// counting_limit seconds (some 12 days; a five-hour contest ends at 18000) they
// are counted into place: one pass counts the submissions of each second, and a
// second pass gives each its position. Otherwise the sort key of a submission is
// its time in the high half and its position in the low half, and sorting the
// keys gives the same order. The table is then permuted in place along the
// cycles of the order, which needs no second copy of the table.
constexpr int counting_limit = 1 << 20;

// Moves each submission past the later times before it while the moves stay
// within 4 for each submission. Returns whether the table is in order.
bool insert_nearly_ordered()
{
    const int n = n_submits;
    long long budget = 4LL * n;
    for (int i = 1; i < n; ++i) {
        if (base[i - 1].time <= base[i].time)
            continue;
        const submit_rec held = base[i];
        int at = i;
        while (at > 0 && base[at - 1].time > held.time) {
            base[at] = base[at - 1];
            --at;
        }
        base[at] = held;
        budget -= i - at;
        if (budget < 0)
            return false;
    }
    return true;
}

void sort_kept_submissions()
{
    const int n = n_submits;
    if (insert_nearly_ordered())
        return;

    static uint64_t order[SUBMITS_CAP];
    // Kept times are 0 or more. The first pass counts the submissions of each
    // second into before[t + 1]; the running sums then make before[t] the number
    // of submissions earlier than second t, which is where the first of second t
    // goes, and the last pass moves it on as it places them. before[] is zero
    // again when the sort ends.
    static int before[counting_limit + 1];
    int max_time = 0;
    bool counted = true;
    for (int i = 0; i < n && counted; ++i) {
        const int t = base[i].time;
        counted = t < counting_limit;
        if (counted) {
            ++before[t + 1];
            max_time = std::max(max_time, t);
        }
    }
    if (counted) {
        for (int t = 1; t <= max_time + 1; ++t)
            before[t] += before[t - 1];
        for (int i = 0; i < n; ++i)
            order[before[base[i].time]++] = static_cast<uint64_t>(i);
    }
    std::fill(before, before + max_time + 2, 0);
    if (!counted) {
        for (int i = 0; i < n; ++i) {
            // The key orders as the time does.
            order[i] = static_cast<uint64_t>(static_cast<uint32_t>(base[i].time)) << 32 |
                       static_cast<uint32_t>(i);
        }
        std::sort(order, order + n);
    }
    // order[i] now names, in its low half, the row that belongs at position i;
    // a finished position is marked by naming itself.
    for (int i = 0; i < n; ++i) {
        int from = static_cast<int>(order[i] & 0xffffffffu);
        if (from == i)
            continue;
        const submit_rec held = base[i];
        int at = i;
        while (from != i) {
            base[at] = base[from];
            order[at] = static_cast<uint64_t>(at);
            at = from;
            from = static_cast<int>(order[at] & 0xffffffffu);
        }
        base[at] = held;
        order[at] = static_cast<uint64_t>(at);
    }
}

void order_by_milliseconds()
{
    for (int from = 0; from < n_submits;) {
        int to = from + 1;
        while (to < n_submits && base[to].time == base[from].time)
            ++to;
        if (to - from > 1)
            std::stable_sort(base + from, base + to, [](const submit_rec &a, const submit_rec &b) {
                return a.msec < b.msec;
            });
        from = to;
    }
}

} // namespace bridge
