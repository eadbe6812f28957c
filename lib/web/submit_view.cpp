// submit_view.cpp - being written.
