// standings_pass.cpp - being written.
