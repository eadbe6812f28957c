// text_norm.cpp - being written.
