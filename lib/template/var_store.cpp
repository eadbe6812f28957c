// var_store.cpp - the process-wide store of named template variables.
//
// The store is one tracked array of ml_var records that grows by one record per new
// variable; names and texts are tracked copies. A new array is made and filled
// before the old one is released, and a new text is copied before the old one goes,
// so a failed allocation leaves the store exactly as it was. Numbers are read with
// scan_int_clamped() and strtod(), which behave like "%d" and "%lf" on a number and
// give a defined result on any text.
#include "template/var_store.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/internal/number_scan.h"
#include "core/tracked_mem.h"

ml_var *qor_ml_vars = nullptr;
int n_qor_vars = 0;

namespace
{

// A tracked copy of s, or null when it is too long for a tracked block or no memory
// is available.
char *tracked_copy(const char *s)
{
    const size_t len = std::strlen(s);
    if (len >= static_cast<size_t>(INT32_MAX))
        return nullptr;
    char *const copy = static_cast<char *>(qor_alloc(static_cast<int32_t>(len + 1)));
    if (copy)
        std::memcpy(copy, s, len + 1);
    return copy;
}

// The decimal integer at the start of text (after blanks, with an optional sign),
// clamped to the int range; 0 when text does not begin with one.
long long leading_int(const char *text)
{
    if (!text)
        return 0;
    int v = 0;
    return scan_int_clamped(&text, &v) ? v : 0;
}

// The number at the start of text; 0.0 when text does not begin with one.
double leading_real(const char *text)
{
    if (!text)
        return 0.0;
    char *end = nullptr;
    const double v = std::strtod(text, &end);
    return end == text ? 0.0 : v;
}

ml_var *find(const char *name)
{
    const int i = qor_var_seek(name);
    return i < 0 ? nullptr : &qor_ml_vars[i];
}

} // namespace

int qor_var_seek(const char *name)
{
    if (!name)
        return -1;
    for (int i = 0; i < n_qor_vars; i++)
        if (std::strcmp(qor_ml_vars[i].name, name) == 0)
            return i;
    return -1;
}

int qor_var_add(const char *name)
{
    if (!name)
        return -1;
    if (qor_var_seek(name) >= 0)
        return 0;
    const size_t new_count = static_cast<size_t>(n_qor_vars) + 1;
    if (new_count > static_cast<size_t>(INT32_MAX) / sizeof(ml_var))
        return -1;
    char *const name_copy = tracked_copy(name);
    if (!name_copy)
        return -1;
    auto *const grown =
        static_cast<ml_var *>(qor_alloc(static_cast<int32_t>(new_count * sizeof(ml_var))));
    if (!grown) {
        qor_free(name_copy);
        return -1;
    }
    if (n_qor_vars > 0)
        std::memcpy(grown, qor_ml_vars, static_cast<size_t>(n_qor_vars) * sizeof(ml_var));
    ml_var &v = grown[n_qor_vars];
    v.name = name_copy;
    v.type = VAR_TEXT;
    v.text = nullptr;
    v.ival = 0;
    v.rval = 0.0;
    if (qor_ml_vars)
        qor_free(qor_ml_vars);
    qor_ml_vars = grown;
    n_qor_vars++;
    return n_qor_vars;
}

int qor_var_get(const char *name, const char **text)
{
    const ml_var *const v = find(name);
    if (text)
        *text = v ? v->text : nullptr;
    return v ? 1 : 0;
}

int qor_var_set(const char *name, const char *text)
{
    if (!name)
        return 0;
    char *const copy = tracked_copy(text ? text : "");
    if (!copy)
        return 0;
    if (qor_var_add(name) < 0) {
        qor_free(copy);
        return 0;
    }
    ml_var *const v = find(name);
    if (v->text)
        qor_free(v->text);
    v->text = copy;
    return 1;
}

int qor_var_setint(const char *name)
{
    ml_var *const v = find(name);
    if (!v)
        return 0;
    v->type = VAR_INT;
    v->ival = static_cast<int>(leading_int(v->text));
    return 1;
}

int qor_var_setreal(const char *name)
{
    ml_var *const v = find(name);
    if (!v)
        return 0;
    v->type = VAR_REAL;
    v->rval = leading_real(v->text);
    return 1;
}

int qor_var_setdate(const char *name)
{
    ml_var *const v = find(name);
    if (!v)
        return 0;
    v->type = VAR_DATE;
    return 1;
}

int qor_var_compare(const char *name, const char *text)
{
    const ml_var *const v = find(name);
    if (!v)
        return -2;
    if (v->type == VAR_INT) {
        const long long d = static_cast<long long>(v->ival) - leading_int(text);
        if (d > INT_MAX)
            return INT_MAX;
        if (d < INT_MIN)
            return INT_MIN;
        return static_cast<int>(d);
    }
    if (v->type == VAR_REAL) {
        const double d = v->rval - leading_real(text);
        if (d < -0.001)
            return -1;
        if (d > 0.001)
            return 1;
        return 0;
    }
    return std::strcmp(v->text ? v->text : "", text ? text : "");
}
