// xml_scan_literal.cpp - the line scanner written from its rules, as the tests' reference.
//
// Everything here follows the documented rules of the scanner and of the text
// normalisers step by step, on std::string copies, and calls nothing of the
// library's xml module: the line normalisation, the attribute value reader with
// its own trim, space collapse and quote removal, the token walk and the readers
// of the record. The library's scanner takes shortcuts for speed; the tests feed
// both the same lines and compare every field of the record and every answer, so
// a fault in the library's normaliser or value reader shows as a difference.
//
// Names, values and the line are cut at their documented widths, not at the sizes
// of the record's fields: a library that cut elsewhere shows as a difference, and a
// record too narrow for the documented widths does not build.
#include "xml_scan_literal.h"

#include "core/internal/field_copy.h"
#include "xml/text_norm.h" // qor_err, which the twin sets as the scanner does

#include <cstring>
#include <string>

xml_line literal_xml_line;

namespace
{

constexpr size_t max_name = 255;
constexpr size_t max_attr_value = 999;
constexpr size_t max_text = 9999;
constexpr int max_attrs = 30;

static_assert(sizeof literal_xml_line.name > max_name, "element name width");
static_assert(sizeof literal_xml_line.attrs[0].name > max_name, "attribute name width");
static_assert(sizeof literal_xml_line.attrs[0].value > max_attr_value, "attribute value width");
static_assert(sizeof literal_xml_line.value > max_text, "value text width");
static_assert(sizeof literal_xml_line.attrs / sizeof literal_xml_line.attrs[0] >=
                  static_cast<size_t>(max_attrs),
              "attribute slots");

// The line kinds by their numbers.
constexpr int kind_open = 1;
constexpr int kind_close = 2;
constexpr int kind_self_close = 3;
constexpr int kind_open_text = 4;
constexpr int kind_not_tag = 5;

// A blank is a byte from 1 to 32; bytes of 128 and above are ordinary.
bool is_blank(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

// Stores at most max characters of text in a field of max + 1 bytes.
void store(char *field, size_t max, const std::string &text)
{
    copy_field_n(field, max + 1, text.data(), text.size());
}

// The trailing cut: blanks at the end go, from the last byte backwards.
void cut_trailing_blanks(std::string &text)
{
    while (!text.empty() && is_blank(text.back()))
        text.pop_back();
}

// The line normaliser: tabs and carriage returns read as spaces, a double quote
// toggles the quote state, a space outside quotes only marks a pending space, and
// the pending space is written before the next written character unless nothing is
// written yet, the last written one is "<" or "=", or the next one is "=" or ">".
std::string normalised_line(std::string text)
{
    cut_trailing_blanks(text);
    std::string out;
    bool quoted = false;
    bool pending = false;
    for (char c : text) {
        if (c == '\t' || c == '\r')
            c = ' ';
        if (c == ' ' && !quoted) {
            pending = true;
            continue;
        }
        if (pending && !out.empty() && out.back() != '<' && out.back() != '=' && c != '=' &&
            c != '>')
            out += ' ';
        pending = false;
        out += c;
        if (c == '"')
            quoted = !quoted;
    }
    return out;
}

// norm(): the trailing cut, then the leading blanks go.
std::string trimmed(std::string text)
{
    cut_trailing_blanks(text);
    size_t first = 0;
    while (first < text.size() && is_blank(text[first]))
        ++first;
    return text.substr(first);
}

// norm_ds(): the trailing cut; tabs and carriage returns become spaces; a space is
// written only after a written character that is not a space.
std::string collapsed(std::string text)
{
    cut_trailing_blanks(text);
    std::string out;
    for (char c : text) {
        if (c == '\t' || c == '\r')
            c = ' ';
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out += c;
    }
    return out;
}

// qstr_val(text, name, "=", ...) for the scanner: the trimmed token must begin with
// name and hold an "="; the text after the first "=" is collapsed, then loses one
// pair of enclosing double quotes (a lone double quote gives ""). Sets qor_err to
// 0 or, when the token does not begin with name or holds no "=", to 1, and then
// returns false.
bool read_quoted_value(const std::string &token, const std::string &name, std::string &value)
{
    qor_err = 0;
    const std::string text = trimmed(token);
    if (text.compare(0, name.size(), name) != 0) {
        qor_err = 1;
        return false;
    }
    const size_t eq = text.find('=');
    if (eq == std::string::npos) {
        qor_err = 1;
        return false;
    }
    value = collapsed(text.substr(eq + 1));
    if (!value.empty() && value.front() == '"' && value.back() == '"')
        value = value.size() == 1 ? std::string() : value.substr(1, value.size() - 2);
    return true;
}

// Records one attribute token. Its name is the token up to its last unquoted "="
// (eq), or the whole token when it has none; its value is read from the token with
// the name as cut to its field, and stays "" when the reader refuses the token.
void record_attr(xml_line &x, const std::string &token, size_t eq)
{
    xml_attr &a = x.attrs[x.n_attrs++];
    store(a.name, max_name, eq == std::string::npos ? token : token.substr(0, eq));
    a.value[0] = '\0';
    if (eq == std::string::npos)
        return;
    std::string value;
    if (read_quoted_value(token, a.name, value))
        store(a.value, max_attr_value, value);
}

} // namespace

int literal_norm_xml(char *text)
{
    if (!text)
        return 0;
    const std::string out = normalised_line(text);
    std::memcpy(text, out.c_str(), out.size() + 1);
    return 0;
}

int literal_parse_xml_tag(const char *line)
{
    if (!line)
        line = "";
    xml_line &x = literal_xml_line;
    const std::string passed(line, strnlen(line, max_text));
    qor_err = 0;
    x.kind = kind_open;
    x.value[0] = '\0';
    const std::string copy = normalised_line(passed);

    if (copy.empty() || copy[0] != '<') {
        x.kind = kind_not_tag;
        x.n_attrs = 0;
        store(x.value, max_text, passed);
        return 0;
    }

    size_t start = 1;
    if (copy.size() > 1 && copy[1] == '/') {
        x.kind = kind_close;
        start = 2;
    }
    x.n_attrs = -1;
    size_t token_start = start;
    size_t eq = std::string::npos; // offset in the current token
    bool quoted = false;
    for (size_t i = start; i < copy.size(); ++i) {
        const char ch = copy[i];
        if (ch == '"' && copy[i - 1] != '\\')
            quoted = !quoted;
        if (quoted || ch == '"')
            continue;
        if (ch == '=') {
            eq = i - token_start;
            continue;
        }
        if (ch != ' ' && ch != '>' && ch != '/')
            continue;

        const std::string token = copy.substr(token_start, i - token_start);
        if (ch == '/')
            x.kind = kind_self_close;
        if (x.n_attrs < 0) {
            store(x.name, max_name, token);
            x.n_attrs = 0;
        } else if (!token.empty() && x.n_attrs < max_attrs) {
            // The space that normalisation keeps before "/" leaves an empty token,
            // which is no attribute.
            record_attr(x, token, eq);
        }
        token_start = i + 1;
        eq = std::string::npos;
        if (ch == ' ')
            continue;

        if (x.kind == kind_open && i + 1 < copy.size() && !is_blank(copy[i + 1])) {
            const size_t lt = copy.find('<', i + 1);
            const size_t end = lt == std::string::npos ? copy.size() : lt;
            store(x.value, max_text, copy.substr(i + 1, end - (i + 1)));
            x.kind = kind_open_text;
        }
        return 0;
    }
    return -1;
}

int literal_check_xml_tag(const char *name)
{
    if (!name || std::strcmp(literal_xml_line.name, name) != 0)
        return 0;
    return literal_xml_line.kind;
}

int literal_get_attr_value(const char *name, char *dst, int len)
{
    const xml_line &x = literal_xml_line;
    const char *value = nullptr;
    for (int i = 0; name && i < x.n_attrs && !value; ++i) {
        if (std::strcmp(x.attrs[i].name, name) == 0)
            value = x.attrs[i].value;
    }
    if (len > 0)
        copy_field(dst, static_cast<size_t>(len), value ? value : "");
    return value ? 1 : 0;
}

int literal_get_tag_value(char *dst, int len)
{
    if (literal_xml_line.value[0] == '\0')
        return 0;
    if (len > 0)
        copy_field(dst, static_cast<size_t>(len), literal_xml_line.value);
    return 1;
}
