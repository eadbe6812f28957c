// tsc_table.cpp - being written.
