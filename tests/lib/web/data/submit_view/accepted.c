/*
 * Prints "a & b" from source that itself holds <, > and &, the characters HTML has to escape.
 */
#include <stdio.h>
int main() { if (1 < 2 && 3 > 2) puts("a & b"); }
