// fuzz_runlist_lines.cpp - arbitrary lines through runlist's two run line readers.
//
// Every input line (cut as runlist cuts it: through its line feed, at most 9999
// bytes, its text ending at a zero byte) is held with the following input after
// it, as in runlist's input block. A line the one-walk reader takes as a run must
// be a run line to the general reader too, with the same values. Every problem id
// found gives a letter that keeps the run line's shape.
#include "fuzz_check.h"
#include "run_line.h"

#include <cstdint>
#include <cstring>

using namespace runlist;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const size_t max_line = 9999;
    std::vector<char> block(data, data + size);
    block.push_back('\0');
    block.insert(block.end(), LITERAL_SLACK, 'x');
    size_t pos = 0;
    while (pos < size) {
        const void *const nl = std::memchr(&block[pos], '\n', std::min(size - pos, max_line));
        const size_t len = nl ? static_cast<size_t>(static_cast<const char *>(nl) - &block[pos]) + 1
                              : std::min(size - pos, max_line);
        // The byte after the line is zero while the line is read, as runlist holds it.
        const char saved = block[pos + len];
        block[pos + len] = '\0';
        const line_text line{&block[pos], std::strlen(&block[pos])};

        run_fields fast{0, 0, 0, 0};
        const char *const rest = read_converter_run(line, &fast);
        const line_kind kind = kind_of(line, line.s, false);
        if (rest) {
            FUZZ_CHECK(rest > line.s && rest <= line.s + line.len);
            FUZZ_CHECK(kind != OTHER_LINE);
            FUZZ_CHECK(kind == kind_of(line, rest, true));
        }
        if (rest && kind == RUN_LINE) {
            run_fields general{0, 0, 0, 0};
            FUZZ_CHECK(read_run_fields(line, &general));
            FUZZ_CHECK(general.time == fast.time && general.verdict == fast.verdict &&
                       general.user_id == fast.user_id && general.prob_id == fast.prob_id);
        }
        run_fields r{0, 0, 0, 0};
        if (kind == RUN_LINE && read_run_fields(line, &r)) {
            const unsigned char letter = static_cast<unsigned char>(problem_letter(r.prob_id));
            FUZZ_CHECK(letter > ' ' && letter != 127);
        }
        int id = 0;
        const char *name = nullptr;
        size_t name_len = 0;
        if (kind == USER_LINE && read_user_fields(line, &id, &name, &name_len)) {
            FUZZ_CHECK(name >= line.s && name + name_len <= line.s + line.len);
            FUZZ_CHECK(std::memchr(name, '"', name_len) == nullptr);
        }
        block[pos + len] = saved;
        pos += len;
    }
    return 0;
}
