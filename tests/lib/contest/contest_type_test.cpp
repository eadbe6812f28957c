// contest_type_test.cpp - being written.
