// scoring_test.cpp - being written.
