// xml_scan.cpp - being written.
