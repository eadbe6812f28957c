// ej_runlog.cpp - being written.
