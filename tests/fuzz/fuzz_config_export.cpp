// fuzz_config_export.cpp - arbitrary text as a configuration template.
//
// The input is the template, exported for one contest of two problems (one on
// standard input with a standard checker, one with files and an interactor). The
// export must succeed, give the same text on a second run (no state is left
// behind), and give it as well when it writes over the template itself. Template
// text reaches no printf, so a "%n" or "%s" of the input is written as it stands.
#include "contest/contest.h"
#include "core/internal/field_copy.h"
#include "ejudge/config_export.h"
#include "fuzz_check.h"
#include "site/site_config.h"

#include <cstdint>

namespace
{

contest *make_contest()
{
    contest *const c = new_contest();
    FUZZ_CHECK(c != nullptr);
    c->contest_id = 7;
    copy_field(c->name, "Final round");
    copy_field(c->root_dir, "c1");
    c->user_contest = 3;
    c->duration = 18000;
    c->fog_time = 3600;
    c->flags = flag_virtual;
    c->problem_count = 2;
    problem &a = c->problem_table[0];
    init_problem(&a);
    copy_field(a.short_name, "A");
    copy_field(a.long_name, "Sum");
    a.time_limit = 2000;
    a.real_time_limit = 5;
    a.java_time_adj = 2000;
    a.max_vm_size = 256;
    copy_field(a.input_file, "stdin");
    copy_field(a.output_file, "stdout");
    a.checker_id = 21;
    copy_field(a.checker_file, "1e-6");
    problem &b = c->problem_table[1];
    init_problem(&b);
    copy_field(b.short_name, "B");
    copy_field(b.long_name, "Product %s %n");
    b.time_limit = 1500;
    b.max_vm_size = 64;
    copy_field(b.input_file, "b.in");
    copy_field(b.output_file, "b.out");
    copy_field(b.interactor_cmd, "interactor.sh");
    b.has_interactor = 1;
    b.checker_id = 1;
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const contest *const c = make_contest();
    static const std::string tpl = fuzz_scratch_dir() + "/serve.cfg.tpl";
    static const std::string out = fuzz_scratch_dir() + "/serve.cfg";
    ejudge_contests_path[0] = '\0';
    const int live = fuzz_live_blocks();
    fuzz_write_file(tpl, data, size);
    FUZZ_CHECK(contest_export_configs(c, tpl.c_str(), out.c_str()) == 0);
    const std::string first = fuzz_read_file(out);
    FUZZ_CHECK(contest_export_configs(c, tpl.c_str(), out.c_str()) == 0);
    FUZZ_CHECK(fuzz_read_file(out) == first);
    FUZZ_CHECK(contest_export_configs(c, tpl.c_str(), tpl.c_str()) == 0);
    FUZZ_CHECK(fuzz_read_file(tpl) == first);
    FUZZ_CHECK(fuzz_live_blocks() == live);
    return 0;
}
