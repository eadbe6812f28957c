// var_store_test.cpp - being written.
