// fuzz_cgi.cpp - request text through parse_cgi() and the parameter getters.
//
// The input, up to its first zero byte, is a request text. It is parsed into a
// list of its own, compared with a plain model of the splitting and decoding
// rules, looked up with every getter and buffer sizes around the value lengths,
// parsed a second time onto the end of the same list (which grows it across a
// chunk for long requests), and finally read into the global list, where one
// parameter is replaced and one added. Everything is released at the end so that
// runs do not pile up tracked blocks.
#include "core/tracked_mem.h"
#include "fuzz_check.h"
#include "web/cgi_params.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace
{

// Gives the value of a hex digit in either case, or -1, which model_decode() takes to mean that
// the '%' before it starts no escape.
int hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes one value: "%41+b" becomes "A b". An incomplete or malformed escape is copied as it
// stands, so "%4" and "%zz" come out unchanged. The result ends at the first zero byte, as the C
// strings it is compared with do: "a%00b" gives "a".
std::string model_decode(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out.substr(0, out.find('\0'));
}

// Splits at '&' and stops at a line feed, the end of the text or an empty token, so "a=1&&b=2"
// yields just a. Values are decoded but names are not, and duplicate names stay in order.
std::vector<std::pair<std::string, std::string>> model_parse(const std::string &text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t p = 0;
    for (;;) {
        const size_t end = text.find_first_of("&\n", p);
        const size_t stop = end == std::string::npos ? text.size() : end;
        if (stop == p)
            break;
        const std::string token = text.substr(p, stop - p);
        // Only the first '=' splits: "a=b=c" is name "a" with value "b=c".
        const size_t eq = token.find('=');
        if (eq == std::string::npos)
            pairs.emplace_back(token, std::string());
        else
            pairs.emplace_back(token.substr(0, eq), model_decode(token.substr(eq + 1)));
        if (stop == text.size() || text[stop] != '&')
            break;
        p = stop + 1;
    }
    return pairs;
}

// Names, values and the array are separate blocks. The array goes last because it holds the
// pointers to the others.
void release(cgivar *list, int count)
{
    for (int i = 0; list && i < count; ++i) {
        FUZZ_CHECK(qor_free(list[i].name) == 0);
        FUZZ_CHECK(qor_free(list[i].value) == 0);
    }
    if (list)
        FUZZ_CHECK(qor_free(list) == 0);
}

// The first value the model gives name, or null.
const std::string *model_find(const std::vector<std::pair<std::string, std::string>> &pairs,
                              const std::string &name)
{
    for (const auto &p : pairs)
        if (p.first == name)
            return &p.second;
    return nullptr;
}

void check_getters(const cgivar *list, int count,
                   const std::vector<std::pair<std::string, std::string>> &pairs,
                   const std::string &name)
{
    const std::string *const want = model_find(pairs, name);
    const size_t vlen = want ? want->size() : 0;
    // For "abc" these are 1, 2, 3, 4 and 5: cut short, one byte too small for the terminator,
    // exact, and one to spare. An empty value makes the third size 0, which the loop skips.
    const int sizes[] = {1, 2, static_cast<int>(vlen), static_cast<int>(vlen) + 1,
                         static_cast<int>(vlen) + 2};
    for (const int size : sizes) {
        if (size <= 0)
            continue;
        std::vector<char> dst = fuzz_buffer(size);
        const int got = getcgikey(dst.data(), static_cast<size_t>(size), list, count, name.c_str());
        FUZZ_CHECK(got == (want ? 0 : -1));
        if (!want) {
            FUZZ_CHECK(dst[0] == 'x');
            continue;
        }
        // getcgikey() must terminate even a cut value: "abc" in 3 bytes reads back as "ab".
        FUZZ_CHECK(want->substr(0, static_cast<size_t>(size) - 1) == dst.data());

        std::vector<char> fixed = fuzz_buffer(size);
        FUZZ_CHECK(getncgikey(fixed.data(), list, count, name.c_str(), size) == 0);
        // getncgikey() pads with zeros but need not terminate: "abc" fills 3 bytes with no zero,
        // and 5 bytes as "abc" and two zeros.
        for (int i = 0; i < size; ++i)
            FUZZ_CHECK(fixed[i] == (static_cast<size_t>(i) < vlen ? (*want)[i] : '\0'));
    }
    char *copy = nullptr;
    const int got = getcgikey_alloc(&copy, list, count, name.c_str());
    FUZZ_CHECK(got == (want ? 0 : -1));
    if (want) {
        FUZZ_CHECK(copy && *want == copy);
        FUZZ_CHECK(qor_free(copy) == 0);
    } else {
        FUZZ_CHECK(copy == nullptr);
    }
    // With size 0 the return value still tells whether the name exists, but nothing may be
    // written.
    char untouched = 'x';
    FUZZ_CHECK(getncgikey(&untouched, list, count, name.c_str(), 0) == (want ? 0 : -1));
    FUZZ_CHECK(untouched == 'x');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input has no guaranteed terminator, so the search for a zero byte is bounded by size.
    const std::string text(reinterpret_cast<const char *>(data),
                           strnlen(reinterpret_cast<const char *>(data), size));
    const auto pairs = model_parse(text);

    cgivar *list = nullptr;
    const int count = parse_cgi(text.c_str(), &list, 0);
    FUZZ_CHECK(count == static_cast<int>(pairs.size()));
    for (int i = 0; i < count; ++i) {
        FUZZ_CHECK(pairs[i].first == list[i].name);
        FUZZ_CHECK(pairs[i].second == list[i].value);
        // Strictly greater, which leaves room for the terminating zero.
        FUZZ_CHECK(list[i].value_size > static_cast<int>(pairs[i].second.size()));
    }
    std::vector<std::string> names = {"", "a", "submit"};
    for (size_t i = 0; i < pairs.size() && i < 4; ++i)
        names.push_back(pairs[i].first);
    for (const std::string &name : names)
        check_getters(list, count, pairs, name);
    FUZZ_CHECK(getcgikey(nullptr, 0, list, -1, "a") == -1);

    const int twice = parse_cgi(text.c_str(), &list, count);
    FUZZ_CHECK(twice == 2 * count);
    for (int i = 0; i < count; ++i) {
        FUZZ_CHECK(pairs[i].first == list[count + i].name);
        FUZZ_CHECK(pairs[i].second == list[count + i].value);
    }
    // The same pairs still serve as the model, since lookups return the first match and the second
    // half repeats the first.
    for (const std::string &name : names)
        check_getters(list, twice, pairs, name);
    release(list, twice);

    params = nullptr;
    n_params = parse_cgi(text.c_str(), &params, 0);
    FUZZ_CHECK(n_params == count);
    const std::string replaced = names.back() + "=" + text;
    FUZZ_CHECK(modcgikey(names.back().c_str(), replaced.c_str(), params) == 0);
    char *value = nullptr;
    FUZZ_CHECK(getcgikey_alloc(&value, params, n_params, names.back().c_str()) == 0);
    FUZZ_CHECK(value && replaced == value);
    qor_free(value);
    // Read after modcgikey(): for a request without pairs the name is "submit", which was not in
    // the list, yet the lookup above must find it.
    const int before = n_params;
    FUZZ_CHECK(addcgikey(text.c_str(), text.c_str()) == before + 1);
    FUZZ_CHECK(getcgikey_alloc(&value, params, n_params, text.c_str()) == 0);
    // Only non-null is required, because an earlier parameter may have this name: for the text
    // "a", that entry answers first.
    FUZZ_CHECK(value != nullptr);
    qor_free(value);
    release(params, n_params);
    params = nullptr;
    n_params = 0;

    // The text must not be empty, or the loop below would never end. A refused request must leave
    // the list null, so there is nothing to release.
    if (!text.empty() && text[0] == '~') {
        std::string huge;
        while (huge.size() <= CGI_MAX_REQUEST)
            huge += text;
        cgivar *none = nullptr;
        FUZZ_CHECK(parse_cgi(huge.c_str(), &none, 0) == -1 && none == nullptr);
    }
    return 0;
}
