// subst.cpp - being written.
