// template/var_store.h - the process-wide store of named template variables.
//
// A variable always has a text value (none until it is first set); it can be typed
// as an integer, a real number or a date, and qor_var_compare() then compares
// numerically (dates compare as text). Names are compared exactly. Variables are
// never removed; the store holds them in order of creation in tracked memory
// (core/tracked_mem.h) and only qor_exit() releases it. Lookups are linear: the
// store is meant for the few dozen variables of a page template.
// Process-wide and unguarded: single-threaded use only.
#pragma once

// Variable types (field type).
enum { VAR_TEXT = 0, VAR_INT = 1, VAR_REAL = 2, VAR_DATE = 3 };

struct ml_var {
    char *name;  // tracked block
    int type;    // VAR_ kind; VAR_TEXT at creation
    char *text;  // tracked block, or null until the first qor_var_set()
    int ival;    // the integer value, set by qor_var_setint()
    double rval; // the real value, set by qor_var_setreal()
};

extern ml_var *qor_ml_vars; // tracked array of n_qor_vars records; null at start
extern int n_qor_vars;

// Returns the index of the variable called name, or -1 (also for a null name).
int qor_var_seek(const char *name);

// Creates the variable called name with type VAR_TEXT, no text and zero numbers.
// Returns 0 when it exists already (nothing changes); otherwise the new number of
// variables (its index + 1); -1 when name is null or no memory is available (the
// store is left as it was).
int qor_var_add(const char *name);

// Looks the variable up. Returns 1 and stores its text in *text (null when it was
// never set), or 0 and stores null when there is no such variable. The text stays
// owned by the store and is valid until the next qor_var_set() of that variable.
// text may be null when only the existence is wanted.
int qor_var_get(const char *name, const char **text);

// Stores a copy of text (null counts as "") as the variable's text, creating the
// variable when it is missing. The type and the numbers stay as they were: a typed
// variable keeps its old number until it is typed again.
// Returns 1; 0 when name is null or no memory is available (the old text stays).
int qor_var_set(const char *name, const char *text);

// Types the variable as an integer: ival becomes the decimal integer at the start
// of its text (0 when the text does not begin with one or was never set; a number
// beyond the int range is clamped to it). Returns 1, or 0 when there is no such
// variable.
int qor_var_setint(const char *name);

// Types the variable as a real number: rval becomes the number at the start of its
// text (0.0 when none). Returns 1, or 0 when there is no such variable.
int qor_var_setreal(const char *name);

// Types the variable as a date; dates compare as text. Returns 1, or 0 when there
// is no such variable.
int qor_var_setdate(const char *name);

// Compares the variable with text (null counts as ""). Integer: ival minus the
// integer at the start of text (0 when none), clamped to the int range. Real: -1, 0
// or 1 as rval is below, within 0.001 of, or above the number at the start of text
// (0.0 when none). Text and date: the byte-wise comparison of the stored text (""
// when never set) with text, negative, 0 or positive.
// Returns that result; -2 when there is no such variable.
int qor_var_compare(const char *name, const char *text);
