// text_buf.cpp - being written.
