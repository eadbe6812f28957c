// serve_cfg_test.cpp - being written.
