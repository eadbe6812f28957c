// subst.cpp - expansion of variable references in a text buffer.
//
// A pass walks the text once. At every "@" it reads a reference (an optional kind
// letter V, E or D, a name, for D an optional default) and, when the variable
// exists or the pass applies defaults, replaces the whole reference by its value.
// The walk goes on right after the inserted value, which is read in the next pass:
// a value that holds its own reference ("a@x" for x) grows the text by one value
// per pass, never without end within one, and the pass limit stops it. Names built
// from references ("@<row@idx>") expand as the walk goes through the name.
//
// A pass builds the expanded text in one walk and then puts it into the buffer, so
// a pass costs time in proportion to the text, and a buffer that cannot be replaced
// for want of memory keeps the text of the last complete pass. A value that holds
// its own reference twice doubles the text with every pass, and would take minutes and
// gigabytes to reach the pass limit; so a pass may not grow the text past
// MAX_SUBST_TEXT characters (or past its own length, for a longer text handed in),
// and one that would is abandoned at that point and the expansion ends as an
// endless one.
#include "template/subst.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/tracked_mem.h"
#include "template/var_store.h"
#include "xml/text_norm.h"

int use_defaults = 0;

namespace
{

const int max_passes = 300;
const char endless_message[] = "Endless variable opening loop detected";

bool is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// For a "<" at s[0]: the length of the text up to and including the ">" that
// balances it, or 0 when the text ends first.
size_t bracketed_length(const char *s)
{
    int depth = 1;
    size_t i = 1;
    for (; s[i] && depth > 0; i++) {
        if (s[i] == '<')
            depth++;
        else if (s[i] == '>')
            depth--;
    }
    return depth == 0 ? i : 0;
}

// Reads the name at s[0] into name. Returns the length it covers in the text
// ("<" and ">" of a bracketed name included), or 0 when no name starts there.
size_t read_name(const char *s, std::string &name)
{
    if (s[0] == '<') {
        const size_t len = bracketed_length(s);
        if (len == 0)
            return 0;
        name.assign(s + 1, len - 2);
        return len;
    }
    size_t len = 0;
    while (is_name_char(s[len]))
        len++;
    name.assign(s, len);
    return len;
}

// Reads the default whose opening delimiter is at s[0] into text. Returns the length
// it covers, delimiters included, or 0 when there is none.
size_t read_default(const char *s, std::string &text)
{
    size_t len = 0;
    if (s[0] == '<') {
        len = bracketed_length(s);
    } else if (s[0] == ':') {
        const char *const close = std::strchr(s + 1, ':');
        if (close)
            len = static_cast<size_t>(close - s) + 1;
    }
    if (len == 0)
        return 0;
    text.assign(s + 1, len - 2);
    return len;
}

// A new tracked text holding s, or null when no memory is available.
char *tracked_copy(const std::string &s)
{
    if (s.size() >= static_cast<size_t>(INT32_MAX))
        return nullptr;
    char *const copy = static_cast<char *>(qor_alloc(static_cast<int32_t>(s.size() + 1)));
    if (copy)
        std::memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

struct reference {
    char kind = 0; // 'V', 'E', 'D' or 0 for a plain reference
    std::string name;
    std::string default_text;
    size_t length = 0; // of the whole reference in the text
};

// Reads the reference whose "@" is at s[0]. Returns false when no name follows.
bool read_reference(const char *s, reference &r)
{
    size_t at = 1;
    if (s[1] == 'V' || s[1] == 'E' || s[1] == 'D') {
        r.kind = s[1];
        at = 2;
    }
    const size_t name_len = read_name(s + at, r.name);
    if (name_len == 0)
        return false;
    at += name_len;
    if (r.kind == 'D')
        at += read_default(s + at, r.default_text);
    r.length = at;
    return true;
}

// Gives in out what takes the place of reference r. Returns false when the
// reference stays: its variable does not exist and the pass does not apply a
// default to it.
bool replacement_for(const reference &r, std::string &out)
{
    const char *value = nullptr;
    if (!qor_var_get(r.name.c_str(), &value)) {
        if (use_defaults != 1 || r.kind == 0)
            return false;
        value = r.kind == 'D' ? r.default_text.c_str() : "";
    }
    out = r.kind == 'E' ? r.name + "=" : std::string();
    out += value ? value : "";
    return true;
}

// One pass over text, writing the expanded text to out and counting the
// substitutions. Returns false, as soon as it shows, when the expanded text would be
// longer than MAX_SUBST_TEXT characters and than text itself.
bool run_pass(const char *text, std::string &out, int *substitutions)
{
    *substitutions = 0;
    out.clear();
    const size_t limit = std::max(static_cast<size_t>(MAX_SUBST_TEXT), std::strlen(text));
    size_t k = 0;
    while (text[k]) {
        const char *const at = std::strchr(text + k, '@');
        if (!at) {
            out.append(text + k);
            break;
        }
        out.append(text + k, static_cast<size_t>(at - (text + k)));
        k = static_cast<size_t>(at - text);
        if (text[k + 1] == '@') {
            out += '@';
            k += 2;
            continue;
        }
        reference r;
        std::string value;
        if (!read_reference(text + k, r) || !replacement_for(r, value)) {
            out += '@';
            k++;
            continue;
        }
        if (out.size() + value.size() > limit)
            return false;
        out += value;
        k += r.length;
        (*substitutions)++;
    }
    return out.size() <= limit;
}

// Puts s into the text buffer *text. Returns false when no memory is available;
// the text then stays as it was.
bool store_text(char **text, const std::string &s)
{
    if (s == *text)
        return true;
    char *const block = tracked_copy(s);
    if (!block)
        return false;
    qor_free(*text);
    *text = block;
    return true;
}

// The commands of a command line. They are recognised only: none changes anything.
enum class command { none, set, setdefault };

command recognise_command(const char *line, std::string &argument)
{
    char word[256];
    int end = 0;
    static_assert(sizeof word == 256, "width 255 below");
    if (std::sscanf(line, "@%255s%n", word, &end) != 1)
        return command::none;
    if (std::strcmp(word, "set") == 0)
        return command::set;
    if (std::strcmp(word, "setdefault") != 0)
        return command::none;
    const size_t next = static_cast<size_t>(end) + 1;
    char name[256];
    int name_end = 0;
    if (next <= std::strlen(line) && std::sscanf(line + next, "%255s%n", name, &name_end) == 1)
        argument = name;
    return command::setdefault;
}

} // namespace

char *qor_get_variable(const char *text, uint32_t pos)
{
    if (!text || pos > std::strlen(text))
        return nullptr;
    std::string name;
    if (read_name(text + pos, name) == 0)
        return nullptr;
    return tracked_copy(name);
}

char *qor_get_default(const char *text, uint32_t pos)
{
    if (!text || pos > std::strlen(text))
        return nullptr;
    std::string def;
    if (read_default(text + pos, def) == 0)
        return nullptr;
    return tracked_copy(def);
}

int qor_process_subst(char **text)
{
    if (!text || !qor_is_allocated(*text))
        return 0;
    std::string expanded;
    for (int passes = 1;; passes++) {
        int substitutions = 0;
        if (!run_pass(*text, expanded, &substitutions)) {
            std::fputs(endless_message, stderr);
            break;
        }
        if (!store_text(text, expanded))
            return 0;
        if (use_defaults == 1)
            use_defaults = 0;
        else if (substitutions == 0)
            use_defaults = 1;
        if (substitutions == 0 && use_defaults != 1)
            break;
        if (passes == max_passes) {
            std::fputs(endless_message, stderr);
            break;
        }
    }
    return 1;
}

int qor_process_one_command(char *const *text)
{
    return text && *text && (*text)[0] == '@' ? 1 : 0;
}

int qor_parse_old_command(char **text)
{
    qor_process_subst(text);
    if (!text || !*text)
        return 1;
    std::vector<char> copy(*text, *text + std::strlen(*text) + 1);
    norm_ds(copy.data());
    if (copy[0] == '@') {
        std::string argument;
        (void)recognise_command(copy.data(), argument);
    } else {
        qor_process_subst(text);
    }
    return 1;
}
