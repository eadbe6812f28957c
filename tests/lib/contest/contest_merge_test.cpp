// contest_merge_test.cpp - being written.
