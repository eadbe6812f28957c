// fuzz_text_norm.cpp - the whitespace normalisers and the name = value readers.
//
// The input is a text, optionally followed by a zero byte and a name, and by a
// second zero byte and a separator. The normalisers run on copies held in buffers
// of exactly their size and are compared with plain string models. The readers run
// with several names, separators and buffer sizes and are compared with what
// norm(), ishead() and norm_ds() make of a copy, which is how their results are
// described.
#include "fuzz_check.h"
#include "xml/text_norm.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace
{

bool blank(char c)
{
    return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32;
}

bool space_like(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string cut_trailing(std::string s)
{
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    return s;
}

std::string model_norm(const std::string &s)
{
    const std::string t = cut_trailing(s);
    size_t b = 0;
    while (b < t.size() && blank(t[b]))
        ++b;
    return t.substr(b);
}

std::string model_norm_ds(const std::string &s)
{
    std::string out;
    for (const char c : cut_trailing(s)) {
        if (!space_like(c))
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    return out;
}

std::string model_condense(const std::string &s)
{
    std::string out;
    for (const char c : cut_trailing(s))
        if (!space_like(c))
            out += c;
    return out;
}

// Runs an in-place normaliser on a copy of exactly the text's size.
std::string run_in_place(int (*fn)(char *), const std::string &s)
{
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back('\0');
    FUZZ_CHECK(fn(buf.data()) == 0);
    return std::string(buf.data());
}

void check_int_val(const std::string &text, const std::string &name, const std::string &sep)
{
    qor_err = 7;
    const int got = int_val(text.c_str(), name.c_str(), sep.c_str());
    const size_t at = text.find(sep);
    if (!ishead(text.c_str(), name.c_str()) || at == std::string::npos) {
        FUZZ_CHECK(got == 0 && qor_err == 1);
        return;
    }
    FUZZ_CHECK(qor_err == 0);
    const std::string value = model_norm_ds(text.substr(at + sep.size()));
    size_t i = 0;
    const bool negative = i < value.size() && value[i] == '-';
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        ++i;
    long long expect = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        expect = expect * 10 + (value[i] - '0');
        if (expect > 1LL + INT_MAX)
            expect = 1LL + INT_MAX;
    }
    expect = negative ? -expect : expect;
    expect = expect > INT_MAX ? INT_MAX : expect < INT_MIN ? INT_MIN : expect;
    FUZZ_CHECK(got == expect);
}

void check_str_val(const std::string &text, const std::string &name, const std::string &sep,
                   bool quoted, int len)
{
    std::vector<char> dst = fuzz_buffer(len);
    qor_err = 7;
    const int got = quoted ? qstr_val(text.c_str(), name.c_str(), sep.c_str(), dst.data(), len)
                           : str_val(text.c_str(), name.c_str(), sep.c_str(), dst.data(), len);
    const std::string kept = model_norm(text);
    const size_t at = kept.find(sep);
    if (!ishead(kept.c_str(), name.c_str()) || at == std::string::npos) {
        FUZZ_CHECK(got == 0 && qor_err == 1);
        FUZZ_CHECK(dst[0] == 'x');
        return;
    }
    FUZZ_CHECK(got == 1 && qor_err == 0);
    if (len <= 0) {
        FUZZ_CHECK(dst[0] == 'x');
        return;
    }
    std::string value = model_norm_ds(kept.substr(at + sep.size()));
    if (quoted && !value.empty() && value.front() == '"' && value.back() == '"')
        value = value.size() == 1 ? std::string() : value.substr(1, value.size() - 2);
    value = value.substr(0, static_cast<size_t>(len) - 1);
    FUZZ_CHECK(std::memchr(dst.data(), '\0', dst.size()) != nullptr);
    FUZZ_CHECK(value == dst.data());
}

// The text up to the first '=', ':' or blank: the name a line of it would carry.
std::string leading_name(const std::string &text)
{
    size_t n = 0;
    while (n < text.size() && text[n] != '=' && text[n] != ':' && !blank(text[n]))
        ++n;
    return text.substr(0, n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\0' && parts.size() < 3)
            parts.emplace_back();
        else if (data[i] != '\0')
            parts.back() += static_cast<char>(data[i]);
    }
    const std::string &text = parts[0];

    FUZZ_CHECK(run_in_place(norm, text) == model_norm(text));
    FUZZ_CHECK(run_in_place(norm_ds, text) == model_norm_ds(text));
    FUZZ_CHECK(run_in_place(condense, text) == model_condense(text));
    FUZZ_CHECK(norm(nullptr) == 0 && norm_ds(nullptr) == 0 && condense(nullptr) == 0);

    std::vector<std::string> names = {leading_name(text), model_norm(leading_name(text)), "",
                                      "max_vm_size"};
    std::vector<std::string> seps = {"=", " ", ":", ""};
    if (parts.size() > 1)
        names.push_back(parts[1]);
    if (parts.size() > 2)
        seps.push_back(parts[2]);
    const int lens[] = {-1, 0, 1, 2, 5, 64, static_cast<int>(text.size()) + 2};
    for (const std::string &name : names) {
        FUZZ_CHECK(ishead(text.c_str(), name.c_str()) == (text.compare(0, name.size(), name) == 0));
        for (const std::string &sep : seps) {
            check_int_val(text, name, sep);
            for (const int len : lens) {
                check_str_val(text, name, sep, false, len);
                check_str_val(text, name, sep, true, len);
            }
        }
    }
    char dst[4] = "abc";
    FUZZ_CHECK(str_val(nullptr, "a", "=", dst, 4) == 0 && qor_err == 1 && dst[0] == 'a');
    FUZZ_CHECK(int_val(text.c_str(), nullptr, "=") == 0 && qor_err == 1);
    return 0;
}
