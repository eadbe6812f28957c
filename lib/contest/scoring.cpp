// scoring.cpp - being written.
