// xml_scan_test.cpp - being written.
