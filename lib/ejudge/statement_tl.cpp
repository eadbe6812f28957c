// statement_tl.cpp - being written.
