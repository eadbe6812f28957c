// coach_list.cpp - being written.
