// checker_fix.cpp - being written.
