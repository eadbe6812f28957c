// tracked_mem_test.cpp - being written.
