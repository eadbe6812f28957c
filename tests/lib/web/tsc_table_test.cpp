// tsc_table_test.cpp - being written.
