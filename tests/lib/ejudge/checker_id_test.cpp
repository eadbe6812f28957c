// checker_id_test.cpp - being written.
