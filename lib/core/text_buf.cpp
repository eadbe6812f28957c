// core/text_buf.cpp - growable text buffers, string helpers and the library warning.
//
// Every buffer operation first makes sure the block is tracked, so it never reads
// or resizes memory it does not own, and computes the new size in 64 bits, so a
// result longer than a block can hold is refused instead of wrapping. When the text
// being added lies inside the buffer itself, it is copied aside before the buffer is
// resized, since the resize may move or free the old block.
#include "core/text_buf.h"

#include "core/tracked_mem.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Largest string length a tracked block (int32_t size, terminator included) holds.
constexpr uint64_t max_text_len = INT32_MAX - 1;

bool points_into(const char *block, size_t block_len, const char *s)
{
    const auto b = reinterpret_cast<uintptr_t>(block);
    const auto p = reinterpret_cast<uintptr_t>(s);
    return p >= b && p <= b + block_len;
}

// A new tracked block holding the len bytes at s and a terminator, or null.
char *new_text(const char *s, size_t len)
{
    if (len > max_text_len)
        return nullptr;
    char *const t = static_cast<char *>(qor_alloc(static_cast<int32_t>(len + 1)));
    if (!t)
        return nullptr;
    std::memcpy(t, s, len);
    t[len] = '\0';
    return t;
}

// Knuth-Morris-Pratt failure table: fail[i] is the length of the longest proper
// border of the first i + 1 terminator characters.
std::vector<size_t> border_table(const char *term, size_t len)
{
    std::vector<size_t> fail(len, 0);
    size_t k = 0;
    for (size_t i = 1; i < len; i++) {
        while (k > 0 && term[i] != term[k])
            k = fail[k - 1];
        if (term[i] == term[k])
            k++;
        fail[i] = k;
    }
    return fail;
}

// Puts s before position pos (pos <= old_len) of the tracked text *text, which holds
// old_len characters. Returns 1 with *text set to the grown block, or 0 with the
// text unchanged when the result would be too long or memory runs out.
int put_text(char **text, size_t old_len, size_t pos, const char *s)
{
    const size_t add_len = std::strlen(s);
    if (static_cast<uint64_t>(old_len) + add_len > max_text_len)
        return 0;
    std::string aside;
    if (points_into(*text, old_len, s)) {
        aside.assign(s, add_len);
        s = aside.c_str();
    }
    char *const t =
        static_cast<char *>(qor_realloc(*text, static_cast<int32_t>(old_len + add_len + 1)));
    if (!t)
        return 0;
    std::memmove(t + pos + add_len, t + pos, old_len - pos + 1);
    std::memcpy(t + pos, s, add_len);
    *text = t;
    return 1;
}

} // namespace

int qor_text_join(char **text, const char *s)
{
    if (!text || !s)
        return 0;
    if (!*text) {
        char *const t = new_text(s, std::strlen(s));
        if (!t)
            return 0;
        *text = t;
        return 1;
    }
    if (!qor_is_allocated(*text))
        return 0;
    const size_t old_len = std::strlen(*text);
    return put_text(text, old_len, old_len, s);
}

char *qor_text_read(const char *terminator, FILE *in)
{
    if (!in)
        return nullptr;
    const char *const term = terminator ? terminator : "";
    const size_t term_len = std::strlen(term);
    const std::vector<size_t> fail = border_table(term, term_len);

    // The result keeps every character read; once the whole terminator has been
    // matched its characters are taken off the end again.
    std::string result;
    size_t matched = 0;
    int ch;
    while ((ch = std::getc(in)) != EOF) {
        if (result.size() >= max_text_len + term_len)
            return nullptr;
        const char c = static_cast<char>(ch);
        result.push_back(c);
        if (term_len == 0)
            continue;
        while (matched > 0 && c != term[matched])
            matched = fail[matched - 1];
        if (c == term[matched])
            matched++;
        if (matched == term_len) {
            result.resize(result.size() - term_len);
            break;
        }
    }
    if (result.empty())
        return nullptr;
    return new_text(result.data(), result.size());
}

int qor_text_cut(char **text, uint32_t pos, uint32_t count)
{
    if (!text || !*text || !qor_is_allocated(*text))
        return 0;
    char *const t = *text;
    const size_t len = std::strlen(t);
    if (pos >= len)
        return 0;
    const size_t tail_start = static_cast<uint64_t>(pos) + count;
    size_t new_len = pos;
    if (tail_start < len) {
        std::memmove(t + pos, t + tail_start, len - tail_start);
        new_len = len - count;
    }
    t[new_len] = '\0';
    // Shrinking to new_len + 1 <= len cannot fail in a way that loses the text:
    // on failure the old, larger block stays tracked and already holds the result.
    char *const shrunk = static_cast<char *>(qor_realloc(t, static_cast<int32_t>(new_len + 1)));
    if (shrunk)
        *text = shrunk;
    return 1;
}

int qor_text_insert(char **text, uint32_t pos, const char *s)
{
    if (!text || !s || !*text || !qor_is_allocated(*text))
        return 0;
    const size_t old_len = std::strlen(*text);
    if (pos > old_len)
        return 0;
    return put_text(text, old_len, pos, s);
}

const char *qor_text_match_pattern(const char *data, const char *pattern, int32_t *offset)
{
    if (!data || !pattern || !offset || *pattern == '\0' || *offset < 0)
        return nullptr;
    const size_t start = static_cast<size_t>(*offset);
    // The offset may stand on the terminator at most; look no further than that.
    if (std::memchr(data, '\0', start) != nullptr)
        return nullptr;
    const char *const found = std::strstr(data + start, pattern);
    if (!found)
        return nullptr;
    const ptrdiff_t k = found - data;
    if (k >= INT32_MAX)
        return nullptr;
    *offset = static_cast<int32_t>(k + 1);
    return found;
}

char *qor_text_match_pattern(char *data, const char *pattern, int32_t *offset)
{
    return const_cast<char *>(
        qor_text_match_pattern(static_cast<const char *>(data), pattern, offset));
}

int strremove(char *s, const char *pattern)
{
    if (!s || !pattern || *pattern == '\0')
        return 0;
    char *const found = std::strstr(s, pattern);
    if (!found)
        return 0;
    const size_t pat_len = std::strlen(pattern);
    std::memmove(found, found + pat_len, std::strlen(found + pat_len) + 1);
    return 0;
}

int qor_warn(const char *message)
{
    std::fprintf(stderr, "qor_lib warning:: %s\n", message ? message : "");
    return 0;
}
