// contest_load.cpp - being written.
