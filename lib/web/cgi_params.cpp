// cgi_params.cpp - being written.
