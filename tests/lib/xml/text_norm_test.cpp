// text_norm_test.cpp - being written.
