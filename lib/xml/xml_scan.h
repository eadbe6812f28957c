// xml/xml_scan.h - one-element-per-line XML scanner.
//
// A reader hands each line to parse_xml_tag(), then asks check_xml_tag(),
// get_attr_value() and get_tag_value() about it before it scans the next line.
// Only the first tag of a line is seen; nothing spans lines, and no character
// reference or entity is decoded. Bytes of 128 and above are ordinary characters.
// The current line record is process-wide, so the scanner is not re-entrant.
#pragma once

// Kinds of the current line, as check_xml_tag() reports them.
enum {
    XML_OPEN = 1,       // "<users>", or a tag line that ends before its tag is closed
    XML_CLOSE = 2,      // the line begins with "</"
    XML_SELF_CLOSE = 3, // an unquoted "/" ends the tag: "<user id=\"1\"/>"
    XML_OPEN_TEXT = 4,  // a start tag directly followed by text: "<contestName>Final</..."
    XML_NOT_TAG = 5     // after normalisation the line does not begin with "<"
};

enum { XML_MAX_ATTRS = 30 };

struct xml_attr {
    char name[256];   // at most 255 characters
    char value[1000]; // at most 999 characters, quotes and outer spaces removed
};

// The current line record. Fields are terminated; only the first n_attrs attribute
// slots are valid, the others keep whatever an earlier line left.
struct xml_line {
    char name[256];                // element name; kept from the last tag line on kind 5
    int n_attrs;                   // -1 while the element name is not complete, else 0..30
    xml_attr attrs[XML_MAX_ATTRS]; // in the order they stand on the line
    int kind;                      // XML_OPEN .. XML_NOT_TAG
    char value[10000];             // text of kind 4 (normalised) or 5 (line as passed in)
};

// The process-wide current line record, zeroed at start, overwritten by every
// parse_xml_tag(). Readers may look at it directly; only the scanner writes it.
extern xml_line cur_xml_line;

// Normalises an XML line in place (the result is never longer) and returns 0:
// cuts trailing bytes 1..32; outside double quotes drops leading spaces, turns each
// run of spaces, tabs and carriage returns into one space and drops it after "<" or
// "=" and before "=" or ">"; inside quotes tabs and carriage returns become spaces
// and spaces stand.
int norm_xml(char *text);

// Scans one line into cur_xml_line; the caller's line is not changed. A line of any
// length is safe: it is cut to 9999 characters. Sets qor_err to 0, then reads each
// recorded attribute value as qstr_val() reads it, so qor_err ends at 1 when the
// last recorded attribute that holds "=" begins with a control byte (its value is
// then ""), else at 0.
// Returns 0 when the first tag of the line is complete or the line is not a tag
// (kind 5; the element name then stays that of the last tag line), -1 when the line
// ends before an unquoted ">" or "/" closes the tag (the record then holds what was
// gathered: kind 1 or 2, the element name if its token ended, else the previous one
// with n_attrs -1, and the attributes whose tokens ended).
int parse_xml_tag(const char *line);

// Returns the kind of the current line (1..5) when its element name equals name
// exactly (case-sensitive), else 0.
int check_xml_tag(const char *name);

// Copies the value of the first attribute called name (exact, case-sensitive) of the
// current line into dst: at most len - 1 characters, then a zero byte.
// Returns 1 when the line carries the attribute, else 0 with dst set to "".
// When len <= 0 nothing is written; the result is the same.
int get_attr_value(const char *name, char *dst, int len);

// Copies the value text of the current line into dst: at most len - 1 characters,
// then a zero byte. Returns 1 when the value text is not empty, else 0 with dst left
// as it was. When len <= 0 nothing is written; the result is the same.
int get_tag_value(char *dst, int len);
