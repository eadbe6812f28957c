// tsc_rules_test.cpp - being written.
