// cgi_params.cpp - reading, looking up and changing the request parameters.
//
// A request text is cut into pairs at '&' (a newline or an empty pair ends it),
// each pair at its first '='; the value is decoded once in a work buffer and the
// entry gets storage of exactly its own name and value plus one spare byte.
// Storage always changes hands by allocating the new block, copying and only
// then releasing the old one, so a failed allocation leaves the list and its
// values as they were.
#include "web/cgi_params.h"

#include "core/internal/field_copy.h"
#include "core/internal/number_scan.h"
#include "core/tracked_mem.h"
#include "web/web_private.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

cgivar *params = nullptr;
int n_params = 0;
const char *qor_ip = nullptr;
const char *qor_servername = nullptr;
const char *qor_ownname = nullptr;
const char *qor_view = nullptr;

namespace
{

// Decodes src (n bytes) into dst, which holds at least n + 1 bytes: '+' becomes
// a space, '%' with two hexadecimal digits the byte they give; a '%' without
// them stays. A decoded byte is not looked at again. Returns the length written.
size_t decode_value(char *dst, const char *src, const size_t n)
{
    size_t out = 0;
    for (size_t i = 0; i < n; ++i) {
        const char ch = src[i];
        if (ch == '+') {
            dst[out++] = ' ';
        } else if (ch == '%' && i + 2 < n && hex_digit_value(src[i + 1]) >= 0 &&
                   hex_digit_value(src[i + 2]) >= 0) {
            dst[out++] =
                static_cast<char>(hex_digit_value(src[i + 1]) * 16 + hex_digit_value(src[i + 2]));
            i += 2;
        } else {
            dst[out++] = ch;
        }
    }
    dst[out] = '\0';
    return out;
}

// Returns a tracked block of new_size bytes holding the first keep bytes of old
// (which is released), or null with old untouched.
void *move_block(void *old, const size_t keep, const size_t new_size)
{
    if (new_size > INT32_MAX)
        return nullptr;
    void *const fresh = qor_alloc(static_cast<int32_t>(new_size));
    if (!fresh)
        return nullptr;
    if (old && keep > 0)
        std::memcpy(fresh, old, keep);
    if (old)
        qor_free(old);
    return fresh;
}

int find_entry(const cgivar *list, const int count, const char *name)
{
    if (!list || !name)
        return -1;
    for (int i = 0; i < count; ++i)
        if (list[i].name && std::strcmp(list[i].name, name) == 0)
            return i;
    return -1;
}

// Makes entry `index` of *list with name room for name and value room for
// value_room characters, and copies both. Returns 0 or -1 (no memory).
int make_entry(cgivar **list, const int index, const char *name, const char *value,
               const size_t value_room)
{
    const size_t name_len = std::strlen(name);
    if (name_len > INT32_MAX - 2 || value_room > INT32_MAX - 2)
        return -1;
    if (new_cgivar(list, index, static_cast<int>(name_len), static_cast<int>(value_room)) != 0)
        return -1;
    cgivar &e = (*list)[index];
    copy_field(e.name, name_len + 1, name);
    copy_field(e.value, static_cast<size_t>(e.value_size), value);
    return 0;
}

// The number of pairs parse_cgi makes of text: up to the first empty pair or the
// first newline.
size_t count_pairs(const char *p)
{
    size_t n = 0;
    while (*p && *p != '&' && *p != '\n') {
        const size_t token_len = std::strcspn(p, "&\n");
        n++;
        if (p[token_len] != '&')
            break;
        p += token_len + 1;
    }
    return n;
}

size_t chunks_for(size_t count)
{
    return (count + CGI_LIST_CHUNK - 1) / CGI_LIST_CHUNK * CGI_LIST_CHUNK;
}

// Grows *list at once to the capacity that making entries start .. start + n - 1
// one by one would leave (the growth rule), so that a long request moves the list
// once instead of once per chunk. Returns 0, or -1 when no memory is left.
int reserve_entries(cgivar **list, size_t start, size_t n)
{
    if (n == 0)
        return 0;
    const size_t now = !*list                        ? 0
                       : start == 0                  ? 0
                       : start % CGI_LIST_CHUNK == 0 ? start
                                                     : chunks_for(start);
    const size_t capacity = chunks_for(start + n);
    if (capacity <= now)
        return 0;
    if (capacity > INT32_MAX / sizeof(cgivar))
        return -1;
    const size_t keep = *list ? start : 0;
    void *const grown = move_block(*list, keep * sizeof(cgivar), capacity * sizeof(cgivar));
    if (!grown)
        return -1;
    *list = static_cast<cgivar *>(grown);
    std::memset(*list + keep, 0, (capacity - keep) * sizeof(cgivar));
    return 0;
}

// Gives entry e name storage of name_len + 1 and value storage of value_len + 1
// bytes. Returns 0, or -1 when no memory is left (e unchanged).
int give_storage(cgivar &e, const int name_len, const int value_len)
{
    char *const name = static_cast<char *>(qor_alloc(name_len + 1));
    char *const value = name ? static_cast<char *>(qor_alloc(value_len + 1)) : nullptr;
    if (!value) {
        qor_free(name);
        return -1;
    }
    e.name = name;
    e.value = value;
    e.value_size = value_len + 1;
    return 0;
}

// Reads CONTENT_LENGTH: 1 with *n set for a non-negative decimal number (values
// beyond CGI_MAX_REQUEST are reported as CGI_MAX_REQUEST + 1), 0 for anything else.
int content_length(const char *text, long *n)
{
    if (!text || !std::isdigit(static_cast<unsigned char>(*text)))
        return 0;
    size_t end = 0;
    long long v = 0;
    if (!scan_signed(text, &end, &v) || text[end] != '\0')
        return 0;
    *n = v > CGI_MAX_REQUEST ? CGI_MAX_REQUEST + 1 : static_cast<long>(v);
    return 1;
}

// Reads up to n bytes of standard input as the body and parses it into params.
// Returns the new count, or -1.
int read_body(const long n)
{
    if (n > CGI_MAX_REQUEST)
        return -1;
    char *const body = static_cast<char *>(qor_alloc(static_cast<int32_t>(n + 1)));
    if (!body)
        return -1;
    size_t got = 0;
    while (got < static_cast<size_t>(n)) {
        const size_t read = std::fread(body + got, 1, static_cast<size_t>(n) - got, stdin);
        if (read == 0)
            break;
        got += read;
    }
    body[got] = '\0';
    const int count = parse_cgi(body, &params, 0);
    qor_free(body);
    return count;
}

} // namespace

int new_cgivar(cgivar **list, const int index, const int name_len, const int value_len)
{
    if (!list || index < 0 || name_len < 0 || value_len < 0 || name_len > INT32_MAX - 1 ||
        value_len > INT32_MAX - 1)
        return -1;
    const size_t idx = static_cast<size_t>(index);
    if (!*list || idx % CGI_LIST_CHUNK == 0) {
        // A list reaches a multiple of the chunk only when it is full, so the
        // entries kept are exactly those below index. The new entries start
        // empty (null name), which a lookup skips.
        const size_t capacity = (idx / CGI_LIST_CHUNK + 1) * CGI_LIST_CHUNK;
        const size_t keep = *list ? idx : 0;
        void *const grown = move_block(*list, keep * sizeof(cgivar), capacity * sizeof(cgivar));
        if (!grown)
            return -1;
        *list = static_cast<cgivar *>(grown);
        std::memset(*list + keep, 0, (capacity - keep) * sizeof(cgivar));
    }
    return give_storage((*list)[idx], name_len, value_len);
}

int parse_cgi(const char *text, cgivar **list, const int start)
{
    if (start < 0 || !list)
        return -1;
    if (!text)
        return start;
    const size_t len = std::strlen(text);
    if (len > CGI_MAX_REQUEST)
        return -1;
    std::string value(len + 2, '\0');
    // a pair needs at least one byte of text, so the count fits the int range
    const size_t n_pairs = count_pairs(text);
    if (reserve_entries(list, static_cast<size_t>(start), n_pairs) != 0)
        return start;
    int made = 0;
    const char *p = text;
    while (*p && *p != '&' && *p != '\n') {
        const size_t token_len = std::strcspn(p, "&\n");
        const bool last = p[token_len] != '&';
        const char *const eq = static_cast<const char *>(std::memchr(p, '=', token_len));
        const size_t name_len = eq ? static_cast<size_t>(eq - p) : token_len;
        const size_t value_len = eq ? decode_value(&value[0], eq + 1, token_len - name_len - 1) : 0;
        value[value_len] = '\0';
        const int index = start + made;
        cgivar &e = (*list)[index];
        if (give_storage(e, static_cast<int>(name_len + 1), static_cast<int>(value_len + 1)) != 0)
            break;
        copy_field_n(e.name, name_len + 2, p, name_len);
        copy_field_n(e.value, static_cast<size_t>(e.value_size), value.data(), value_len);
        ++made;
        if (last)
            break;
        p += token_len + 1;
    }
    return start + made;
}

int qor_cgi_init()
{
    qor_ip = std::getenv("REMOTE_ADDR");
    const char *const query = std::getenv("QUERY_STRING");
    qor_servername = std::getenv("SERVER_NAME");
    qor_ownname = std::getenv("SCRIPT_NAME");
    in_cgi = 1;
    const char *const length = std::getenv("CONTENT_LENGTH");

    n_params = 0;
    long n = 0;
    if (content_length(length, &n))
        n_params = read_body(n);
    if (query && *query && n_params >= 0)
        n_params = parse_cgi(query, &params, n_params);
    return n_params < 0 ? -1 : 0;
}

int addcgikey(const char *name, const char *value)
{
    if (n_params < 0)
        n_params = 0;
    const char *const v = value ? value : "";
    const size_t len = std::strlen(v);
    const size_t room = CGI_VALUE_ROOM;
    if (make_entry(&params, n_params, name ? name : "", v, len > room ? len : room) != 0)
        return -1;
    return ++n_params;
}

int modcgikey(const char *name, const char *value, cgivar *list)
{
    if (n_params < 0)
        n_params = 0;
    const int i = find_entry(list, n_params, name);
    if (i < 0)
        return addcgikey(name, value) < 0 ? -1 : 0;
    cgivar &e = list[i];
    const char *const v = value ? value : "";
    const size_t len = std::strlen(v);
    if (len + 1 > static_cast<size_t>(e.value_size)) {
        void *const grown = move_block(e.value, 0, len + 1);
        if (!grown)
            return -1;
        e.value = static_cast<char *>(grown);
        e.value_size = static_cast<int>(len + 1);
    }
    copy_field(e.value, static_cast<size_t>(e.value_size), v);
    return 0;
}

int getcgikey(char *dst, const size_t size, const cgivar *list, const int count, const char *name)
{
    const int i = find_entry(list, count, name);
    if (i < 0)
        return -1;
    if (dst)
        copy_field(dst, size, list[i].value);
    return 0;
}

int getcgikey_alloc(char **dst, const cgivar *list, const int count, const char *name)
{
    if (!dst)
        return -1;
    *dst = nullptr;
    const int i = find_entry(list, count, name);
    if (i < 0)
        return -1;
    const size_t len = std::strlen(list[i].value);
    char *const copy = static_cast<char *>(qor_alloc(static_cast<int32_t>(len + 1)));
    if (!copy)
        return -2;
    std::memcpy(copy, list[i].value, len + 1);
    *dst = copy;
    return 0;
}

int getncgikey(char *dst, const cgivar *list, const int count, const char *name, const int size)
{
    const int i = find_entry(list, count, name);
    if (i < 0)
        return -1;
    if (!dst || size <= 0)
        return 0;
    const char *const v = list[i].value;
    const size_t n = static_cast<size_t>(size);
    size_t len = 0;
    while (len < n && v[len])
        ++len;
    std::memcpy(dst, v, len);
    std::memset(dst + len, 0, n - len);
    return 0;
}

int showcgikeys()
{
    std::printf("%d<br>\n", n_params);
    for (int i = 0; i < n_params && params; ++i) {
        print_escaped(params[i].name, "<>\"&");
        std::putchar('=');
        print_escaped(params[i].value, "<>\"&");
        std::putchar('\n');
        std::fprintf(stderr, "%s=%s\n", params[i].name, params[i].value);
    }
    return 0;
}
