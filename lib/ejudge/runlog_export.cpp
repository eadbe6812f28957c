// runlog_export.cpp - being written.
