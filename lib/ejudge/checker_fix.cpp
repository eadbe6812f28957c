// checker_fix.cpp - makes a checker source build with more than one compiler.
//
// Two passes over the source. The first, over trimmed lines with their blank runs
// collapsed, gathers facts: which standard headers are included, whether testlib is
// used, whether __int64 is used without a definition, and whether 64-bit printf
// conversions occur outside comment lines without the source defining one of its
// own in a #define line. The output then gets the missing headers, the __int64
// typedef and the INT64/UNS64 macro block as the facts require, and the second pass
// copies the lines as read, splitting each string literal around a 64-bit
// conversion into adjacent literals and the macro name, which the compiler joins
// again.
//
// The source is read whole into memory before the output is created, so fixing a
// file in place loses nothing.
#include "ejudge/checker_fix.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/internal/file_ptr.h"
#include "xml/text_norm.h"

const fix_conversion fix_conversions[FIX_CONVERSIONS] = {
    {"%Ld", "INT64", 3},  {"%Lu", "UNS64", 3},   {"%lld", "INT64", 4},
    {"%llu", "UNS64", 4}, {"%I64d", "INT64", 5}, {"%I64u", "UNS64", 5},
};

namespace
{

// One read of the source: at most 9999 characters, a longer line comes in pieces.
// The word after "#include" is read into a buffer as large as the line, so it is
// never cut.
enum { LINE_SIZE = 10000 };
const char include_pattern[] = "#include %9999s";
static_assert(LINE_SIZE == 10000, "width 9999 above");

const char macro_block[] = "#if ( _WIN32 || __WIN32__ || _WIN64 || __WIN64__ )\n"
                           "#define INT64 \"%I64d\"\n"
                           "#else\n"
                           "#define INT64 \"%lld\"\n"
                           "#endif\n"
                           "\n"
                           "#if ( _WIN32 || __WIN32__ || _WIN64 || __WIN64__ )\n"
                           "#define UNS64 \"%I64u\"\n"
                           "#else\n"
                           "#define UNS64 \"%llu\"\n"
                           "#endif\n";

struct source_facts {
    bool uses_testlib = false;
    bool has_stdio = false;
    bool has_stdlib = false;
    bool has_string = false;
    bool has_algorithm = false;
    int int64_state = 0;  // 1 used, -1 defined by the source (final)
    int format_state = 0; // 1 conversions to replace, -1 the source defines one (final)
};

bool contains(const char *text, const char *part)
{
    return std::strstr(text, part) != nullptr;
}

// For an include line, trimmed and with its blank runs collapsed: reads the name
// after "#include" into word (LINE_SIZE bytes). Returns false for any other line.
bool include_word(const char *line, char *word)
{
    return ishead(line, "#include") && std::sscanf(line, include_pattern, word) == 1;
}

// Whether the source line, as read, includes testlib: the header written at the top
// takes its place. Only the included name counts, so an include of another header
// that mentions testlib.h in a comment stays.
bool includes_testlib(const std::string &line)
{
    if (line.size() >= LINE_SIZE)
        return false;
    char normalised[LINE_SIZE];
    char word[LINE_SIZE];
    std::memcpy(normalised, line.c_str(), line.size() + 1);
    norm_ds(normalised);
    return include_word(normalised, word) && contains(word, "testlib.h");
}

void note_include(const char *line, source_facts &f)
{
    char word[LINE_SIZE];
    if (!include_word(line, word))
        return;
    if (contains(word, "testlib.h"))
        f.uses_testlib = true;
    if (contains(word, "stdio.h") || contains(word, "cstdio"))
        f.has_stdio = true;
    if (contains(word, "stdlib.h") || contains(word, "cstdlib"))
        f.has_stdlib = true;
    if (contains(word, "string.h") || contains(word, "cstring"))
        f.has_string = true;
    if (contains(word, "algorithm"))
        f.has_algorithm = true;
}

// Gathers the facts of one line, trimmed and with its blank runs collapsed.
void note_line(const char *line, source_facts &f)
{
    note_include(line, f);

    if (contains(line, "__int64")) {
        if ((ishead(line, "typedef") && !ishead(line, "typedef __int64")) ||
            ishead(line, "#define __int64"))
            f.int64_state = -1;
        if (f.int64_state != -1)
            f.int64_state = 1;
    }

    if (contains(line, "%I64d") || contains(line, "%I64u")) {
        if (ishead(line, "#define"))
            f.format_state = -1;
        else if (ishead(line, "//"))
            return;
        else if (f.format_state != -1)
            f.format_state = 1;
    }

    if (contains(line, "%Ld") || contains(line, "%Lu") || contains(line, "%llu") ||
        contains(line, "%lld")) {
        if (ishead(line, "#define"))
            f.format_state = -1;
        if (!ishead(line, "//") && f.format_state != -1)
            f.format_state = 1;
    }
}

void write_header(FILE *out, const source_facts &f)
{
    if (f.uses_testlib) {
        std::fputs("#include \"testlib.h\"\n", out);
    } else {
        if (!f.has_stdio)
            std::fputs("#include <stdio.h>\n", out);
        if (!f.has_stdlib)
            std::fputs("#include <stdlib.h>\n", out);
        if (!f.has_string)
            std::fputs("#include <string.h>\n", out);
        if (!f.has_algorithm)
            std::fputs("#include <algorithm>\n", out);
    }
    if (f.int64_state == 1)
        std::fputs("typedef long long __int64;\n", out);
    if (f.format_state == 1)
        std::fputs(macro_block, out);
}

// Copies line with its 64-bit conversions replaced by their macros. B, the
// character before a conversion, counts only inside the part not yet copied; a
// double quote there or as A, the character after it, is taken into the split.
void write_replaced(FILE *out, const std::string &line)
{
    const char *rest = line.c_str();
    int row = 0;
    for (const char *conv; (conv = qor_strsetstr(rest, fix_conversions, FIX_CONVERSIONS, &row));) {
        const fix_conversion &c = fix_conversions[row];
        const char *const after = conv + c.length;
        const bool quote_before = conv > rest && conv[-1] == '"';
        const bool quote_after = *after == '"';
        const char *const copy_end = quote_before ? conv - 1 : conv;
        std::fwrite(rest, 1, static_cast<size_t>(copy_end - rest), out);
        if (quote_before && quote_after)
            std::fputs(c.replacement, out);
        else if (quote_before)
            std::fprintf(out, "%s \"", c.replacement);
        else if (quote_after)
            std::fprintf(out, "\" %s", c.replacement);
        else
            std::fprintf(out, "\" %s \"", c.replacement);
        rest = quote_after ? after + 1 : after;
    }
    std::fputs(rest, out);
}

} // namespace

const char *qor_strsetstr(const char *text, const fix_conversion *table, int n_rows, int *row)
{
    std::fputs("in\n", stderr);
    const char *best = nullptr;
    int best_row = 0;
    if (text && table) {
        for (int i = 0; i < n_rows; i++) {
            const char *const found = std::strstr(text, table[i].pattern);
            if (found && (!best || found < best)) {
                best = found;
                best_row = i;
            }
        }
    }
    if (row)
        *row = best_row;
    return best;
}

int qor_fix_cpp_code(const char *src_path, const char *out_path)
{
    if (!src_path || !out_path)
        return -1;
    std::vector<std::string> lines;
    source_facts facts;
    {
        char line_buf[LINE_SIZE];
        const file_ptr in(std::fopen(src_path, "r"));
        if (!in)
            return -1;
        while (std::fgets(line_buf, sizeof line_buf, in.get())) {
            lines.emplace_back(line_buf);
            norm_ds(line_buf);
            note_line(line_buf, facts);
        }
        if (std::ferror(in.get()))
            return -1;
    }

    FILE *const out = std::fopen(out_path, "w");
    if (!out)
        return -1;
    write_header(out, facts);
    for (const std::string &line : lines) {
        if (includes_testlib(line))
            continue;
        if (facts.format_state != 1)
            std::fputs(line.c_str(), out);
        else
            write_replaced(out, line);
    }
    const bool write_failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || write_failed)
        return -1;
    return 0;
}
