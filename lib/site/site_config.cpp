// site_config.cpp - being written.
