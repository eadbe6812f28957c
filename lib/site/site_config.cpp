// site_config.cpp - reading the site configuration file.
//
// The file is read line by line with a 1000-byte buffer (a longer line is taken
// in pieces, each scanned as a line of its own), each line trimmed with norm()
// and scanned with parse_xml_tag(); only self-closing elements count. Numbers
// are read as "%d" reads them; a value that is not a number, or one outside the
// int range, leaves its variable unchanged.
#include "site/site_config.h"

#include "contest/contest.h"
#include "contest/scoring_system.h"
#include "contest/tsc_rules.h"
#include "core/http_out.h"
#include "core/internal/field_copy.h"
#include "core/internal/file_ptr.h"
#include "core/internal/number_scan.h"
#include "core/tracked_mem.h"
#include "xml/text_norm.h"
#include "xml/xml_scan.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The settings each reading of the file starts from, as a program starts with them.
constexpr int default_cache_max_age = 10;
constexpr int default_cache_stale = 30;
constexpr int default_cache_clock = 60;
constexpr int default_cache_refresh = 30;

} // namespace

char qor_config_path[1000] = "";

char ejudge_path[1000] = "";
char ejudge_contests_path[1000] = "";
char ejudge_data[1000] = "";
int qor_timeshift = 0;
int default_contest_id = 0;
char css_path[1000] = "";
int cache_max_age = default_cache_max_age;
int cache_stale = default_cache_stale;
int cache_clock = default_cache_clock;
int cache_refresh = default_cache_refresh;
char cache_dir[1000] = "";

cnf_contest cnf_contests[MAX_CNF_CONTESTS];
int n_contests = 0;

int cont_tsc_waiting_time = 0;
int cont_tsc_percentage = 0;
int cont_max_submits = 0;

namespace
{

// The merge attribute of each cnf_contests entry read so far, as written; "" when
// absent. has_merge tells an empty attribute from an absent one. Grown with the
// entries, so a program that never reads the file builds no strings.
std::vector<std::string> cnf_merge;
bool cnf_has_merge[MAX_CNF_CONTESTS];
// The registration attribute of each entry read so far; "" when absent or empty.
std::vector<std::string> cnf_registration;

enum { ATTR_SIZE = 1000 };

// Reads attribute `name` of the current line as "%d" would. Returns 1 with *value
// set, or 0 (absent, not a number, out of range) with *value untouched.
int attr_int(const char *name, int *value)
{
    char text[ATTR_SIZE];
    if (!get_attr_value(name, text, sizeof text))
        return 0;
    const char *s = text;
    return scan_int_in_range(&s, value);
}

// Reads attribute `name` as a number into *value, or sets *value to 0 when absent.
void attr_int_or_zero(const char *name, int *value)
{
    char text[ATTR_SIZE];
    if (!get_attr_value(name, text, sizeof text)) {
        *value = 0;
        return;
    }
    attr_int(name, value);
}

int scoring_type(const char *text)
{
    const scoring_system *const system = scoring_system_named(text);
    return system ? system->type : SCORING_UNKNOWN;
}

void read_contest()
{
    if (n_contests >= MAX_CNF_CONTESTS)
        return;
    cnf_contest &e = cnf_contests[n_contests];
    attr_int("id", &e.id);
    char text[ATTR_SIZE];
    if (get_attr_value("scoring", text, sizeof text))
        e.scoring = scoring_type(text);
    else
        e.scoring = CONTEST_ACM;
    cnf_has_merge[n_contests] = get_attr_value("merge", text, sizeof text) != 0;
    if (cnf_merge.size() <= static_cast<size_t>(n_contests))
        cnf_merge.resize(static_cast<size_t>(n_contests) + 1);
    cnf_merge[n_contests] = cnf_has_merge[n_contests] ? text : "";
    if (cnf_registration.size() <= static_cast<size_t>(n_contests))
        cnf_registration.resize(static_cast<size_t>(n_contests) + 1);
    cnf_registration[n_contests] = get_attr_value("registration", text, sizeof text) ? text : "";
    e.medals = medal_counts{};
    attr_int("gold", &e.medals.gold);
    attr_int("silver", &e.medals.silver);
    attr_int("bronze", &e.medals.bronze);
    attr_int_or_zero("tsc_waiting_time", &cont_tsc_waiting_time);
    attr_int_or_zero("tsc_percentage", &cont_tsc_percentage);
    attr_int_or_zero("tsc_max_submits", &cont_max_submits);
    ++n_contests;
}

void read_line()
{
    char text[ATTR_SIZE];
    if (check_xml_tag("ejudge") == XML_SELF_CLOSE) {
        get_attr_value("path", text, sizeof text);
        copy_field(ejudge_path, text);
        get_attr_value("contests", text, sizeof text);
        copy_field(ejudge_contests_path, text);
        get_attr_value("data", text, sizeof text);
        copy_field(ejudge_data, text);
    } else if (check_xml_tag("timezone") == XML_SELF_CLOSE) {
        attr_int("shift", &qor_timeshift);
    } else if (check_xml_tag("scoring") == XML_SELF_CLOSE) {
        get_attr_value("type", text, sizeof text);
        if (std::strcmp(text, "tsc") == 0) {
            attr_int("tsc_waiting_time", &tsc_waiting_time);
            attr_int("tsc_percentage", &tsc_percentage);
            attr_int("tsc_max_submits", &tsc_max_submits);
        }
    } else if (check_xml_tag("default") == XML_SELF_CLOSE) {
        attr_int("contest_id", &default_contest_id);
    } else if (check_xml_tag("css") == XML_SELF_CLOSE) {
        get_attr_value("path", text, sizeof text);
        copy_field(css_path, text);
    } else if (check_xml_tag("cache") == XML_SELF_CLOSE) {
        attr_int("max_age", &cache_max_age);
        attr_int("stale", &cache_stale);
        attr_int("clock", &cache_clock);
        attr_int("refresh", &cache_refresh);
        if (get_attr_value("dir", text, sizeof text))
            copy_field(cache_dir, text);
    } else if (check_xml_tag("contest") == XML_SELF_CLOSE) {
        read_contest();
    }
}

// The index of the first entry of cnf_contests with this id; -1 when no entry has it.
int first_entry(const int contest_id)
{
    const int n = n_contests < MAX_CNF_CONTESTS ? n_contests : MAX_CNF_CONTESTS;
    for (int i = 0; i < n; ++i)
        if (cnf_contests[i].id == contest_id)
            return i;
    return -1;
}

// Puts the settings a configuration may drop back to their defaults, so that a reading
// does not keep what an earlier one set: the stylesheet and the cache element.
void reset_settings()
{
    css_path[0] = '\0';
    cache_max_age = default_cache_max_age;
    cache_stale = default_cache_stale;
    cache_clock = default_cache_clock;
    cache_refresh = default_cache_refresh;
    cache_dir[0] = '\0';
}

} // namespace

const char *qor_config_file()
{
    if (qor_config_path[0])
        return qor_config_path;
    const char *const env = std::getenv(QOR_CONFIG_ENV);
    if (env && *env)
        return env;
    return QOR_DEFAULT_CONFIG;
}

int parse_xml_config()
{
    n_contests = 0;
    reset_settings();
    file_ptr in(std::fopen(qor_config_file(), "r"));
    if (!in) {
        html_out_error("Cannot find config!");
        qor_exit(1);
    }
    char line[1000];
    while (std::fgets(line, sizeof line, in.get())) {
        norm(line);
        parse_xml_tag(line);
        read_line();
    }
    return 0;
}

int seek_contest_id(const int contest_id)
{
    const int entry = first_entry(contest_id);
    return entry < 0 ? -1 : cnf_contests[entry].scoring;
}

int seek_contest_medals(const int contest_id, medal_counts *m)
{
    if (!m)
        return -1;
    const int entry = first_entry(contest_id);
    if (entry < 0) {
        *m = medal_counts{};
        return -1;
    }
    *m = cnf_contests[entry].medals;
    return 0;
}

int seek_contest_merge(const int contest_id, int *ids, const int capacity)
{
    const int entry = first_entry(contest_id);
    if (entry < 0 || !cnf_has_merge[entry])
        return 0;
    const std::string &list = cnf_merge[entry];
    int count = 0;
    size_t pos = 0;
    for (;;) {
        while (pos < list.size() && list[pos] == ' ')
            ++pos;
        int value = 0;
        int digits = 0;
        while (pos < list.size() && list[pos] >= '0' && list[pos] <= '9' && digits < 7) {
            value = value * 10 + (list[pos++] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 6 || value == 0 || count >= capacity || !ids)
            return -1;
        for (int i = 0; i < count; ++i)
            if (ids[i] == value)
                return -1; // a contest merged twice would count its runs twice
        ids[count++] = value;
        while (pos < list.size() && list[pos] == ' ')
            ++pos;
        if (pos == list.size())
            return count;
        if (list[pos++] != ',')
            return -1;
    }
}

int seek_contest_registration(const int contest_id, char *path, const int size)
{
    if (!path || size < 1)
        return -1;
    path[0] = '\0';
    const int entry = first_entry(contest_id);
    if (entry < 0 || static_cast<size_t>(entry) >= cnf_registration.size())
        return 0; // an entry not read from a file has no attribute
    const std::string &folder = cnf_registration[entry];
    if (folder.size() >= static_cast<size_t>(size))
        return -1;
    copy_field(path, static_cast<size_t>(size), folder.c_str());
    return folder.empty() ? 0 : 1;
}
