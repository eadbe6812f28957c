// web/url_registry.h - the registry of URL records and the number-list reader.
//
// Page code adds URL records of six optional texts to the process-wide registry
// `qor_url_list`; the library keeps copies of the texts and gives them no meaning.
// The array grows by QOR_URL_CHUNK records whenever a record is added while
// n_qor_urls is a multiple of the chunk (0 included); records are never removed.
// Records and texts are tracked blocks (core/tracked_mem.h).
//
// Process-wide and unguarded: single-threaded use only.
#pragma once

enum { QOR_URL_CHUNK = 1000 };

struct qor_url {
    int has_fifth;  // 1 when the fifth text given to new_qor_url was not null
    char *texts[6]; // null or a tracked copy, in argument order
};

extern qor_url *qor_url_list; // null until the first record
extern int n_qor_urls;

// Appends a record holding copies of the six texts (each may be null).
// Returns 1; 0 when no memory is left (nothing is appended).
int new_qor_url(const char *t1, const char *t2, const char *t3, const char *t4, const char *t5,
                const char *t6);

// Reads a list of decimal numbers and inclusive ranges separated by commas, such
// as "1,3,5-7", into values in list order, a range in ascending order (a range
// whose second number is below its first stores nothing). Leading white space
// before a number and a sign are allowed. The list ends at the end of the text
// or at the first character after an item that is not a comma; it stops as soon
// as `capacity` values are stored.
// Returns the number of values stored; 0 when the list is malformed: no number
// at its start or after a comma, a dash not followed by a number ("5-"), a
// number outside the int range; also 0 for a null text or values or a capacity
// below 1. Values stored before a fault stay in the array.
int qor_recognize_list(const char *text, int *values, int capacity);

// Page hook for the latest events of a contest; prints nothing. Returns 0.
int print_last_events();
