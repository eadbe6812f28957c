// url_registry.cpp - being written.
