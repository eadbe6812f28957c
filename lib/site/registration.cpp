// site/registration.cpp - reading a contest's registration folder, and the teams of a
// filtered board.
//
// Either form is read into a draft (std::string fields, vectors) that is checked whole:
// the lengths, ids, countries and references, the capacities. Only a draft that passed
// every check is copied into a new record, so a caller never holds half a registration.
//
// The JSON files are parsed with nlohmann's parser, which tells where the text stops
// being JSON but keeps no positions for the values it gives. The lines of the entries are
// therefore taken by a second, small walk over the text (known to be JSON by then): the
// line of each element of the top-level array and of each key of an element object, so a
// faulty property is reported on the line that holds it.
//
// The CSV reader follows what spreadsheets write: fields separated by commas, a field
// in double quotes may hold commas, line breaks and doubled quotes, lines end in LF or
// CRLF, a UTF-8 byte-order mark may open the file, and blank lines are passed over. A
// record is reported on the line it starts on.
#include "site/registration.h"

#include "contest/contest.h"
#include "core/internal/field_copy.h"
#include "core/internal/file_ptr.h"
#include "core/internal/number_scan.h"
#include "core/tracked_mem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

using json = nlohmann::json;

// A file larger than this is refused as too large rather than read.
constexpr long max_file_bytes = 16L * 1024 * 1024;

const char csv_header[] = "user_id,team_name,organization,organization_formal_name,country,groups";

// A failure: its result code and its message.
struct fault {
    int code;
    std::string message;
};

struct draft_organization {
    std::string id, name, formal_name, country;
};
struct draft_group {
    std::string id, name;
    bool hidden = false;
};
struct draft_team {
    int user_id = -1;
    std::string name;
    int organization = -1;
    std::string country;
    std::vector<int> groups;
    bool hidden = false;
};
struct draft {
    std::vector<draft_team> teams;
    std::vector<draft_organization> organizations;
    std::vector<draft_group> groups;
};

fault at_line(int code, const std::string &file, int line, const std::string &what)
{
    return fault{code, file + ":" + std::to_string(line) + ": " + what};
}

fault at_file(int code, const std::string &file, const std::string &what)
{
    return fault{code, file + ": " + what};
}

// A value of a file as a message shows it: in double quotes, each control byte made '?',
// and cut after at most 60 bytes at the start of a character ("..." then), so the message
// stays one short line.
std::string shown_value(const std::string &value)
{
    size_t end = value.size();
    if (end > 60) {
        end = 60;
        while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80)
            --end; // not inside a character
    }
    std::string shown = "\"";
    for (size_t k = 0; k < end; ++k) {
        const unsigned char ch = static_cast<unsigned char>(value[k]);
        shown += ch < 0x20 || ch == 0x7f ? '?' : value[k];
    }
    return shown + (end < value.size() ? "...\"" : "\"");
}

bool id_char(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '_' || ch == '.' || ch == '-';
}

bool usable_id(const std::string &id)
{
    if (id.empty() || id.size() > REG_ID_SIZE - 1 || id[0] == '-' || id[0] == '.' ||
        id.back() == '.')
        return false;
    return std::all_of(id.begin(), id.end(), id_char);
}

bool usable_country(const std::string &country)
{
    return country.size() == 3 && std::all_of(country.begin(), country.end(),
                                              [](char ch) { return ch >= 'A' && ch <= 'Z'; });
}

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF) without a zero byte.
bool usable_text(const std::string &text)
{
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned b = s[i];
        if (b == 0)
            return false;
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            if (b == 0xE0)
                low = 0xA0;
            if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            if (b == 0xF0)
                low = 0x90;
            if (b == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (i + static_cast<size_t>(extra) >= n)
            return false;
        if (s[i + 1] < low || s[i + 1] > high)
            return false;
        for (int k = 2; k <= extra; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// The user id an entry's id names: a decimal number of 0 .. INT_MAX; -1 for any other.
int user_id_of(const std::string &id)
{
    long long v = 0;
    if (!plain_digits(id.data(), id.size(), 10, &v) || v > INT_MAX)
        return -1;
    return static_cast<int>(v);
}

// Reads the whole file. Returns 1 when read, 0 when it does not exist, -1 when it exists
// and cannot be read, -2 when it is larger than max_file_bytes.
int read_whole(const std::string &path, std::string *text)
{
    file_ptr in(std::fopen(path.c_str(), "rb"));
    if (!in)
        return errno == ENOENT ? 0 : -1;
    text->clear();
    char block[65536];
    for (;;) {
        const size_t got = std::fread(block, 1, sizeof block, in.get());
        if (got > 0) {
            if (static_cast<long>(text->size() + got) > max_file_bytes)
                return -2;
            text->append(block, got);
        }
        if (got < sizeof block)
            return std::ferror(in.get()) ? -1 : 1;
    }
}

// ---- JSON ----

// Where the entries of a top-level array lie: the line of each element, and of each key
// of an element that is an object.
struct entry_lines {
    int line;
    std::map<std::string, int> keys;
};

// Walks text, which is JSON, and lists where its top-level array's elements lie.
std::vector<entry_lines> lines_of_entries(const std::string &text)
{
    std::vector<entry_lines> entries;
    int line = 1;
    int depth = 0;
    bool in_object = false; // the current element is an object
    bool expect_key = false;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const char ch = text[i];
        if (ch == '\n') {
            ++line;
            ++i;
        } else if (ch == '"') {
            const size_t start = i++;
            while (i < n && text[i] != '"')
                i += text[i] == '\\' ? 2 : 1;
            ++i;
            if (depth == 1) {
                entries.push_back({line, {}});
            } else if (depth == 2 && in_object && expect_key) {
                const std::string raw = text.substr(start, i - start);
                std::string key;
                if (raw.find('\\') == std::string::npos)
                    key = raw.substr(1, raw.size() - 2);
                else
                    key = json::parse(raw).get<std::string>();
                entries.back().keys.emplace(key, line);
                expect_key = false;
            }
        } else if (ch == '{' || ch == '[') {
            if (depth == 1) {
                entries.push_back({line, {}});
                in_object = ch == '{';
                expect_key = in_object;
            }
            ++depth;
            ++i;
        } else if (ch == '}' || ch == ']') {
            --depth;
            ++i;
        } else if (ch == ',') {
            if (depth == 2 && in_object)
                expect_key = true;
            ++i;
        } else if (depth == 1 && ch != ' ' && ch != '\t' && ch != '\r') {
            entries.push_back({line, {}}); // a number, true, false or null
            while (i < n && text[i] != ',' && text[i] != ']' && text[i] != ' ' && text[i] != '\n' &&
                   text[i] != '\t' && text[i] != '\r')
                ++i;
        } else {
            ++i;
        }
    }
    return entries;
}

int line_at_byte(const std::string &text, size_t byte)
{
    const size_t end = byte < text.size() ? byte : text.size();
    return 1 +
           static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(end), '\n'));
}

int first_line(const std::string &text)
{
    const size_t at = text.find_first_not_of(" \t\r\n");
    return line_at_byte(text, at == std::string::npos ? text.size() : at);
}

// One element of a JSON file being read: its object, its lines and its file, for the
// checks of its properties.
struct json_entry {
    const json &value;
    const entry_lines &lines;
    const std::string &file;

    int line_of(const char *key) const
    {
        const auto it = lines.keys.find(key);
        return it == lines.keys.end() ? lines.line : it->second;
    }
    fault bad(const char *key, const std::string &what) const
    {
        return at_line(REGISTRATION_MALFORMED, file, line_of(key), what);
    }
    // A property that may be absent or null.
    const json *optional(const char *key) const
    {
        const auto it = value.find(key);
        return it == value.end() || it->is_null() ? nullptr : &*it;
    }

    // Reads a text property into *out: absent or null gives "" (or a fault when
    // required); a text that is no string, is too long or is not UTF-8 gives a fault.
    bool text(const char *key, bool required, size_t size, std::string *out, fault *f) const
    {
        out->clear();
        const json *const v = optional(key);
        if (!v) {
            if (required) {
                *f = at_line(REGISTRATION_MALFORMED, file, lines.line,
                             std::string("no \"") + key + "\"");
                return false;
            }
            return true;
        }
        if (!v->is_string()) {
            *f = bad(key, std::string("\"") + key + "\" is not a string");
            return false;
        }
        *out = v->get<std::string>();
        if (out->size() > size - 1) {
            *f = bad(key, std::string("\"") + key + "\" is longer than " +
                              std::to_string(size - 1) + " bytes");
            return false;
        }
        if (!usable_text(*out)) {
            *f = bad(key, std::string("\"") + key + "\" holds a zero byte");
            return false;
        }
        return true;
    }
    bool id(const char *key, bool required, std::string *out, fault *f) const
    {
        if (!text(key, required, 1000, out, f))
            return false;
        if ((required || !out->empty()) && !usable_id(*out)) {
            *f = bad(key, std::string("\"") + key + "\" " + shown_value(*out) + " is not an id");
            return false;
        }
        return true;
    }
    bool flag(const char *key, bool *out, fault *f) const
    {
        const json *const v = optional(key);
        *out = false;
        if (!v)
            return true;
        if (!v->is_boolean()) {
            *f = bad(key, std::string("\"") + key + "\" is not true or false");
            return false;
        }
        *out = v->get<bool>();
        return true;
    }
};

// Parses one JSON file into its array of objects and the lines of its entries.
bool parse_array(const std::string &file, const std::string &text, json *doc,
                 std::vector<entry_lines> *lines, fault *f)
{
    try {
        *doc = json::parse(text);
    } catch (const json::parse_error &e) {
        *f = at_line(REGISTRATION_MALFORMED, file, line_at_byte(text, e.byte > 0 ? e.byte - 1 : 0),
                     "not valid JSON");
        return false;
    }
    if (!doc->is_array()) {
        *f = at_line(REGISTRATION_MALFORMED, file, first_line(text), "not an array of objects");
        return false;
    }
    *lines = lines_of_entries(text);
    if (lines->size() != doc->size()) { // cannot happen on JSON; keep the reader honest
        *f = at_file(REGISTRATION_MALFORMED, file, "not an array of objects");
        return false;
    }
    for (size_t k = 0; k < doc->size(); ++k) {
        if (!(*doc)[k].is_object()) {
            *f = at_line(REGISTRATION_MALFORMED, file, (*lines)[k].line,
                         "an entry that is not an object");
            return false;
        }
    }
    return true;
}

// Reads an optional file of the folder. Returns 1 when read, 0 when absent, -1 on a fault.
int read_optional(const std::string &path, std::string *text, fault *f)
{
    const int got = read_whole(path, text);
    if (got == -1)
        *f = at_file(REGISTRATION_UNREADABLE, path, "cannot be read");
    if (got == -2)
        *f = at_file(REGISTRATION_TOO_LARGE, path, "larger than 16 MiB");
    return got < 0 ? -1 : got;
}

// Gives each element of the JSON file path, whose text is text, to take(entry) in file
// order; take returns false, with *f set, to refuse the file. Returns false on the first
// refusal, or when the text is not an array of objects.
template <class Take>
bool read_json_entries(const std::string &path, const std::string &text, fault *f, Take take)
{
    json doc;
    std::vector<entry_lines> lines;
    if (!parse_array(path, text, &doc, &lines, f))
        return false;
    for (size_t k = 0; k < doc.size(); ++k)
        if (!take(json_entry{doc[k], lines[k], path}))
            return false;
    return true;
}

// The same for an optional file of the folder: an absent one holds no entries.
template <class Take> bool read_optional_json_entries(const std::string &path, fault *f, Take take)
{
    std::string text;
    const int got = read_optional(path, &text, f);
    if (got <= 0)
        return got == 0;
    return read_json_entries(path, text, f, take);
}

// Whether an entry's id is met for the first time (fresh: its insertion into the ids
// seen so far took place); else *f is "<what> <id> given twice" on the line of its id.
bool first_of_id(const json_entry &e, bool fresh, const char *what, const std::string &id, fault *f)
{
    if (!fresh)
        *f = e.bad("id", std::string(what) + " " + shown_value(id) + " given twice");
    return fresh;
}

bool read_json_organizations(const std::string &path, draft *d, std::map<std::string, int> *index,
                             fault *f)
{
    return read_optional_json_entries(path, f, [&](const json_entry &e) {
        draft_organization o;
        if (!e.id("id", true, &o.id, f) || !e.text("name", true, REG_NAME_SIZE, &o.name, f) ||
            !e.text("formal_name", false, REG_FORMAL_NAME_SIZE, &o.formal_name, f) ||
            !e.text("country", false, 1000, &o.country, f))
            return false;
        if (!o.country.empty() && !usable_country(o.country)) {
            *f = e.bad("country",
                       "country " + shown_value(o.country) + " is not an ISO 3166-1 alpha-3 code");
            return false;
        }
        const bool fresh = index->emplace(o.id, static_cast<int>(d->organizations.size())).second;
        if (!first_of_id(e, fresh, "organization", o.id, f))
            return false;
        d->organizations.push_back(o);
        return true;
    });
}

bool read_json_groups(const std::string &path, draft *d, std::map<std::string, int> *index,
                      fault *f)
{
    return read_optional_json_entries(path, f, [&](const json_entry &e) {
        draft_group g;
        if (!e.id("id", true, &g.id, f) || !e.text("name", true, REG_NAME_SIZE, &g.name, f) ||
            !e.flag("hidden", &g.hidden, f))
            return false;
        const bool fresh = index->emplace(g.id, static_cast<int>(d->groups.size())).second;
        if (!first_of_id(e, fresh, "group", g.id, f))
            return false;
        d->groups.push_back(g);
        return true;
    });
}

// Joins team t to group index g, unless it has joined it already.
void join_group(draft_team *t, int g)
{
    if (std::find(t->groups.begin(), t->groups.end(), g) == t->groups.end())
        t->groups.push_back(g);
}

// The checks of a team entry that both forms make, each fault given by report(key, what)
// of the form reading it, which places it on the line of the entry's key ("group_ids",
// "id") or of its record. Whether the team's groups fit a record (else *f is set):
template <class Report> bool team_groups_fit(const draft_team &t, fault *f, Report report)
{
    if (t.groups.size() <= MAX_TEAM_GROUPS)
        return true;
    *f = report("group_ids",
                "more than " + std::to_string(MAX_TEAM_GROUPS) + " groups for one team");
    return false;
}

// And, once every property is checked, whether the team may join d: one that names no
// ejudge user is left out (true, nothing added); one whose user id is in users already is
// refused (false, *f set); any other joins d, its user id joining users.
template <class Report>
bool admit_team(const draft_team &t, std::set<int> *users, draft *d, fault *f, Report report)
{
    if (t.user_id < 0)
        return true; // no ejudge user: checked, then left out
    if (!users->insert(t.user_id).second) {
        *f = report("id", "user " + std::to_string(t.user_id) + " registered twice");
        return false;
    }
    d->teams.push_back(t);
    return true;
}

// A team's id: a string id, or a non-negative integer (as some exports write it).
bool json_team_id(const json_entry &e, std::string *id, fault *f)
{
    const json *const v = e.optional("id");
    if (v && v->is_number_unsigned()) {
        *id = std::to_string(v->get<uint64_t>());
        return true;
    }
    return e.id("id", true, id, f);
}

bool read_json_teams(const std::string &path, const std::string &text,
                     const std::map<std::string, int> &organizations,
                     const std::map<std::string, int> &groups, draft *d, fault *f)
{
    std::set<std::string> ids;
    std::set<int> users;
    return read_json_entries(path, text, f, [&](const json_entry &e) {
        std::string id, name, display, organization;
        draft_team t;
        if (!json_team_id(e, &id, f) || !e.text("name", true, REG_NAME_SIZE, &name, f) ||
            !e.text("display_name", false, REG_NAME_SIZE, &display, f) ||
            !e.id("organization_id", false, &organization, f) || !e.flag("hidden", &t.hidden, f))
            return false;
        t.name = display.empty() ? name : display;
        if (!first_of_id(e, ids.insert(id).second, "team", id, f))
            return false;
        if (!organization.empty()) {
            const auto it = organizations.find(organization);
            if (it == organizations.end()) {
                *f = e.bad("organization_id", "unknown organization " + shown_value(organization));
                return false;
            }
            t.organization = it->second;
            t.country = d->organizations[static_cast<size_t>(it->second)].country;
        }
        if (const json *const list = e.optional("group_ids")) {
            if (!list->is_array()) {
                *f = e.bad("group_ids", "\"group_ids\" is not a list of ids");
                return false;
            }
            for (const json &g : *list) {
                if (!g.is_string() || !usable_id(g.get<std::string>())) {
                    *f = e.bad("group_ids", "\"group_ids\" is not a list of ids");
                    return false;
                }
                const auto it = groups.find(g.get<std::string>());
                if (it == groups.end()) {
                    *f = e.bad("group_ids", "unknown group " + shown_value(g.get<std::string>()));
                    return false;
                }
                join_group(&t, it->second);
            }
        }
        const auto report = [&](const char *key, const std::string &what) {
            return e.bad(key, what);
        };
        if (!team_groups_fit(t, f, report))
            return false;
        t.user_id = user_id_of(id);
        return admit_team(t, &users, d, f, report);
    });
}

bool read_json_form(const std::string &folder, const std::string &teams_text, draft *d, fault *f)
{
    std::map<std::string, int> organizations, groups;
    return read_json_organizations(folder + "/organizations.json", d, &organizations, f) &&
           read_json_groups(folder + "/groups.json", d, &groups, f) &&
           read_json_teams(folder + "/teams.json", teams_text, organizations, groups, d, f);
}

// ---- CSV ----

// One record of a CSV file: its fields and the line it starts on.
struct csv_record {
    std::vector<std::string> fields;
    int line;
};

// Splits text into records. Returns false with *f set on a quote out of place.
bool split_csv(const std::string &path, const std::string &text, std::vector<csv_record> *records,
               fault *f)
{
    size_t i = 0;
    const size_t n = text.size();
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        i = 3;
    int line = 1;
    while (i < n) {
        csv_record r{{}, line};
        std::string field;
        bool blank = true; // nothing but the line end so far
        for (;;) {
            if (i < n && text[i] == '"') {
                const int opened = line;
                blank = false;
                ++i;
                for (;;) {
                    if (i >= n) {
                        *f = at_line(REGISTRATION_MALFORMED, path, opened,
                                     "a quoted field that does not end");
                        return false;
                    }
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == '\n')
                        ++line;
                    field += text[i++];
                }
                if (i < n && text[i] != ',' && text[i] != '\n' &&
                    !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') &&
                    !(text[i] == '\r' && i + 1 == n)) {
                    *f = at_line(REGISTRATION_MALFORMED, path, line, "text after a closing quote");
                    return false;
                }
            } else {
                while (i < n && text[i] != ',' && text[i] != '\n') {
                    if (text[i] == '"') {
                        *f = at_line(REGISTRATION_MALFORMED, path, line,
                                     "a quote inside an unquoted field");
                        return false;
                    }
                    if (text[i] == '\r' && (i + 1 == n || text[i + 1] == '\n')) {
                        ++i;
                        continue;
                    }
                    blank = false;
                    field += text[i++];
                }
            }
            r.fields.push_back(field);
            field.clear();
            if (i < n && text[i] == ',') {
                blank = false;
                ++i;
                continue;
            }
            if (i < n && text[i] == '\r')
                ++i;
            if (i < n && text[i] == '\n') {
                ++i;
                ++line;
            }
            break;
        }
        if (!blank)
            records->push_back(r);
    }
    return true;
}

// The id of an organization a CSV file names by its short name: the name with each run
// of characters an id cannot hold made one '-', without '-' or '.' at either end, cut to
// 36 characters; a name of none of those characters gets "org-" and eight hex digits of
// its hash (FNV-1a), so the id stays the same from one reading to the next.
std::string organization_id_of(const std::string &name)
{
    std::string id;
    for (const char ch : name) {
        if (id_char(ch))
            id += ch;
        else if (!id.empty() && id.back() != '-')
            id += '-';
    }
    size_t from = 0;
    while (from < id.size() && (id[from] == '-' || id[from] == '.'))
        ++from;
    id = id.substr(from, REG_ID_SIZE - 1);
    while (!id.empty() && (id.back() == '-' || id.back() == '.'))
        id.pop_back();
    if (!id.empty())
        return id;
    uint32_t hash = 2166136261u;
    for (const char ch : name) {
        hash ^= static_cast<unsigned char>(ch);
        hash *= 16777619u;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return std::string("org-") + hex;
}

bool csv_text(const std::string &path, const csv_record &r, size_t column, const char *name,
              size_t size, fault *f)
{
    const std::string &v = r.fields[column];
    if (v.size() > size - 1) {
        *f = at_line(REGISTRATION_MALFORMED, path, r.line,
                     std::string(name) + " is longer than " + std::to_string(size - 1) + " bytes");
        return false;
    }
    if (!usable_text(v)) {
        *f =
            at_line(REGISTRATION_MALFORMED, path, r.line, std::string(name) + " is not UTF-8 text");
        return false;
    }
    return true;
}

bool read_csv_form(const std::string &path, const std::string &text, draft *d, fault *f)
{
    std::vector<csv_record> records;
    if (!split_csv(path, text, &records, f))
        return false;
    if (records.empty()) {
        *f = at_line(REGISTRATION_MALFORMED, path, 1, std::string("not the header ") + csv_header);
        return false;
    }
    std::string header;
    for (size_t k = 0; k < records[0].fields.size(); ++k)
        header += (k ? "," : "") + records[0].fields[k];
    const bool with_hidden = header == std::string(csv_header) + ",hidden";
    if (header != csv_header && !with_hidden) {
        *f = at_line(REGISTRATION_MALFORMED, path, records[0].line,
                     std::string("not the header ") + csv_header);
        return false;
    }
    const size_t n_fields = records[0].fields.size();
    std::map<std::string, int> organizations; // by short name
    std::map<std::string, int> organization_ids;
    std::map<std::string, int> groups;
    std::set<int> users;
    for (size_t k = 1; k < records.size(); ++k) {
        const csv_record &r = records[k];
        const auto report = [&](const char *, const std::string &what) {
            return at_line(REGISTRATION_MALFORMED, path, r.line, what);
        };
        const auto bad = [&](const std::string &what) {
            *f = report(nullptr, what);
            return false;
        };
        if (r.fields.size() != n_fields)
            return bad(std::to_string(r.fields.size()) + " fields where the header has " +
                       std::to_string(n_fields));
        if (!csv_text(path, r, 1, "team_name", REG_NAME_SIZE, f) ||
            !csv_text(path, r, 2, "organization", REG_NAME_SIZE, f) ||
            !csv_text(path, r, 3, "organization_formal_name", REG_FORMAL_NAME_SIZE, f))
            return false;
        const std::string &user = r.fields[0];
        const std::string &organization = r.fields[2];
        const std::string &formal = r.fields[3];
        const std::string &country = r.fields[4];
        draft_team t;
        t.name = r.fields[1];
        t.user_id = user_id_of(user);
        if (!user.empty() && t.user_id < 0)
            return bad("user_id " + shown_value(user) + " is not a user id");
        if (!country.empty() && !usable_country(country))
            return bad("country " + shown_value(country) + " is not an ISO 3166-1 alpha-3 code");
        t.country = country;
        if (organization.empty() && !formal.empty())
            return bad("organization_formal_name without an organization");
        if (!organization.empty()) {
            const auto known = organizations.find(organization);
            if (known != organizations.end()) {
                const draft_organization &o = d->organizations[static_cast<size_t>(known->second)];
                if (o.formal_name != formal || o.country != country)
                    return bad("organization " + shown_value(organization) +
                               " given before with another formal name or country");
                t.organization = known->second;
            } else {
                draft_organization o{organization_id_of(organization), organization, formal,
                                     country};
                const auto taken = organization_ids.find(o.id);
                if (taken != organization_ids.end())
                    return bad(
                        "organization " + shown_value(organization) + " takes the id " +
                        shown_value(o.id) + " of organization " +
                        shown_value(d->organizations[static_cast<size_t>(taken->second)].name));
                t.organization = static_cast<int>(d->organizations.size());
                organizations.emplace(organization, t.organization);
                organization_ids.emplace(o.id, t.organization);
                d->organizations.push_back(o);
            }
        }
        const std::string &list = r.fields[5];
        for (size_t from = 0; from <= list.size();) {
            size_t to = list.find(';', from);
            if (to == std::string::npos)
                to = list.size();
            std::string g = list.substr(from, to - from);
            g.erase(0, g.find_first_not_of(' '));
            g.erase(g.find_last_not_of(' ') + 1);
            from = to + 1;
            if (g.empty())
                continue;
            if (!usable_id(g))
                return bad("group " + shown_value(g) + " is not an id");
            auto it = groups.find(g);
            if (it == groups.end()) {
                it = groups.emplace(g, static_cast<int>(d->groups.size())).first;
                d->groups.push_back(draft_group{g, g, false});
            }
            join_group(&t, it->second);
        }
        if (!team_groups_fit(t, f, report))
            return false;
        if (with_hidden) {
            const std::string &hidden = r.fields[6];
            if (hidden != "" && hidden != "0" && hidden != "1")
                return bad("hidden " + shown_value(hidden) + " is not 0 or 1");
            t.hidden = hidden == "1";
        }
        if (!admit_team(t, &users, d, f, report))
            return false;
    }
    return true;
}

// ---- the record ----

bool fits(const draft &d, const std::string &folder, fault *f)
{
    const auto too_many = [&](const char *what, int most) {
        *f = at_file(REGISTRATION_TOO_LARGE, folder,
                     "more than " + std::to_string(most) + " " + what);
        return false;
    };
    if (d.teams.size() > MAX_REG_TEAMS)
        return too_many("teams", MAX_REG_TEAMS);
    if (d.organizations.size() > MAX_REG_ORGANIZATIONS)
        return too_many("organizations", MAX_REG_ORGANIZATIONS);
    if (d.groups.size() > MAX_REG_GROUPS)
        return too_many("groups", MAX_REG_GROUPS);
    return true;
}

bool by_user_id(const reg_team &a, const reg_team &b)
{
    return a.user_id < b.user_id;
}

void fill(registration *r, const draft &d)
{
    r->n_organizations = static_cast<int>(d.organizations.size());
    for (int k = 0; k < r->n_organizations; ++k) {
        const draft_organization &o = d.organizations[static_cast<size_t>(k)];
        reg_organization &e = r->organizations[k];
        copy_field(e.id, o.id.c_str());
        copy_field(e.name, o.name.c_str());
        copy_field(e.formal_name, o.formal_name.c_str());
        copy_field(e.country, o.country.c_str());
    }
    r->n_groups = static_cast<int>(d.groups.size());
    for (int k = 0; k < r->n_groups; ++k) {
        const draft_group &g = d.groups[static_cast<size_t>(k)];
        copy_field(r->groups[k].id, g.id.c_str());
        copy_field(r->groups[k].name, g.name.c_str());
        r->groups[k].hidden = g.hidden ? 1 : 0;
    }
    r->n_teams = static_cast<int>(d.teams.size());
    for (int k = 0; k < r->n_teams; ++k) {
        const draft_team &t = d.teams[static_cast<size_t>(k)];
        reg_team &e = r->teams[k];
        e.user_id = t.user_id;
        copy_field(e.name, t.name.c_str());
        e.organization = t.organization;
        copy_field(e.country, t.country.c_str());
        e.n_groups = static_cast<int>(t.groups.size());
        e.hidden = t.hidden ? 1 : 0;
        for (int g = 0; g < e.n_groups; ++g) {
            e.groups[g] = t.groups[static_cast<size_t>(g)];
            if (r->groups[e.groups[g]].hidden)
                e.hidden = 1;
        }
    }
    std::sort(r->teams, r->teams + r->n_teams, by_user_id);
}

// Reads the folder into *d. Returns 0, or the fault's code with *f set.
int read_draft(const std::string &folder, draft *d, fault *f)
{
    const std::string json_path = folder + "/teams.json";
    const std::string csv_path = folder + "/teams.csv";
    std::string json_text, csv_text_all;
    const int json_got = read_optional(json_path, &json_text, f);
    if (json_got < 0)
        return f->code;
    const int csv_got = read_optional(csv_path, &csv_text_all, f);
    if (csv_got < 0)
        return f->code;
    if (json_got && csv_got) {
        *f = at_file(REGISTRATION_UNREADABLE, folder, "holds both teams.json and teams.csv");
        return f->code;
    }
    if (!json_got && !csv_got) {
        *f = at_file(REGISTRATION_UNREADABLE, folder, "holds neither teams.json nor teams.csv");
        return f->code;
    }
    const bool read = json_got ? read_json_form(folder, json_text, d, f)
                               : read_csv_form(csv_path, csv_text_all, d, f);
    if (!read || !fits(*d, folder, f))
        return f->code;
    return REGISTRATION_READ;
}

int in_use(int count, int capacity)
{
    if (count < 0)
        return 0;
    return count < capacity ? count : capacity;
}

} // namespace

registration *new_registration()
{
    return static_cast<registration *>(qor_calloc(static_cast<int32_t>(sizeof(registration))));
}

int free_registration(registration *r)
{
    if (r)
        qor_free(r);
    return 0;
}

int copy_registration(registration *dst, const registration *src)
{
    if (!dst || !src)
        return -1;
    if (dst == src)
        return 0;
    dst->n_teams = src->n_teams;
    dst->n_organizations = src->n_organizations;
    dst->n_groups = src->n_groups;
    std::copy_n(src->teams, in_use(src->n_teams, MAX_REG_TEAMS), dst->teams);
    std::copy_n(src->organizations, in_use(src->n_organizations, MAX_REG_ORGANIZATIONS),
                dst->organizations);
    std::copy_n(src->groups, in_use(src->n_groups, MAX_REG_GROUPS), dst->groups);
    return 0;
}

int read_registration(const char *folder, registration **out, char *message, int message_size)
{
    if (out)
        *out = nullptr;
    if (!folder || !out || (!message && message_size > 0))
        return REGISTRATION_REFUSED;
    if (message_size > 0)
        message[0] = '\0';
    draft d;
    fault f{REGISTRATION_READ, ""};
    int code;
    try {
        code = read_draft(folder, &d, &f);
    } catch (const std::bad_alloc &) {
        f = at_file(REGISTRATION_NO_MEMORY, folder, "no memory to read it");
        code = f.code;
    } catch (const std::exception &) {
        f = at_file(REGISTRATION_MALFORMED, folder, "cannot be read as registration data");
        code = f.code;
    }
    if (code == REGISTRATION_READ) {
        registration *const r = new_registration();
        if (!r) {
            f = at_file(REGISTRATION_NO_MEMORY, folder, "no memory to read it");
            code = f.code;
        } else {
            fill(r, d);
            *out = r;
        }
    }
    if (code != REGISTRATION_READ && message_size > 0)
        copy_field(message, static_cast<size_t>(message_size), f.message.c_str());
    return code;
}

const reg_team *registration_team(const registration *r, int user_id)
{
    if (!r)
        return nullptr;
    const int n = in_use(r->n_teams, MAX_REG_TEAMS);
    reg_team key{};
    key.user_id = user_id;
    const reg_team *const at = std::lower_bound(r->teams, r->teams + n, key, by_user_id);
    return at != r->teams + n && at->user_id == user_id ? at : nullptr;
}

int registration_organization(const registration *r, const char *id)
{
    if (!r || !id)
        return -1;
    const int n = in_use(r->n_organizations, MAX_REG_ORGANIZATIONS);
    for (int k = 0; k < n; ++k)
        if (std::strcmp(r->organizations[k].id, id) == 0)
            return k;
    return -1;
}

int registration_group(const registration *r, const char *id)
{
    if (!r || !id)
        return -1;
    const int n = in_use(r->n_groups, MAX_REG_GROUPS);
    for (int k = 0; k < n; ++k)
        if (std::strcmp(r->groups[k].id, id) == 0)
            return k;
    return -1;
}

int team_in_group(const reg_team *t, int g)
{
    if (!t)
        return 0;
    const int n = in_use(t->n_groups, MAX_TEAM_GROUPS);
    for (int k = 0; k < n; ++k)
        if (t->groups[k] == g)
            return 1;
    return 0;
}

int registration_country_code(const char *text)
{
    return text && usable_country(text) ? 1 : 0;
}

int add_member_groups(registration *r, const member_contest *members, int n_members)
{
    if (!r || n_members < 0 || (!members && n_members > 0))
        return -1;
    // Check everything first: the ids, the users, the room of each table.
    const int n_groups = in_use(r->n_groups, MAX_REG_GROUPS);
    if (n_members > MAX_REG_GROUPS - n_groups)
        return -1;
    std::set<std::string> ids;
    std::vector<std::vector<int>> users(static_cast<size_t>(n_members));
    std::map<int, int> joins; // user id -> groups it joins
    for (int m = 0; m < n_members; ++m) {
        const member_contest &mc = members[m];
        if (!mc.user_ids && mc.n_users > 0)
            return -1;
        const std::string id = "contest-" + std::to_string(mc.contest_id);
        if (!usable_id(id) || registration_group(r, id.c_str()) >= 0 || !ids.insert(id).second)
            return -1;
        std::set<int> seen;
        for (int k = 0; k < mc.n_users; ++k) {
            if (mc.user_ids[k] < 0)
                return -1;
            if (seen.insert(mc.user_ids[k]).second) {
                users[static_cast<size_t>(m)].push_back(mc.user_ids[k]);
                joins[mc.user_ids[k]]++;
            }
        }
    }
    int n_teams = in_use(r->n_teams, MAX_REG_TEAMS);
    int new_teams = 0;
    for (const auto &j : joins) {
        const reg_team *const t = registration_team(r, j.first);
        const int has = t ? in_use(t->n_groups, MAX_TEAM_GROUPS) : 0;
        if (has + j.second > MAX_TEAM_GROUPS)
            return -1;
        new_teams += t ? 0 : 1;
    }
    if (new_teams > MAX_REG_TEAMS - n_teams)
        return -1;

    for (const auto &j : joins) {
        if (registration_team(r, j.first))
            continue;
        reg_team &t = r->teams[n_teams++];
        t = reg_team{};
        t.user_id = j.first;
        t.organization = -1;
    }
    r->n_teams = n_teams;
    std::sort(r->teams, r->teams + n_teams, by_user_id);
    for (int m = 0; m < n_members; ++m) {
        const member_contest &mc = members[m];
        const int g = in_use(r->n_groups, MAX_REG_GROUPS);
        reg_group &group = r->groups[g];
        group = reg_group{};
        copy_field(group.id, ("contest-" + std::to_string(mc.contest_id)).c_str());
        if (mc.name && mc.name[0])
            copy_field(group.name, mc.name);
        else
            copy_field(group.name, ("Contest " + std::to_string(mc.contest_id)).c_str());
        r->n_groups = g + 1;
        for (const int id : users[static_cast<size_t>(m)]) {
            reg_team *const t = const_cast<reg_team *>(registration_team(r, id));
            t->groups[t->n_groups++] = g;
        }
    }
    return n_members;
}

int select_teams(const registration *r, const contest *c, int filter, const char *value,
                 int with_hidden, int *ids, int room)
{
    if (!c || filter < TEAMS_ALL || filter > TEAMS_OF_COUNTRY || (filter != TEAMS_ALL && !value) ||
        (!ids && room > 0))
        return -1;
    int group = -1, organization = -1;
    if (filter == TEAMS_OF_GROUP)
        group = registration_group(r, value);
    if (filter == TEAMS_OF_ORGANIZATION)
        organization = registration_organization(r, value);
    std::vector<int> kept;
    const int n = in_use(c->user_count, MAX_USERS);
    for (int i = 0; i < n; ++i) {
        const int id = c->user_table[i].id;
        const reg_team *const t = registration_team(r, id);
        if (t && t->hidden && !with_hidden)
            continue;
        bool keep = filter == TEAMS_ALL;
        if (filter == TEAMS_OF_GROUP)
            keep = group >= 0 && team_in_group(t, group);
        if (filter == TEAMS_OF_ORGANIZATION)
            keep = organization >= 0 && t && t->organization == organization;
        if (filter == TEAMS_OF_COUNTRY)
            keep = t && t->country[0] && std::strcmp(t->country, value) == 0;
        if (keep)
            kept.push_back(id);
    }
    if (static_cast<int>(kept.size()) > (room > 0 ? room : 0))
        return -1;
    std::copy(kept.begin(), kept.end(), ids);
    return static_cast<int>(kept.size());
}

int select_best_per_organization(const registration *r, const contest *c, int with_hidden, int *ids,
                                 int room)
{
    if (!r || !c || (!ids && room > 0))
        return -1;
    std::set<int> seen;
    std::vector<int> kept;
    const int n = in_use(c->user_count, MAX_USERS);
    for (int i = 0; i < n; ++i) {
        const reg_team *const t = registration_team(r, c->user_table[i].id);
        if (!t || t->organization < 0 || (t->hidden && !with_hidden))
            continue;
        if (seen.insert(t->organization).second)
            kept.push_back(t->user_id);
    }
    if (static_cast<int>(kept.size()) > (room > 0 ? room : 0))
        return -1;
    std::copy(kept.begin(), kept.end(), ids);
    return static_cast<int>(kept.size());
}

int registration_award_room(const registration *r, int *max_groups, int *max_team_ids)
{
    if (!r || !max_groups || !max_team_ids)
        return -1;
    *max_groups = in_use(r->n_groups, MAX_REG_GROUPS);
    int members = 0;
    const int n = in_use(r->n_teams, MAX_REG_TEAMS);
    for (int k = 0; k < n; ++k)
        members += in_use(r->teams[k].n_groups, MAX_TEAM_GROUPS);
    *max_team_ids = members;
    return 0;
}

int registration_award_groups(const registration *r, const contest *c, int with_hidden,
                              award_group *groups, int room, int *team_ids, int team_room)
{
    if (!r || !c || (!groups && room > 0) || (!team_ids && team_room > 0))
        return -1;
    const int n_groups = in_use(r->n_groups, MAX_REG_GROUPS);
    std::vector<std::vector<int>> members(static_cast<size_t>(n_groups));
    const int n = in_use(c->user_count, MAX_USERS);
    for (int i = 0; i < n; ++i) {
        const int id = c->user_table[i].id;
        const reg_team *const t = registration_team(r, id);
        if (!t || (t->hidden && !with_hidden))
            continue;
        for (int k = 0; k < in_use(t->n_groups, MAX_TEAM_GROUPS); ++k)
            if (t->groups[k] >= 0 && t->groups[k] < n_groups)
                members[static_cast<size_t>(t->groups[k])].push_back(id);
    }
    int n_out = 0;
    int n_ids = 0;
    for (int g = 0; g < n_groups; ++g) {
        if (r->groups[g].hidden && !with_hidden)
            continue;
        ++n_out;
        n_ids += static_cast<int>(members[static_cast<size_t>(g)].size());
    }
    if (n_out > (room > 0 ? room : 0) || n_ids > (team_room > 0 ? team_room : 0))
        return -1;
    int at = 0;
    int written = 0;
    for (int g = 0; g < n_groups; ++g) {
        if (r->groups[g].hidden && !with_hidden)
            continue;
        const std::vector<int> &m = members[static_cast<size_t>(g)];
        std::copy(m.begin(), m.end(), team_ids + at);
        groups[written++] = award_group{r->groups[g].id, r->groups[g].name, team_ids + at,
                                        static_cast<int>(m.size())};
        at += static_cast<int>(m.size());
    }
    return written;
}
