// contest_merge.cpp - being written.
