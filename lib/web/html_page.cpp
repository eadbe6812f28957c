// html_page.cpp - being written.
