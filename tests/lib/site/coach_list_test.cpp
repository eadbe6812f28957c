// coach_list_test.cpp - being written.
