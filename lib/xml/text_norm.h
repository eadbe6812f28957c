// xml/text_norm.h - in-place whitespace normalisers and name = value readers.
//
// Every reader of the library takes its input line by line and shares these small
// string operations. They work on zero-terminated byte strings in any single-byte
// or utf-8 encoding: a byte of 128 or above is always an ordinary character. A blank
// is a byte from 1 to 32; a space is the byte 32 only.
#pragma once

// Process-wide flag of the name = value readers: 0 after a successful int_val(),
// str_val() or qstr_val(), 1 after one whose text did not begin with the name or did
// not hold the separator. parse_xml_tag() sets it too (see xml/xml_scan.h).
extern int qor_err;

// Returns 1 when text begins with head (byte-exact, case-sensitive; an empty head
// always matches), else 0.
int ishead(const char *text, const char *head);

// Removes trailing and leading blanks in place; the inside is untouched. Returns 0.
int norm(char *text);

// Removes trailing blanks, turns tabs and carriage returns into spaces, removes
// leading spaces and turns every run of spaces into one, in place. Line feeds inside
// the text stay. Returns 0.
int norm_ds(char *text);

// Removes trailing blanks, then every space, tab and carriage return wherever it
// stands, in place: "max_vm_size = 64M" becomes "max_vm_size=64M". Returns 0.
int condense(char *text);

// Reads a line of the form name, sep, value; text is not changed. name is compared
// with text as passed in (leading blanks make the test fail).
// Returns the decimal integer (optional sign, then digits) at the start of the value,
// blanks normalised first ("64M" gives 64), with qor_err 0; a number beyond the
// range of int gives INT_MAX or INT_MIN, and a value that does not begin with a
// number gives 0, both also with qor_err 0. Returns 0 with qor_err 1 when text
// does not begin with name or holds no sep.
int int_val(const char *text, const char *name, const char *sep);

// Reads a line of the form name, sep, value; text is not changed. Leading and
// trailing blanks of text are ignored; the value is what follows the first sep, with
// blanks normalised as by norm_ds().
// Returns 1 with the value in dst (at most len - 1 characters, then a zero byte;
// nothing written when len <= 0) and qor_err 0; returns 0 with qor_err 1 and dst left
// as it was when text does not begin with name or holds no sep.
int str_val(const char *text, const char *name, const char *sep, char *dst, int len);

// As str_val(), and one pair of enclosing double quotes is removed from the value
// when it both begins and ends with one (a lone double quote gives ""). Quotes inside
// the value stand.
int qstr_val(const char *text, const char *name, const char *sep, char *dst, int len);
