// fuzz_subst.cpp - variable references expanded in arbitrary text.
//
// A few variables are set once: plain values, a value that refers to another, two
// that refer to each other, and one whose value holds its own reference (it grows
// by a value per pass until the pass limit). None holds its own reference twice:
// such a text doubles up to the 16 MiB text limit, which takes seconds under the
// fuzzer's string hooks on every input that names it (subst_test.cpp covers it).
// The input, up to its first zero byte, is expanded by
// qor_process_subst() and by qor_parse_old_command(), its names and defaults are
// read at every position (after each "@" and at each "<" and ":" of a long
// text), and it is stored in a variable that is typed and
// compared with the input itself. Every run must give back each block it took.
#include "core/text_buf.h"
#include "core/tracked_mem.h"
#include "fuzz_check.h"
#include "template/subst.h"
#include "template/var_store.h"

#include <cstdint>
#include <cstring>

namespace
{

void set_variables()
{
    struct preset {
        const char *name;
        const char *text;
    };
    const preset presets[] = {
        {"x", "1"},     {"idx", "1"},          {"row1", "first row"}, {"y", "@x"},
        {"Value", "v"}, {"alue", "w"},         {"lt", "<"},           {"at", "@"},
        {"colon", ":"}, {"loop_a", "@loop_b"}, {"loop_b", "@loop_a"}, {"grow", "a@grow"},
        {"num", ""},
    };
    for (const preset &p : presets)
        FUZZ_CHECK(qor_var_set(p.name, p.text) == 1);
    FUZZ_CHECK(qor_var_add("unset") > 0);
}

void expand(const std::string &text, int (*fn)(char **))
{
    char *buf = nullptr;
    FUZZ_CHECK(qor_text_join(&buf, text.c_str()) == 1);
    FUZZ_CHECK(fn(&buf) == 1);
    FUZZ_CHECK(qor_is_allocated(buf));
    FUZZ_CHECK(std::strlen(buf) <= static_cast<size_t>(MAX_SUBST_TEXT) ||
               std::strlen(buf) <= text.size());
    FUZZ_CHECK(use_defaults == 0 || use_defaults == 1);
    use_defaults = 0;
    FUZZ_CHECK(qor_process_one_command(&buf) == (buf[0] == '@'));
    FUZZ_CHECK(qor_free(buf) == 0);
}

void read_names(const std::string &text)
{
    for (size_t pos = 0; pos <= text.size() + 1; ++pos) {
        const char c = pos < text.size() ? text[pos] : '\0';
        if (text.size() > 256 && pos < text.size() && c != '@' && c != '<' && c != ':' &&
            pos != 0 && text[pos - 1] != '@')
            continue;
        const uint32_t at = static_cast<uint32_t>(pos);
        char *const name = qor_get_variable(text.c_str(), at);
        if (name) {
            FUZZ_CHECK(pos <= text.size());
            FUZZ_CHECK(std::strlen(name) <= text.size() - pos);
            FUZZ_CHECK(qor_free(name) == 0);
        }
        char *const def = qor_get_default(text.c_str(), at);
        if (def) {
            FUZZ_CHECK(c == '<' || c == ':');
            FUZZ_CHECK(std::strlen(def) + 2 <= text.size() - pos);
            FUZZ_CHECK(qor_free(def) == 0);
        }
    }
}

void compare_typed(const std::string &text)
{
    FUZZ_CHECK(qor_var_set("num", text.c_str()) == 1);
    FUZZ_CHECK(qor_var_compare("num", text.c_str()) == 0);
    FUZZ_CHECK(qor_var_setint("num") == 1);
    FUZZ_CHECK(qor_var_compare("num", text.c_str()) == 0);
    (void)qor_var_compare("num", "2147483647");
    (void)qor_var_compare("num", "-2147483648");
    FUZZ_CHECK(qor_var_setreal("num") == 1);
    (void)qor_var_compare("num", text.c_str());
    (void)qor_var_compare("num", "1e308");
    FUZZ_CHECK(qor_var_setdate("num") == 1);
    FUZZ_CHECK(qor_var_compare("num", text.c_str()) == 0);
    // Back to an empty text, so that the next run expands the same references.
    FUZZ_CHECK(qor_var_set("num", "") == 1);
    const char *value = nullptr;
    FUZZ_CHECK(qor_var_get(text.c_str(), &value) == (qor_var_seek(text.c_str()) >= 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = (set_variables(), true);
    (void)ready;
    const std::string text(reinterpret_cast<const char *>(data),
                           strnlen(reinterpret_cast<const char *>(data), size));
    const int live = fuzz_live_blocks();
    const int n_vars = n_qor_vars;
    expand(text, qor_process_subst);
    expand(text, qor_parse_old_command);
    read_names(text);
    compare_typed(text);
    FUZZ_CHECK(n_qor_vars == n_vars);
    FUZZ_CHECK(fuzz_live_blocks() == live);
    return 0;
}
