// user_registry_test.cpp - being written.
