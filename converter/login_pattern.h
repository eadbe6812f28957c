// login_pattern.h - contestant numbers taken from logins (--login-format).
//
// The pattern is scanf-style: literal text and exactly one decimal integer
// conversion, such as "team%d". It comes from the command line, so it is never
// handed to a scanf-family call; it is checked once with check_login_format() and
// then matched here, with the meaning sscanf(login, pattern, &n) == 1 would give it:
//   - a blank in the pattern matches any run of blanks in the login, none included;
//   - "%%" matches one "%" (blanks before it skipped);
//   - any other byte matches itself;
//   - "%d", or "%Wd" with a field width W of 1 to 999, skips blanks and reads an
//     optional sign and at least one digit, at most W bytes in all.
// Once the integer is read the match is complete: like sscanf, the rest of the
// pattern is not required to match.
#pragma once

namespace bridge
{

// Returns 0 when pattern is literal text with "%%" allowed and exactly one "%d" or
// "%Wd" (W from 1 to 999, no leading zero); -1 otherwise (no conversion, two of
// them, any other conversion or flag, a lone "%" at the end).
int check_login_format(const char *pattern);

// Matches login against a pattern accepted by check_login_format().
// Returns 1 with the integer in *number when the literal text before the
// conversion matches and the conversion reads an integer within the int range;
// 0 otherwise (*number left as it was).
int match_login_format(const char *pattern, const char *login, int *number);

} // namespace bridge
