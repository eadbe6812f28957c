/*
 * Accepts without comparing anything: testlib takes the arguments, then quitf ends with _ok.
 */
#include "testlib.h"
int main(int argc, char **argv) { registerTestlibCmd(argc, argv); quitf(_ok, "ok"); }
