// contest_type.cpp - being written.
