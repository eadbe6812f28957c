// fuzz_registration.cpp - arbitrary files read as a registration folder.
//
// The first byte chooses the form: even, the rest is teams.csv; odd, the rest is
// teams.json, organizations.json and groups.json, separated by \x01 bytes (a part that
// is missing leaves its file out). read_registration must refuse with one line naming
// the folder, or give a record that keeps the promises of site/registration.h: teams
// in ascending order of user id, each once; indexes of organizations and groups inside
// their tables; ids, countries and names terminated and of their shapes. Either way no
// tracked block is lost.
#include "fuzz_check.h"
#include "site/registration.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{

// The text must already be terminated, since strlen() runs first; callers test terminated() before
// it in the same && chain. A hyphen may end an id but not begin it, and a dot may do neither: "a-"
// and "a.b" pass, "-a", ".a" and "a." fail.
bool id_shaped(const char *id)
{
    const size_t n = std::strlen(id);
    if (n == 0 || n > REG_ID_SIZE - 1 || id[0] == '-' || id[0] == '.' || id[n - 1] == '.')
        return false;
    for (size_t k = 0; k < n; ++k)
        if (!std::isalnum(static_cast<unsigned char>(id[k])) && id[k] != '_' && id[k] != '.' &&
            id[k] != '-')
            return false;
    return true;
}

// An empty country passes, so the field may be left blank. Otherwise "ABC" passes while "AB" and
// "abc" fail; the length test comes first and keeps the three indexes inside the string.
bool country_shaped(const char *country)
{
    const size_t n = std::strlen(country);
    if (n == 0)
        return true;
    return n == 3 && std::isupper(static_cast<unsigned char>(country[0])) &&
           std::isupper(static_cast<unsigned char>(country[1])) &&
           std::isupper(static_cast<unsigned char>(country[2]));
}

// The search is bounded by the field's size, so a field without a zero byte gives false instead of
// a read past its end.
bool terminated(const char *field, size_t size)
{
    return std::memchr(field, '\0', size) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string dir = fuzz_scratch_dir() + "/registration";
    // Runs once per process; a folder that already exists is accepted.
    static const bool made = mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
    FUZZ_CHECK(made);
    // Files of the previous input would otherwise be read along with this one's. A file that isn't
    // there makes remove() fail, which is harmless.
    for (const char *name : {"teams.csv", "teams.json", "organizations.json", "groups.json"})
        std::remove((dir + "/" + name).c_str());
    // Without a first byte there is no form to choose, and size - 1 below would wrap around.
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        fuzz_write_file(dir + "/teams.csv", rest.data(), rest.size());
    } else {
        const char *const names[] = {"teams.json", "organizations.json", "groups.json"};
        size_t from = 0;
        // With the rest "A\x01B", teams.json gets "A" and organizations.json gets "B"; from is
        // then 4, past the size of 3, so groups.json isn't written. With "A\x01", from equals the
        // size and organizations.json is written empty. Whatever follows a third separator is
        // dropped.
        for (int k = 0; k < 3 && from <= rest.size(); ++k) {
            size_t to = rest.find('\x01', from);
            if (to == std::string::npos)
                to = rest.size();
            fuzz_write_file(dir + "/" + names[k], rest.data() + from, to - from);
            from = to + 1;
        }
    }

    // Both ways out compare with this count, so it has to be taken before the reader runs.
    const int live = fuzz_live_blocks();
    registration *r = nullptr;
    char message[200];
    const int code = read_registration(dir.c_str(), &r, message, sizeof message);
    FUZZ_CHECK(code == REGISTRATION_READ || code == REGISTRATION_UNREADABLE ||
               code == REGISTRATION_MALFORMED || code == REGISTRATION_TOO_LARGE);
    if (code != REGISTRATION_READ) {
        // A refusal hands over no record, so there is nothing to free and the block count must
        // already be back.
        FUZZ_CHECK(r == nullptr);
        FUZZ_CHECK(std::strncmp(message, dir.c_str(), dir.size()) == 0);
        FUZZ_CHECK(std::strchr(message, '\n') == nullptr);
        FUZZ_CHECK(fuzz_live_blocks() == live);
        return 0;
    }
    FUZZ_CHECK(r != nullptr && message[0] == '\0');
    FUZZ_CHECK(r->n_teams >= 0 && r->n_teams <= MAX_REG_TEAMS);
    FUZZ_CHECK(r->n_organizations >= 0 && r->n_organizations <= MAX_REG_ORGANIZATIONS);
    FUZZ_CHECK(r->n_groups >= 0 && r->n_groups <= MAX_REG_GROUPS);
    for (int k = 0; k < r->n_organizations; ++k) {
        const reg_organization &o = r->organizations[k];
        FUZZ_CHECK(terminated(o.name, sizeof o.name) &&
                   terminated(o.formal_name, sizeof o.formal_name));
        FUZZ_CHECK(terminated(o.id, sizeof o.id) && id_shaped(o.id));
        FUZZ_CHECK(terminated(o.country, sizeof o.country) && country_shaped(o.country));
        // Finding its own index also proves the id unique: of two equal ids, one would be found at
        // the other's index.
        FUZZ_CHECK(registration_organization(r, o.id) == k);
    }
    for (int k = 0; k < r->n_groups; ++k) {
        const reg_group &g = r->groups[k];
        FUZZ_CHECK(terminated(g.id, sizeof g.id) && id_shaped(g.id));
        FUZZ_CHECK(terminated(g.name, sizeof g.name));
        FUZZ_CHECK(g.hidden == 0 || g.hidden == 1);
        FUZZ_CHECK(registration_group(r, g.id) == k);
    }
    for (int k = 0; k < r->n_teams; ++k) {
        const reg_team &t = r->teams[k];
        FUZZ_CHECK(t.user_id >= 0);
        // The strict comparison proves both the order and the absence of duplicates.
        FUZZ_CHECK(k == 0 || r->teams[k - 1].user_id < t.user_id);
        // The lookup must return the table's own entry, not a copy.
        FUZZ_CHECK(registration_team(r, t.user_id) == &t);
        FUZZ_CHECK(terminated(t.name, sizeof t.name));
        FUZZ_CHECK(terminated(t.country, sizeof t.country) && country_shaped(t.country));
        // -1 is the one value allowed outside the table.
        FUZZ_CHECK(t.organization >= -1 && t.organization < r->n_organizations);
        FUZZ_CHECK(t.n_groups >= 0 && t.n_groups <= MAX_TEAM_GROUPS);
        bool group_hidden = false;
        for (int g = 0; g < t.n_groups; ++g) {
            // Must precede the next line, which uses the value as an index.
            FUZZ_CHECK(t.groups[g] >= 0 && t.groups[g] < r->n_groups);
            group_hidden = group_hidden || r->groups[t.groups[g]].hidden;
        }
        FUZZ_CHECK(t.hidden == 0 || t.hidden == 1);
        // One hidden group forces the team to be hidden; a hidden team needs no hidden group.
        FUZZ_CHECK(!group_hidden || t.hidden);
    }
    free_registration(r);
    FUZZ_CHECK(fuzz_live_blocks() == live);
    return 0;
}
