// cpr_table.cpp - being written.
