// fuzz_statement_tl.cpp - arbitrary text read as a LaTeX statement.
//
// The input is the statement file. readtl() and readtl_ms() must give -1 or a
// limit of the int range, and agree: a header that gives whole seconds gives the
// same seconds in milliseconds (with at most 999 more for a fraction), or the
// number itself when a millisecond unit follows it; no limit in seconds means no
// limit in milliseconds either.
#include "ejudge/statement_tl.h"
#include "fuzz_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = fuzz_scratch_dir() + "/statement.tex";
    fuzz_write_file(path, data, size);
    const int seconds = readtl(path.c_str());
    const int ms = readtl_ms(path.c_str());
    FUZZ_CHECK(seconds >= -1);
    FUZZ_CHECK(ms >= -1);
    if (seconds == -1)
        FUZZ_CHECK(ms == -1);
    // Up to 2147482 seconds the same header gives the milliseconds; beyond, the
    // search may go on to a later header.
    if (seconds >= 0 && seconds <= 2147482) {
        const long long whole = 1000LL * seconds;
        FUZZ_CHECK(ms == seconds || (ms >= whole && ms <= whole + 999));
    }
    return 0;
}
