// site_config_test.cpp - being written.
