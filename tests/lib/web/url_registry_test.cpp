// url_registry_test.cpp - being written.
