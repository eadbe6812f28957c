// user_registry.cpp - reading ejudge's user registry.
//
// Both readers walk the registry line by line and keep two pieces of state: the
// user block they are in (if it is one they look for) and a contest scope: -1 in
// the user's block outside any cntsinfo, 1 inside the cntsinfo of the requested
// contest, 0 inside or after the cntsinfo of another contest, or after the
// requested one closed. A team password counts only while the scope is not 0, so
// a password given for another contest is never handed out.
//
// Ids are compared as whole numbers: an id attribute that is not exactly a
// decimal number names nobody.
#include "site/user_registry.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/internal/field_copy.h"
#include "core/internal/file_ptr.h"
#include "core/internal/number_scan.h"
#include "core/tracked_mem.h"
#include "site/site_config.h"
#include "xml/xml_scan.h"

namespace
{

enum { scope_user = -1, scope_other = 0, scope_contest = 1 };

FILE *open_registry()
{
    return std::fopen((std::string(ejudge_data) + "/db/userlist.xml").c_str(), "r");
}

enum { attr_absent = 0, attr_number = 1, attr_other = 2 };

// Reads attribute `name` of the current line as a whole decimal number.
// Returns attr_absent when the line does not carry it, attr_number with *value when
// it is exactly a number of the int range, attr_other for any other text.
int attr_int(const char *name, int *value)
{
    char buf[1000];
    if (!get_attr_value(name, buf, sizeof buf))
        return attr_absent;
    // The whole value is the number: no white space before it, nothing after it.
    const char *p = buf;
    int v = 0;
    if (std::isspace(static_cast<unsigned char>(*p)) || !scan_int_in_range(&p, &v) || *p != '\0')
        return attr_other;
    *value = v;
    return attr_number;
}

// Whether the current line carries attribute `name` with exactly this number.
bool attr_is(const char *name, int expected)
{
    int v = 0;
    return attr_int(name, &v) == attr_number && v == expected;
}

bool attr_equals(const char *name, const char *text)
{
    char buf[1000];
    return get_attr_value(name, buf, sizeof buf) && std::strcmp(buf, text) == 0;
}

char *copy_text(const char *text)
{
    if (!text)
        text = "";
    const size_t n = std::strlen(text) + 1;
    if (n > INT32_MAX)
        return nullptr;
    char *const block = static_cast<char *>(qor_alloc(static_cast<int32_t>(n)));
    if (block)
        std::memcpy(block, text, n);
    return block;
}

// Stores a new tracked copy of text in *field, after releasing the text *field held
// when release_old is set. Returns 1, or 0 when memory runs out (*field is then null).
int store_copy(char **field, const char *text, bool release_old)
{
    if (release_old)
        qor_free(*field);
    *field = copy_text(text);
    return *field != nullptr;
}

// The cntsinfo rules shared by both readers. Returns true when the line was one.
bool cntsinfo_line(int contest_id, int *scope)
{
    const int kind = check_xml_tag("cntsinfo");
    if (kind == XML_OPEN) {
        int id = 0;
        const int found = attr_int("contest_id", &id);
        if (found != attr_absent)
            *scope = found == attr_number && id == contest_id ? scope_contest : scope_other;
        return true;
    }
    if (kind == XML_CLOSE) {
        if (*scope != scope_other)
            *scope = scope_other;
        return true;
    }
    return false;
}

enum { password_other = -1, password_none = 0, password_plain = 1 };

// Reads the team password on the current line, when the line is one that counts
// in this scope. Both readers take passwords only through here.
// Returns password_plain with the password in dst (at most size - 1 characters and
// a terminator; "" for an empty one), password_other with dst set to "" when it is
// stored in another form, password_none (dst untouched) when the line is no team
// password, has no method or belongs to another contest.
int team_password(int scope, char *dst, int size)
{
    if (scope == scope_other || check_xml_tag("team_password") != XML_OPEN_TEXT)
        return password_none;
    char method[100];
    if (!get_attr_value("method", method, sizeof method))
        return password_none;
    // An empty password is the password found: it must not leave one taken
    // earlier (or whatever dst held) in place.
    dst[0] = '\0';
    if (std::strcmp(method, "plain") != 0)
        return password_other;
    get_tag_value(dst, size);
    return password_plain;
}

} // namespace

int qor_get_team_password(int user_id, int contest_id, char *dst, int size)
{
    if (!dst || size <= 0)
        return 0;
    file_ptr in(open_registry());
    if (!in)
        return 0;
    bool in_user = false;
    int scope = scope_user;
    int result = 0;
    char line[1000];
    while (std::fgets(line, sizeof line, in.get())) {
        parse_xml_tag(line);
        const int user_kind = check_xml_tag("user");
        if (user_kind == XML_OPEN) {
            if (attr_is("id", user_id))
                in_user = true;
            continue;
        }
        if (user_kind == XML_CLOSE) {
            in_user = false;
            continue;
        }
        if (!in_user || cntsinfo_line(contest_id, &scope))
            continue;
        const int found = team_password(scope, dst, size);
        if (found == password_none)
            continue;
        result = found;
        if (scope == scope_contest)
            break;
    }
    return result;
}

userlist_entry *qor_read_userlist_data(const int *ids, int count, int contest_id)
{
    userlist_entry *const list = create_userlist_entries(count, ids);
    if (!list)
        return nullptr;
    file_ptr in(open_registry());
    if (!in) {
        qor_free(list);
        return nullptr;
    }
    userlist_entry *cur = nullptr;
    int scope = scope_user;
    char line[1000];
    while (std::fgets(line, sizeof line, in.get())) {
        parse_xml_tag(line);
        const int user_kind = check_xml_tag("user");
        if (user_kind == XML_OPEN) {
            int id = 0;
            const int found = attr_int("id", &id);
            if (found == attr_absent)
                continue;
            cur = nullptr;
            for (int i = 0; i < count && !cur && found == attr_number; i++)
                if (list[i].id == id)
                    cur = &list[i];
            scope = scope_user;
            continue;
        }
        if (user_kind == XML_CLOSE) {
            cur = nullptr;
            continue;
        }
        if (!cur)
            continue;
        if (check_xml_tag("login") == XML_OPEN_TEXT) {
            qor_free(cur->login);
            cur->login = load_tag_value();
            continue;
        }
        if (check_xml_tag("contest") == XML_SELF_CLOSE) {
            if (attr_is("id", contest_id)) {
                if (attr_equals("status", "ok"))
                    cur->flags |= ul_registered;
                if (attr_equals("invisible", "yes"))
                    cur->flags |= ul_invisible;
            }
            continue;
        }
        if (cntsinfo_line(contest_id, &scope))
            continue;
        char password[sizeof cur_xml_line.value];
        if (team_password(scope, password, sizeof password) != password_none)
            qor_ul_addpassword(cur, password);
    }
    return list;
}

userlist_entry *create_userlist_entries(int count, const int *ids)
{
    if (count < 0)
        return nullptr;
    // an empty list is still a block of its own
    const size_t n = count == 0 ? 1 : static_cast<size_t>(count);
    if (n > INT32_MAX / sizeof(userlist_entry))
        return nullptr;
    auto *const list =
        static_cast<userlist_entry *>(qor_alloc(static_cast<int32_t>(n * sizeof(userlist_entry))));
    if (!list)
        return nullptr;
    for (size_t i = 0; i < n; i++)
        list[i] = userlist_entry{ids && i < static_cast<size_t>(count) ? ids[i] : 0,
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
    return list;
}

int qor_ul_addname(userlist_entry *e, const char *text)
{
    return e ? store_copy(&e->name, text, false) : 0;
}

int qor_ul_addlogin(userlist_entry *e, const char *text)
{
    return e ? store_copy(&e->login, text, false) : 0;
}

int qor_ul_addpassword(userlist_entry *e, const char *text)
{
    return e ? store_copy(&e->password, text, true) : 0;
}

int qor_ul_addscreenname(userlist_entry *e, const char *text)
{
    return e ? store_copy(&e->screenname, text, true) : 0;
}

int no_hack_path(const char *path)
{
    if (!path || path[0] == '/')
        return -1;
    for (const char *p = path; *p; p++)
        if (p[0] == '.' && p[1] == '.')
            return -1;
    return 0;
}

char *load_tag_value()
{
    if (cur_xml_line.value[0] == '\0')
        return nullptr;
    return copy_text(cur_xml_line.value);
}
