// cgi_params_test.cpp - being written.
