// runlog_export_test.cpp - being written.
