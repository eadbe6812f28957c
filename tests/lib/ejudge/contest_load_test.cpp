// contest_load_test.cpp - being written.
