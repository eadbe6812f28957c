// checker_id_test.cpp - checker ids from names, from compiled checkers by size and
// checksum, and back to serve.cfg text.
#include "ejudge/checker_id.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/test_files.h"

namespace
{

class CheckerId : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Stops the test when no directory was made; with an empty dir_ the files would be written
        // directly under the root.
        ASSERT_NE("", dir_);
    }

    // Takes a std::string so that contents with zero bytes arrive complete, and returns the path
    // for the call under test.
    std::string write(const std::string &name, const std::string &bytes)
    {
        const std::string path = dir_ + "/" + name;
        qor_test::write_file(path, bytes);
        return path;
    }

    // Must stay declared before dir_: members are initialised in the order of declaration, and
    // dir_ reads the path from this one.
    const qor_test::temp_dir tmp_{"checker_id_test"};
    const std::string dir_ = tmp_.path();
};

TEST_F(CheckerId, NamesGiveTheirIds)
{
    struct name_case {
        const char *name;
        int id;
    };
    // Names have to match exactly: another case, a trailing space or a missing letter gives 0, as
    // does null. The ids jump from 12 to 21.
    const name_case cases[] = {
        {"cmp_int", 1},
        {"cmp_int_seq", 2},
        {"cmp_long_long", 3},
        {"cmp_long_long_seq", 4},
        {"cmp_unsigned_long_long", 5},
        {"cmp_unsigned_long_long_seq", 6},
        {"cmp_long_double", 7},
        {"cmp_long_double_seq", 8},
        {"cmp_file_nospace", 9},
        {"cmp_bytes", 10},
        {"cmp_yesno", 11},
        {"cmp_huge_int", 12},
        {"cmp_double", 21},
        {"cmp_double_seq", 22},
        {"cmp_unsigned_int", 23},
        {"cmp_unsigned_int_seq", 24},
        {"CMP_DOUBLE", 0},
        {"cmp_double ", 0},
        {"cmp_doubl", 0},
        {"", 0},
        {"cmp_file", 0},
    };
    for (const auto &n : cases) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(n.id, get_chk_id(n.name));
    }
    EXPECT_EQ(0, get_chk_id(nullptr));
}

TEST_F(CheckerId, Checksum)
{
    struct sum_case {
        std::string bytes;
        int sum;
    };
    // Bytes count as signed values, and their squares are added modulo 1000007. "abc" gives 9409 +
    // 9604 + 9801 = 28814, while 0xff is -1 and adds 1, and 0x80 is -128 and adds 16384. The last
    // row is the shortest run of 0x80 that passes the modulus: 62 * 16384 = 1015808, which leaves
    // 15801.
    const sum_case cases[] = {
        {"", 0},
        {"abc", 28814},
        {"\xff", 1},
        {"\x80", 16384},
        {std::string(62, '\x80'), 62 * 16384 % 1000007},
    };
    for (const auto &s : cases) {
        SCOPED_TRACE(s.bytes.size());
        EXPECT_EQ(s.sum, checker_checksum(reinterpret_cast<const unsigned char *>(s.bytes.data()),
                                          s.bytes.size()));
    }
}

TEST_F(CheckerId, CompiledCheckerBySizeAndChecksum)
{
    // Built to reach a chosen checksum at a fixed size: 50 * 16384 = 819200 from the 0x80 bytes,
    // plus 400 + 25 + 4 + 1 from the next four, makes 819630. Zero bytes fill up the size without
    // changing the sum.
    std::string known(10012, '\0');
    for (int i = 0; i < 50; i++)
        known[i] = '\x80';
    known[50] = 20;
    known[51] = 5;
    known[52] = 2;
    known[53] = 1;
    std::string same_size(10012, '\0');

    struct file_case {
        const char *name;
        std::string bytes;
        int id;
        const char *message; // %s: the path
    };
    // Size alone does not identify a checker, as same_size shows. An unknown file is reported with
    // its size and checksum, up to and including 1000000 bytes; one byte more gives 0 without a
    // message.
    const file_case cases[] = {
        {"known", known, 9, ""},
        {"same_size", same_size, 0, "File %s: Size=10012, checksum=0\n"},
        {"empty", "", 0, "File %s: Size=0, checksum=0\n"},
        {"abc", "abc", 0, "File %s: Size=3, checksum=28814\n"},
        {"limit", std::string(1000000, '\x01'), 0, "File %s: Size=1000000, checksum=1000000\n"},
        {"too_large", std::string(1000001, '\x01'), 0, ""},
    };
    for (const auto &f : cases) {
        SCOPED_TRACE(f.name);
        const std::string path = write(f.name, f.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(f.id, get_checker_type_by_size(path.c_str()));
        std::string expected = f.message;
        const size_t at = expected.find("%s");
        // Cases that expect no output have no placeholder, and their message stays empty.
        if (at != std::string::npos)
            expected.replace(at, 2, path);
        EXPECT_EQ(expected, testing::internal::GetCapturedStderr());
    }
}

TEST_F(CheckerId, MissingCheckerIsReported)
{
    // A directory counts as missing, like an absent path. Both give -1, which is distinct from the
    // 0 of an unknown checker.
    for (const std::string &path : {dir_ + "/absent", dir_}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(-1, get_checker_type_by_size(path.c_str()));
        EXPECT_EQ("Checker at " + path + " not found!\n", testing::internal::GetCapturedStderr());
    }
}

TEST_F(CheckerId, WritesServeCfgText)
{
    struct text_case {
        int id;
        const char *precision;
        const char *text;
    };
    // Only ids 7, 8, 21 and 22 write the precision line; for others the precision is ignored. Null
    // precision is treated like "". Id 13 gives the same text as 9, and ids without a checker give
    // an empty text, still with result 0.
    const text_case cases[] = {
        {1, "x", "standard_checker=cmp_int\n"},
        {6, "", "standard_checker=cmp_unsigned_long_long_seq\n"},
        {7, "1e-9", "standard_checker=cmp_long_double\nchecker_env=\"EPS=1e-9\"\n"},
        {8, "", "standard_checker=cmp_long_double_seq\nchecker_env=\"EPS=\"\n"},
        {9, "", "standard_checker=cmp_file_nospace\n"},
        {12, "", "standard_checker=cmp_huge_int\n"},
        {13, "", "standard_checker=cmp_file_nospace\n"},
        {21, "1e-6", "standard_checker=cmp_double\nchecker_env=\"EPS=1e-6\"\n"},
        {22, "0.5", "standard_checker=cmp_double_seq\nchecker_env=\"EPS=0.5\"\n"},
        {23, "1e-6", "standard_checker=cmp_unsigned_int\n"},
        {24, "", "standard_checker=cmp_unsigned_int_seq\n"},
        {0, "", ""},
        {14, "", ""},
        {20, "1e-6", ""},
        {25, "", ""},
        {-1, "", ""},
        {21, nullptr, "standard_checker=cmp_double\nchecker_env=\"EPS=\"\n"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.id);
        char out[1000];
        // Filled with a non-zero byte, so a missing terminator or an untouched buffer cannot pass
        // for the expected text.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(0, write_ej_checker(t.id, t.precision, out));
        EXPECT_STREQ(t.text, out);
    }
}

TEST_F(CheckerId, CheckerTextFitsItsBuffer)
{
    const std::string precision(99, '9');
    // The text here is 155 characters long with a 99-character precision, so the constant must be
    // at least 156 to leave room for the terminator.
    char out[EJ_CHECKER_TEXT_MIN];
    write_ej_checker(8, precision.c_str(), out);
    EXPECT_EQ("standard_checker=cmp_long_double_seq\nchecker_env=\"EPS=" + precision + "\"\n", out);

    char small[10];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(0, write_ej_checker(21, "1e-6", small));
    // A short array gets as much as fits: nine characters and the terminator in ten bytes. The
    // size was not passed, so it comes from the array itself.
    EXPECT_STREQ("standard_", small);
    // With size 0 there is no room even for a terminator; this and a null buffer are accepted with
    // result 0.
    EXPECT_EQ(0, write_ej_checker(21, "1e-6", small, 0));
    EXPECT_EQ(0, write_ej_checker(21, "1e-6", nullptr, 10));
}

} // namespace
