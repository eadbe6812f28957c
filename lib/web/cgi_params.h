// web/cgi_params.h - the parameters of a CGI request.
//
// A CGI program calls qor_cgi_init() once, before any page output: it notes the
// client address, server name and script path, reads the form parameters of the
// request body (POST) and then those of the query string (GET) into the global
// list `params`, and sets `in_cgi` (core/http_out.h), which switches the page
// framing (web/html_page.h) from console to page output. Page code then looks
// parameters up by name, adds or replaces them, or dumps the list.
//
// Lists of parameters grow in chunks of CGI_LIST_CHUNK entries: whenever an
// entry is made at an index that is a multiple of the chunk (0 included), the
// array is first resized to index + CGI_LIST_CHUNK entries. Entries are made at
// the next free index only, so a list's capacity is always the smallest multiple
// of the chunk not below its count. Arrays, names and values are tracked blocks
// (core/tracked_mem.h); they live until qor_exit().
//
// Names are matched exactly and case-sensitively; a lookup scans from index 0 and
// the first match wins. Names are stored as they came; values are decoded once
// ('+' is a space, '%' and two hexadecimal digits the byte they give).
//
// Process-wide and unguarded: single-threaded use only.
#pragma once

#include "core/http_out.h" // in_cgi

#include <cstddef>

enum {
    CGI_LIST_CHUNK = 1000,    // entries added to a list at a time
    CGI_VALUE_ROOM = 1000,    // value room of an entry made by addcgikey/modcgikey
    CGI_MAX_REQUEST = 1000000 // longest request text (body or query string) taken
};

// One parameter. `value_size` is the number of bytes of storage behind `value`
// (its room plus the terminator); a longer value gets new storage.
struct cgivar {
    char *name;
    char *value;
    int value_size;
};

extern cgivar *params; // the request's parameters; null until the first entry
extern int n_params;   // entries in params; -1 after a failed qor_cgi_init()

// Point into the process environment (REMOTE_ADDR, SERVER_NAME, SCRIPT_NAME);
// null where the variable is unset. Never freed.
extern const char *qor_ip;
extern const char *qor_servername;
extern const char *qor_ownname; // target of the links and forms of a page
// The view that the links and forms of a page keep (request parameter "view",
// such as "jury"); null or empty: none. Set by the program, never read from the
// request here.
extern const char *qor_view;

// Reads the request: sets the three request globals and in_cgi, resets n_params
// to 0, then
//  - when CONTENT_LENGTH is a non-negative decimal number n, reads up to n bytes
//    of standard input (fewer when the input ends first) and parses them as the
//    body; a CONTENT_LENGTH of any other form means no body; n above
//    CGI_MAX_REQUEST is refused before anything is read or allocated;
//  - when QUERY_STRING is set and not empty, parses it after the body.
// Body parameters therefore come first and win a lookup of a name in both.
// Returns 0; -1 when the body or the query string was refused (too long) or no
// memory was left for the body, with n_params -1 (a negative count makes every lookup of the
// global list find nothing).
int qor_cgi_init();

// Splits request text into name=value pairs at '&' and appends them to *list,
// the first at index `start` (which must be the list's current count). A newline
// or an empty pair (two '&' in a row, a leading '&', the end of the text) ends
// the request. A pair without '=' has an empty value; the value runs from the
// first '=' to the end of the pair. Values are decoded once, names not at all
// (a decoded zero byte, %00, ends the value's text).
// *list may be null, and may be moved as it grows.
// Returns start + the number of entries made; -1 when text is longer than
// CGI_MAX_REQUEST characters or start is negative (no entry made). A null text
// makes no entry. When no memory is left it stops and counts the entries made.
int parse_cgi(const char *text, cgivar **list, int start);

// Makes room for entry `index` of *list (the list's current count) by the growth
// rule and gives it name storage of name_len + 1 bytes and value storage of
// value_len + 1 bytes, both uninitialised.
// Returns 0; -1 when index or a length is negative or no memory is left (then
// the entry has no storage and must not be counted).
int new_cgivar(cgivar **list, int index, int name_len, int value_len);

// Appends name=value to params without looking for an existing entry, so a name
// can occur twice (lookups return the earlier one). The value room is
// CGI_VALUE_ROOM characters, or the value's length when longer. A negative
// n_params (failed qor_cgi_init) is first reset to 0, emptying the list.
// Returns the new n_params; -1 when no memory is left (nothing changes).
int addcgikey(const char *name, const char *value);

// Replaces the value of the first entry of `list` named `name`, searching
// indices 0 to n_params - 1 (callers pass params); a value that does not fit
// its entry's room gets storage of its length + 1. With no such entry, appends
// to params as addcgikey() does. A negative n_params is first reset to 0.
// Returns 0; -1 when no memory is left (the entry keeps its old value).
int modcgikey(const char *name, const char *value, cgivar *list);

// Copies the value of the first entry named `name` among list[0 .. count - 1]
// into dst: at most size - 1 bytes, then a zero byte.
// Returns 0 when found; -1 when not (count negative included; dst untouched).
int getcgikey(char *dst, size_t size, const cgivar *list, int count, const char *name);

// The array form reads the limit from the buffer: getcgikey(buf, params, n_params, "submit").
template <size_t N> int getcgikey(char (&dst)[N], const cgivar *list, int count, const char *name)
{
    return getcgikey(dst, N, list, count, name);
}

// Sets *dst to a new tracked copy (length + 1 bytes) of the value of the first
// entry named `name` among list[0 .. count - 1]; the caller owns it.
// Returns 0; -1 when the name is not found, -2 when no memory is left; in both
// cases *dst is null.
int getcgikey_alloc(char **dst, const cgivar *list, int count, const char *name);

// Copies exactly `size` bytes into dst from the value of the first entry named
// `name` among list[0 .. count - 1]: a shorter value is padded with zero bytes,
// a value of size characters or more is cut to size bytes with no terminator.
// A size of 0 or less copies nothing.
// Returns 0 when found; -1 when not (dst untouched).
int getncgikey(char *dst, const cgivar *list, int count, const char *name, int size);

// Prints "<n_params><br>" and then one name=value line per entry on standard
// output, the page copy with "<", ">", "\"" and "&" written as HTML character
// references; each line is repeated as it stands on the error stream.
// Returns 0.
int showcgikeys();
