// gzip_body.h - the gzip stream of a whole answer body, as the standings program
// sends it (compressed per request) and as --publish writes it (packed once, sent
// many times).
#pragma once

#include <string>

// The gzip stream of body at zlib's compression `level` (1 to 9) and `mem_level`
// (1 to 9), with no name and no time in its header, so that the same body packs
// to the same bytes. "" when zlib fails.
std::string gzip_body(const std::string &body, int level, int mem_level);
