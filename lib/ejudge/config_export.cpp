// config_export.cpp - being written.
