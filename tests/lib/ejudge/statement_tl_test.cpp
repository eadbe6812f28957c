// statement_tl_test.cpp - being written.
