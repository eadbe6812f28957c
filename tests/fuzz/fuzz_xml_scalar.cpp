// fuzz_xml_scalar.cpp - the byte-by-byte build of the XML scanner, under other names.
//
// The scanner looks for the bytes that matter 16 at a time where SSE2 is available
// and one at a time otherwise, and both must give the same record. This unit builds
// the one-at-a-time walk into the same program as the library's own, so that
// fuzz_xml_line can compare the two on every line.
#define QOR_XML_SCALAR
#define cur_xml_line scalar_xml_line
#define norm_xml scalar_norm_xml
#define parse_xml_tag scalar_parse_xml_tag
#define check_xml_tag scalar_check_xml_tag
#define get_attr_value scalar_get_attr_value
#define get_tag_value scalar_get_tag_value
#include "xml/xml_scan.cpp"
