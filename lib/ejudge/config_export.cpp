// config_export.cpp - configuration text written from a template and a contest.
//
// The template is read whole (trimmed lines) before the output is created. Lines
// outside the problem block are written as they come; the block's lines are kept
// until "@endprob" and then written once per problem.
//
// A directive's format is the template's own text, so it is never handed to a
// printf-family call. It is taken apart instead: the literal text around one
// conversion (with "%%" standing for "%"), and the conversion's flags, width,
// precision and letter, each checked against the key's kind. The value is then
// printed through a conversion built here from those checked parts alone, integers
// always as 64-bit values, so a memory limit in bytes is printed in full.
#include "ejudge/config_export.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/internal/file_ptr.h"
#include "ejudge/checker_id.h"
#include "xml/text_norm.h"

namespace
{

enum class value_kind {
    fixed,   // written as it stands, the format unused
    text,    // through a "%s" conversion
    integer, // through one of d, i, u, o, x, X
};

// What a key writes for the contest or problem at hand.
struct key_value {
    bool present = false;   // false: the key writes nothing at all
    bool formatted = false; // false: `text` is a fixed text, the format unused
    std::string text;
    long long number = 0;
    bool separator = true;
};

key_value nothing()
{
    return key_value{};
}

key_value fixed_text(const char *t)
{
    key_value v;
    v.present = true;
    v.text = t;
    return v;
}

key_value text_value(std::string t)
{
    key_value v;
    v.present = true;
    v.formatted = true;
    v.text = std::move(t);
    return v;
}

key_value number_value(long long n)
{
    key_value v;
    v.present = true;
    v.formatted = true;
    v.number = n;
    return v;
}

// The text of a fixed-width field, which is read no further than the field.
template <size_t N> std::string field(const char (&f)[N])
{
    return std::string(f, strnlen(f, N));
}

struct contest_key {
    const char *name;
    value_kind kind;
    key_value (*get)(const contest &c);
};

struct problem_key {
    const char *name;
    value_kind kind;
    key_value (*get)(const problem &p);
};

const contest_key contest_keys[] = {
    {"duration_m", value_kind::integer,
     [](const contest &c) { return number_value(c.duration / 60); }},
    {"duration", value_kind::integer, [](const contest &c) { return number_value(c.duration); }},
    {"fog_time", value_kind::integer, [](const contest &c) { return number_value(c.fog_time); }},
    {"fog_time_m", value_kind::integer,
     [](const contest &c) { return number_value(c.fog_time / 60); }},
    {"contest_id", value_kind::integer,
     [](const contest &c) { return number_value(c.contest_id); }},
    {"contestroot", value_kind::text,
     [](const contest &c) { return text_value(field(c.root_dir)); }},
    {"user_contest", value_kind::integer,
     [](const contest &c) { return number_value(c.user_contest); }},
    {"contest_name", value_kind::text, [](const contest &c) { return text_value(field(c.name)); }},
    {"statements", value_kind::text,
     [](const contest &c) { return text_value(field(c.problems_url)); }},
    {"is_virtual", value_kind::fixed,
     [](const contest &c) { return c.flags & flag_virtual ? fixed_text("virtual") : nothing(); }},
    {"is_final", value_kind::fixed,
     [](const contest &c) {
         return c.flags & flag_no_failed_test_view ? fixed_text("disable_failed_test_view")
                                                   : nothing();
     }},
};

// inputfile_ej and its twins: the fixed text for the standard stream, else the file.
key_value file_value(const std::string &file, const char *stream, const char *fixed)
{
    return file == stream ? fixed_text(fixed) : text_value(file);
}

const problem_key problem_keys[] = {
    {"pname", value_kind::text, [](const problem &p) { return text_value(field(p.long_name)); }},
    {"psname", value_kind::text, [](const problem &p) { return text_value(field(p.short_name)); }},
    {"dirname", value_kind::text, [](const problem &p) { return text_value(field(p.dirname)); }},
    {"ml", value_kind::integer, [](const problem &p) { return number_value(p.max_vm_size); }},
    {"mlK", value_kind::integer,
     [](const problem &p) { return number_value(static_cast<long long>(p.max_vm_size) * 1024); }},
    {"mlB", value_kind::integer,
     [](const problem &p) {
         return number_value(static_cast<long long>(p.max_vm_size) * 1048576);
     }},
    {"tl", value_kind::integer, [](const problem &p) { return number_value(p.time_limit / 1000); }},
    {"tlms", value_kind::integer, [](const problem &p) { return number_value(p.time_limit); }},
    {"jtl", value_kind::integer,
     [](const problem &p) {
         return p.java_time_adj ? number_value(p.java_time_adj / 1000) : nothing();
     }},
    {"jtlms", value_kind::integer,
     [](const problem &p) { return p.java_time_adj ? number_value(p.java_time_adj) : nothing(); }},
    {"interactor", value_kind::text,
     [](const problem &p) {
         return p.has_interactor ? text_value(field(p.interactor_cmd)) : nothing();
     }},
    {"rtl", value_kind::integer,
     [](const problem &p) {
         return p.real_time_limit ? number_value(p.real_time_limit) : nothing();
     }},
    {"inputfile_ej", value_kind::text,
     [](const problem &p) { return file_value(field(p.input_file), "stdin", "use_stdin"); }},
    {"inputfile_ts", value_kind::text,
     [](const problem &p) { return file_value(field(p.input_file), "stdin", "con"); }},
    {"outputfile_ej", value_kind::text,
     [](const problem &p) { return file_value(field(p.output_file), "stdout", "use_stdout"); }},
    {"outputfile_ts", value_kind::text,
     [](const problem &p) { return file_value(field(p.output_file), "stdout", "con"); }},
    {"checker", value_kind::text,
     [](const problem &p) {
         if (p.checker_id == 0)
             return nothing();
         char text[1000];
         write_ej_checker(p.checker_id, field(p.checker_file).c_str(), text);
         key_value v = text_value(text);
         v.separator = false; // the checker lines end with their own newline
         return v;
     }},
};

// A template format taken apart: the literal text around its one conversion and
// the conversion rebuilt from its checked parts ("%-5lld", "%.3s").
struct checked_format {
    std::string before;
    std::string conversion;
    char letter = 0;
    std::string after;
};

const int max_digits = 4; // widths and precisions up to 9999

// Reads at most max_digits digits at *p. Returns false when more follow.
bool take_digits(const char *&p, std::string &out)
{
    int n = 0;
    for (; *p >= '0' && *p <= '9'; p++, n++) {
        if (n == max_digits)
            return false;
        out += *p;
    }
    return true;
}

// Parses the conversion that starts after a "%" at p, for a value of the given kind.
// Returns false when it does not fit the kind.
bool parse_conversion(const char *&p, value_kind kind, checked_format &f)
{
    std::string flags;
    while (*p && std::strchr("-+ #0", *p))
        flags += *p++;
    std::string conversion = "%" + flags;
    if (!take_digits(p, conversion))
        return false;
    if (*p == '.') {
        conversion += *p++;
        if (!take_digits(p, conversion))
            return false;
    }
    if (kind == value_kind::integer) {
        if (p[0] == 'l' && p[1] == 'l')
            p += 2;
        else if (p[0] == 'l')
            p++;
    }
    const char letter = *p;
    if (letter == '\0')
        return false;
    p++;
    if (kind == value_kind::text) {
        if (letter != 's' || flags.find_first_not_of('-') != std::string::npos)
            return false;
        conversion += 's';
    } else {
        if (!std::strchr("diuoxX", letter))
            return false;
        if (flags.find('#') != std::string::npos && !std::strchr("oxX", letter))
            return false;
        conversion += "ll";
        conversion += letter;
    }
    f.conversion = conversion;
    f.letter = letter;
    return true;
}

// Takes the format apart. Returns false unless it holds exactly one conversion,
// besides "%%", and that conversion fits the kind.
bool check_format(const char *format, value_kind kind, checked_format &f)
{
    bool seen = false;
    for (const char *p = format; *p;) {
        std::string &literal = seen ? f.after : f.before;
        if (*p != '%') {
            literal += *p++;
            continue;
        }
        p++;
        if (*p == '%') {
            literal += '%';
            p++;
            continue;
        }
        if (seen || !parse_conversion(p, kind, f))
            return false;
        seen = true;
    }
    return seen;
}

// Prints the value through the rebuilt conversion, between the literal texts.
std::string apply_format(const checked_format &f, const key_value &v)
{
    const char *const conversion = f.conversion.c_str();
    const auto print = [&](char *dst, size_t size) {
        if (f.letter == 's')
            return std::snprintf(dst, size, conversion, v.text.c_str());
        if (f.letter == 'd' || f.letter == 'i')
            return std::snprintf(dst, size, conversion, v.number);
        return std::snprintf(dst, size, conversion, static_cast<unsigned long long>(v.number));
    };
    const int n = print(nullptr, 0);
    if (n < 0)
        return f.before + f.after;
    std::string out(static_cast<size_t>(n) + 1, '\0');
    print(&out[0], out.size());
    out.resize(static_cast<size_t>(n));
    return f.before + out + f.after;
}

// A directive split into its separator, key and format (null when it has no colon).
struct directive {
    char separator;
    std::string key;
    const char *format;
};

directive split_directive(const std::string &line)
{
    directive d;
    size_t start = 1;
    d.separator = '\n';
    if (line.size() > 1 && line[1] == '@') {
        d.separator = ' ';
        start = 2;
    }
    const size_t colon = line.find(':', start);
    if (colon == std::string::npos) {
        d.key = line.substr(start);
        d.format = nullptr;
    } else {
        d.key = line.substr(start, colon - start);
        d.format = line.c_str() + colon + 1;
    }
    return d;
}

// Writes what the key gives: a fixed text, or the value through the checked format,
// then the separator; nothing when the key gives nothing or the format does not fit.
void write_value(FILE *out, const directive &d, value_kind kind, const key_value &v)
{
    if (!v.present)
        return;
    std::string text;
    if (kind == value_kind::fixed) {
        text = v.text;
    } else {
        checked_format f;
        if (!d.format || !check_format(d.format, kind, f))
            return;
        text = v.formatted ? apply_format(f, v) : v.text;
    }
    std::fputs(text.c_str(), out);
    if (v.separator)
        std::fputc(d.separator, out);
}

// Carries out a directive outside the problem block. Returns true when it opens
// the block.
bool contest_directive(FILE *out, const std::string &line, const contest &c)
{
    const directive d = split_directive(line);
    if (d.key == "problems")
        return true;
    for (const contest_key &k : contest_keys)
        if (d.key == k.name) {
            write_value(out, d, k.kind, k.get(c));
            break;
        }
    return false;
}

void problem_directive(FILE *out, const std::string &line, const problem &p)
{
    const directive d = split_directive(line);
    for (const problem_key &k : problem_keys)
        if (d.key == k.name) {
            write_value(out, d, k.kind, k.get(p));
            break;
        }
}

bool is_directive(const std::string &line)
{
    return !line.empty() && line[0] == '@';
}

void write_block(FILE *out, const std::vector<std::string> &block, const contest &c)
{
    int count = c.problem_count;
    if (count > MAX_PROBLEMS)
        count = MAX_PROBLEMS;
    for (int i = 0; i < count; i++) {
        std::fputc('\n', out);
        for (const std::string &line : block) {
            if (is_directive(line)) {
                problem_directive(out, line, c.problem_table[i]);
            } else {
                std::fputs(line.c_str(), out);
                std::fputc('\n', out);
            }
        }
        std::fputc('\n', out);
    }
}

} // namespace

int contest_export_configs(const contest *c, const char *template_path, const char *output_path)
{
    if (!c || !template_path || !output_path)
        return -1;
    std::vector<std::string> lines;
    {
        const file_ptr in(std::fopen(template_path, "r"));
        if (!in)
            return -1;
        char line[1000];
        while (std::fgets(line, sizeof line, in.get())) {
            norm(line);
            lines.emplace_back(line);
        }
        if (std::ferror(in.get()))
            return -1;
    }

    FILE *const out = std::fopen(output_path, "w");
    if (!out)
        return -1;
    bool collecting = false;
    std::vector<std::string> block;
    for (const std::string &line : lines) {
        if (collecting) {
            if (ishead(line.c_str(), "@endprob")) {
                write_block(out, block, *c);
                block.clear();
                collecting = false;
            } else {
                block.push_back(line);
            }
        } else if (is_directive(line)) {
            collecting = contest_directive(out, line, *c);
        } else {
            std::fputs(line.c_str(), out);
            std::fputc('\n', out);
        }
    }
    const bool write_failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || write_failed)
        return -1;
    return 0;
}
