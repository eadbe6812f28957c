// user_registry.cpp - being written.
