// fuzz_xml_scalar.h - the byte-by-byte XML scanner built by fuzz_xml_scalar.cpp.
//
// Same operations and record as xml/xml_scan.h, with its own current line record.
#pragma once

#include "xml/xml_scan.h"

extern xml_line scalar_xml_line;
int scalar_norm_xml(char *text);
int scalar_parse_xml_tag(const char *line);
int scalar_check_xml_tag(const char *name);
int scalar_get_attr_value(const char *name, char *dst, int len);
int scalar_get_tag_value(char *dst, int len);
