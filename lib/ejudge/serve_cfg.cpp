// serve_cfg.cpp - being written.
