// ej_runlog_test.cpp - being written.
