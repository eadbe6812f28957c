// standings_pass_test.cpp - being written.
