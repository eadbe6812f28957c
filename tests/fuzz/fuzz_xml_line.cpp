// fuzz_xml_line.cpp - the XML line scanner and its value readers on arbitrary bytes.
//
// Every line of the input goes through parse_xml_tag(), then through the readers
// with buffers of several small sizes. The plain scanner the unit tests compare the
// library's with (tests/lib/xml/xml_scan_literal.cpp, written from the scanner's and
// the normalisers' rules with a normaliser and value reader of its own) reads the
// same lines and must give the same record and the same answers. A last line
// repeats the first one past the longest line the scanner keeps.
#include "fuzz_check.h"
#include "lib/xml/xml_scan_literal.h"
#include "xml/text_norm.h"
#include "xml/xml_scan.h"

#include <cstdint>
#include <cstring>

namespace
{

const int read_lens[] = {-1, 0, 1, 2, 3, 7, 16, 256, 1000, 10001};
const char *const fixed_names[] = {"", "id", "name", "user", "run", "a"};

void check_attr(const char *name)
{
    for (const int len : read_lens) {
        std::vector<char> ours = fuzz_buffer(len);
        std::vector<char> plain = fuzz_buffer(len);
        const int found = get_attr_value(name, ours.data(), len);
        FUZZ_CHECK(found == 0 || found == 1);
        FUZZ_CHECK(found == literal_get_attr_value(name, plain.data(), len));
        if (len <= 0) {
            FUZZ_CHECK(ours[0] == 'x');
            continue;
        }
        FUZZ_CHECK(std::memchr(ours.data(), '\0', ours.size()) != nullptr);
        FUZZ_CHECK(std::strcmp(ours.data(), plain.data()) == 0);
        if (!found)
            FUZZ_CHECK(ours[0] == '\0');
    }
}

void check_value()
{
    for (const int len : read_lens) {
        std::vector<char> ours = fuzz_buffer(len);
        std::vector<char> plain = fuzz_buffer(len);
        const int found = get_tag_value(ours.data(), len);
        FUZZ_CHECK(found == literal_get_tag_value(plain.data(), len));
        if (len <= 0 || !found) {
            FUZZ_CHECK(ours[0] == 'x');
            continue;
        }
        FUZZ_CHECK(std::memchr(ours.data(), '\0', ours.size()) != nullptr);
        FUZZ_CHECK(std::strcmp(ours.data(), plain.data()) == 0);
        if (len > 1)
            FUZZ_CHECK(ours[0] != '\0');
    }
}

void check_records()
{
    const xml_line &a = cur_xml_line;
    const xml_line &b = literal_xml_line;
    FUZZ_CHECK(a.kind >= XML_OPEN && a.kind <= XML_NOT_TAG);
    FUZZ_CHECK(a.kind == b.kind);
    FUZZ_CHECK(a.n_attrs >= -1 && a.n_attrs <= XML_MAX_ATTRS);
    FUZZ_CHECK(a.n_attrs == b.n_attrs);
    FUZZ_CHECK(std::memchr(a.name, '\0', sizeof a.name) != nullptr);
    FUZZ_CHECK(std::strcmp(a.name, b.name) == 0);
    FUZZ_CHECK(std::memchr(a.value, '\0', sizeof a.value) != nullptr);
    FUZZ_CHECK(std::strcmp(a.value, b.value) == 0);
    for (int i = 0; i < a.n_attrs; ++i) {
        FUZZ_CHECK(std::memchr(a.attrs[i].name, '\0', sizeof a.attrs[i].name) != nullptr);
        FUZZ_CHECK(std::memchr(a.attrs[i].value, '\0', sizeof a.attrs[i].value) != nullptr);
        FUZZ_CHECK(std::strcmp(a.attrs[i].name, b.attrs[i].name) == 0);
        FUZZ_CHECK(std::strcmp(a.attrs[i].value, b.attrs[i].value) == 0);
    }
}

void scan_line(const std::string &line)
{
    const std::string before = line;
    const int result = parse_xml_tag(line.c_str());
    FUZZ_CHECK(result == 0 || result == -1);
    FUZZ_CHECK(result == literal_parse_xml_tag(line.c_str()));
    FUZZ_CHECK(line == before);
    // 0 from the start of the scan; an attribute token that begins with a control
    // byte fails its own name test inside the value reader and leaves 1.
    FUZZ_CHECK(qor_err == 0 || qor_err == 1);
    check_records();

    // Copies: a later line may change the record the names come from.
    const std::string name = cur_xml_line.name;
    FUZZ_CHECK(check_xml_tag(name.c_str()) == cur_xml_line.kind);
    FUZZ_CHECK(check_xml_tag(nullptr) == 0);
    for (const char *fixed : fixed_names) {
        FUZZ_CHECK(check_xml_tag(fixed) == literal_check_xml_tag(fixed));
        check_attr(fixed);
    }
    check_attr(nullptr);
    for (int i = 0; i < cur_xml_line.n_attrs; ++i) {
        const std::string attr = cur_xml_line.attrs[i].name;
        check_attr(attr.c_str());
        std::vector<char> dst = fuzz_buffer(1000);
        FUZZ_CHECK(get_attr_value(attr.c_str(), dst.data(), 1000) == 1);
    }
    check_value();

    // In-place normalisation never makes the text longer.
    std::vector<char> ours(line.c_str(), line.c_str() + std::strlen(line.c_str()) + 1);
    std::vector<char> plain = ours;
    FUZZ_CHECK(norm_xml(ours.data()) == 0);
    FUZZ_CHECK(literal_norm_xml(plain.data()) == 0);
    FUZZ_CHECK(std::strlen(ours.data()) <= std::strlen(line.c_str()));
    FUZZ_CHECK(std::strcmp(ours.data(), plain.data()) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<std::string> lines = fuzz_lines(data, size);
    for (const std::string &line : lines)
        scan_line(line);
    if (!lines.empty() && !lines[0].empty()) {
        std::string longer;
        while (longer.size() < 12000)
            longer += lines[0];
        scan_line(longer);
    }
    return 0;
}
