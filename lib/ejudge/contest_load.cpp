// contest_load.cpp - a contest loaded from its description, serve.cfg and runlog.
//
// The description is read with the line scanner: only elements whose start tag,
// text and end tag stand on one line are taken, which is how ejudge writes the few
// values needed here. The runlog comes last, so that it finds the problems of the
// configuration and attaches its own to them by long name.
#include "ejudge/contest_load.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "contest/contest.h"
#include "core/internal/field_copy.h"
#include "core/internal/file_ptr.h"
#include "core/internal/number_scan.h"
#include "ejudge/ej_runlog.h"
#include "ejudge/serve_cfg.h"
#include "site/site_config.h"
#include "xml/xml_scan.h"

namespace
{

// The decimal number at the start of text (blanks and a sign allowed), clamped to
// the int range. Returns false when text does not begin with one.
bool read_int(const char *text, int *value)
{
    return scan_int_clamped(&text, value) == 1;
}

std::string six_digits(int number)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", number);
    return buf;
}

bool all_digits(const char *text)
{
    if (*text == '\0')
        return false;
    for (; *text; text++)
        if (!std::isdigit(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

// The runlog of a contest directory: "<contests root>/<dir>/var/status/dir/external.xml",
// or under an absolute dir as it stands.
std::string runlog_path(const char *dir)
{
    const std::string base =
        dir[0] == '/' ? std::string(dir) : std::string(ejudge_contests_path) + "/" + dir;
    return base + "/var/status/dir/external.xml";
}

} // namespace

int read_contest_state(contest *c, int number)
{
    if (!c)
        return -1;
    const std::string path = std::string(ejudge_data) + "/contests/" + six_digits(number) + ".xml";
    file_ptr in(std::fopen(path.c_str(), "r"));
    if (!in) {
        std::fprintf(stderr, "Cannot open %s\n", path.c_str());
        return -1;
    }
    char line[10000];
    char value[sizeof c->name];
    while (std::fgets(line, sizeof line, in.get())) {
        parse_xml_tag(line);
        if (check_xml_tag("root_dir") == XML_OPEN_TEXT && get_tag_value(value, sizeof value))
            copy_field(c->root_dir, value);
        if (check_xml_tag("user_contest") == XML_OPEN_TEXT && get_tag_value(value, 100)) {
            int user_contest = 0;
            if (read_int(value, &user_contest))
                c->user_contest = user_contest;
        }
        c->contest_id = number;
        if (check_xml_tag("problems_url") == XML_OPEN_TEXT && get_tag_value(value, sizeof value))
            copy_field(c->problems_url, value);
        if (check_xml_tag("name") == XML_OPEN_TEXT && get_tag_value(value, sizeof value))
            copy_field(c->name, value);
    }
    // ejudge's own default directory of a contest
    if (c->root_dir[0] == '\0')
        copy_field(c->root_dir, six_digits(number).c_str());
    return 0;
}

int ej_fill_configs(int number, contest *c)
{
    if (read_contest_state(c, number) < 0)
        return -1;
    if (read_ejudge_conf(c) < 0)
        return -2;
    return 1;
}

int ej_read_problemset(const char *text, contest *c)
{
    if (!c)
        return EJ_RUNLOG_UNREADABLE;
    if (!text)
        text = "";
    int number = 0;
    read_int(text, &number);
    ej_too_large = {nullptr, 0, 0};
    const bool loaded = read_contest_state(c, number) >= 0 && read_ejudge_conf(c) >= 0;
    const ej_overflow config_overflow = ej_too_large;
    // The fallback directory is the contest number as given, but never anything
    // that could lead the path out of the contests root.
    const std::string dir = loaded             ? std::string(c->root_dir)
                            : all_digits(text) ? std::string(text)
                                               : std::to_string(number);
    const std::string path = runlog_path(dir.c_str());
    const int result = qor_read_ej_ext(c, path.c_str());
    static_assert(sizeof ejudge_contests_path + sizeof c->root_dir + 30 <= sizeof c->runlog_path,
                  "every runlog path fits runlog_path");
    if (result == EJ_RUNLOG_READ)
        copy_field(c->runlog_path, path.c_str());
    if (result == EJ_RUNLOG_READ && config_overflow.what && loaded) {
        ej_too_large = config_overflow;
        return EJ_RUNLOG_TOO_LARGE;
    }
    return result;
}
