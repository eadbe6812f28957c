// contest.cpp - being written.
