// coach_list.cpp - the cap logins of a contest description.
//
// ejudge writes each capability holder as a cap start tag whose content (the
// capability set) follows on later lines, so only an open cap tag counts.
#include "site/coach_list.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/internal/field_copy.h"
#include "core/internal/file_ptr.h"
#include "site/site_config.h"
#include "xml/xml_scan.h"

coach_entry coach_list[MAX_COACHES];

namespace
{

FILE *open_description(int contest_id)
{
    char number[16];
    std::snprintf(number, sizeof number, "%06d", contest_id);
    return std::fopen((std::string(ejudge_data) + "/contests/" + number + ".xml").c_str(), "r");
}

// The login of the current line when it is an open cap tag that carries one.
bool cap_login(char *login, int size)
{
    return check_xml_tag("cap") == XML_OPEN && get_attr_value("login", login, size);
}

} // namespace

int is_coach(int contest_id, const char *login)
{
    file_ptr in(open_description(contest_id));
    if (!in)
        return -1;
    if (!login)
        return 0;
    char line[1000];
    char found[1000];
    while (std::fgets(line, sizeof line, in.get())) {
        parse_xml_tag(line);
        if (cap_login(found, sizeof found) && std::strcmp(found, login) == 0)
            return 1;
    }
    return 0;
}

int get_coach_list(int contest_id, coach_entry *list, int capacity)
{
    file_ptr in(open_description(contest_id));
    if (!in)
        return -1;
    if (!list || capacity <= 0)
        return 0;
    int n = 0;
    char line[1000];
    char login[1000];
    while (n < capacity && std::fgets(line, sizeof line, in.get())) {
        parse_xml_tag(line);
        if (!cap_login(login, sizeof login))
            continue;
        coach_entry &e = list[n++];
        e.id = 0;
        copy_field(e.login, login);
        e.state = 0;
    }
    return n;
}
