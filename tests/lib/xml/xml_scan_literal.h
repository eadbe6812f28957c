// xml_scan_literal.h - the plain line scanner that the library's scanner is tested
// against, written from the scanner's and the normalisers' rules.
//
// Same operations and record as xml/xml_scan.h under the prefix literal_, with a
// current line record of its own, so that a test can scan each line with both. Only
// the record's type comes from the library; no code of the xml module is called.
#pragma once

#include "xml/xml_scan.h"

extern xml_line literal_xml_line;
int literal_norm_xml(char *text);
int literal_parse_xml_tag(const char *line);
int literal_check_xml_tag(const char *name);
int literal_get_attr_value(const char *name, char *dst, int len);
int literal_get_tag_value(char *dst, int len);
