// submit_view_test.cpp - being written.
