// checker_id.cpp - being written.
