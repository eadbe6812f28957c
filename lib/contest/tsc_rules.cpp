// tsc_rules.cpp - being written.
