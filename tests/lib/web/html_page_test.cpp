// html_page_test.cpp - being written.
