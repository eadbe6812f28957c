// contest_test.cpp - being written.
