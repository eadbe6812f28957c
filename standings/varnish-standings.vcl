vcl 4.1;
# varnish-standings.vcl - Varnish in front of the standings program served by
# lighttpd (lighttpd-standings.conf), for the crowd of a contest's last hour.
#
# lighttpd listens on 127.0.0.1:8080 (server.port = 8080, server.bind =
# "127.0.0.1"), Varnish on the public port:
#
#   cp /usr/share/qor/varnish-standings.vcl /etc/varnish/default.vcl
#   systemctl restart varnish        # varnishd -a :80 -f /etc/varnish/default.vcl
#
# What it does:
#   - one object per contest, format and encoding: the query's parameters are
#     put in one order, cookies are dropped, and the program's answers say
#     "Vary: Accept-Encoding" (Varnish keeps the gzip answer and unpacks it for a
#     client that does not take gzip);
#   - the jury's view (view=jury, the /jury/ paths, any request with credentials)
#     is passed to the program and never stored, and so is every method but GET
#     and HEAD;
#   - an answer is kept as its Cache-Control says: s-maxage seconds fresh, then
#     served stale for stale-while-revalidate seconds while one background request
#     asks the program again with If-None-Match, which the program answers 304
#     without reading the runs when nothing it shows changed;
#   - request coalescing: the requests for an object being fetched wait for that
#     one fetch (Varnish's waiting list), so a thousand simultaneous misses make
#     one run of the program; a failure is kept for a second only, as a
#     "hit-for-miss", so that the waiting list is not turned off for long;
#   - "private" and "no-store" answers are never stored.
# A runlog change shows through the cache within s-maxage seconds (the site
# configuration's cache max_age, 10 by default).
import std;

backend standings {
    .host = "127.0.0.1";
    .port = "8080";
    .connect_timeout = 2s;
    .first_byte_timeout = 60s;
}

sub vcl_recv {
    if (req.method != "GET" && req.method != "HEAD") {
        return (pass);
    }
    if (req.http.Authorization || req.url ~ "[?&]view=jury(&|$)" || req.url ~ "/jury(/|\?|$)") {
        return (pass);
    }
    unset req.http.Cookie;
    set req.url = std.querysort(req.url);
    return (hash);
}

sub vcl_backend_response {
    if (beresp.http.Cache-Control ~ "(private|no-store)") {
        set beresp.uncacheable = true;
        set beresp.ttl = 1s;
        return (deliver);
    }
    if (beresp.status >= 500) {
        set beresp.uncacheable = true;
        set beresp.ttl = 1s;
        return (deliver);
    }
    # a stale object is kept a minute more, so that Varnish can ask with its
    # validators and take a 304
    set beresp.keep = 60s;
    return (deliver);
}

sub vcl_deliver {
    # how the answer came: HIT from the cache, MISS from the program
    if (obj.hits > 0) {
        set resp.http.X-Cache = "HIT";
    } else {
        set resp.http.X-Cache = "MISS";
    }
}
