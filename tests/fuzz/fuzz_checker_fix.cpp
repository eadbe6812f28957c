// fuzz_checker_fix.cpp - arbitrary text fixed as a checker source.
//
// The input is the checker source. qor_fix_cpp_code() must write a fixed copy, the
// same whether it writes beside the source or over it. qor_strsetstr() is asked
// about the input too: what it finds lies in the text and is the pattern of the
// row it names.
#include "ejudge/checker_fix.h"
#include "fuzz_check.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string src = fuzz_scratch_dir() + "/check.cpp";
    static const std::string out = fuzz_scratch_dir() + "/fixed.cpp";
    fuzz_write_file(src, data, size);
    FUZZ_CHECK(qor_fix_cpp_code(src.c_str(), out.c_str()) == 0);
    const std::string fixed = fuzz_read_file(out);
    FUZZ_CHECK(qor_fix_cpp_code(src.c_str(), src.c_str()) == 0);
    FUZZ_CHECK(fuzz_read_file(src) == fixed);

    const std::string text(reinterpret_cast<const char *>(data),
                           strnlen(reinterpret_cast<const char *>(data), size));
    for (int n_rows = 0; n_rows <= FIX_CONVERSIONS; n_rows++) {
        int row = -1;
        const char *const at = qor_strsetstr(text.c_str(), fix_conversions, n_rows, &row);
        if (!at) {
            FUZZ_CHECK(row == 0);
            continue;
        }
        FUZZ_CHECK(at >= text.c_str() && at < text.c_str() + text.size());
        FUZZ_CHECK(row >= 0 && row < n_rows);
        const fix_conversion &f = fix_conversions[row];
        FUZZ_CHECK(std::strncmp(at, f.pattern, static_cast<size_t>(f.length)) == 0);
    }
    return 0;
}
