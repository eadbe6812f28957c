// checker_fix_test.cpp - being written.
