// tracked_mem.cpp - being written.
