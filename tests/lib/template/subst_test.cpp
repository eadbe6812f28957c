// subst_test.cpp - being written.
