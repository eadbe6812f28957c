// text_buf_test.cpp - being written.
