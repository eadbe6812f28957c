/* static_page.c - the floor of a CGI request: a minimal C program that answers
 * a pre-rendered page. It copies the file named by its argument (CGI header
 * lines and page, as the standings program writes them) to standard output.
 * Exit status 0, or 1 when the file cannot be read or the answer written. */
#include <stdio.h>

int main(int argc, char **argv)
{
    static char buf[1 << 16];
    FILE *in;
    size_t n;

    if (argc < 2 || !(in = fopen(argv[1], "rb")))
        return 1;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0)
        if (fwrite(buf, 1, n, stdout) != n)
            return 1;
    fclose(in);
    return fflush(stdout) == 0 ? 0 : 1;
}
