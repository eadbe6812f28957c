// var_store.cpp - being written.
