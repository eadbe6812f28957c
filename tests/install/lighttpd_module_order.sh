#!/bin/sh
# lighttpd_module_order.sh SHIPPED_CONF
#
# The shipped lighttpd configuration loads cleanly (lighttpd -tt: the modules
# loaded, not a word said) in the set-ups of a Debian server: on its own, after
# Debian's 10-cgi.conf (which adds mod_cgi first, so that a mod_auth added after
# it draws "mod_auth should be listed in server.modules before dynamic backends
# such as mod_cgi"), and after 05-auth.conf and 10-cgi.conf both; and in each,
# mod_auth comes before mod_cgi. The scratch configurations start as Debian's
# lighttpd.conf does, with its own list of modules. Exit status 77 when lighttpd
# or Debian's conf-available folder is missing.
set -u
shipped=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
available=/etc/lighttpd/conf-available
command -v lighttpd >/dev/null 2>&1 || PATH="$PATH:/usr/sbin"
command -v lighttpd >/dev/null 2>&1 || { echo "skipped: lighttpd is not installed"; exit 77; }
[ -f "$available/10-cgi.conf" ] || { echo "skipped: no $available/10-cgi.conf"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
cat >"$scratch/base.conf" <<BASE
server.modules = ("mod_indexfile", "mod_access", "mod_alias", "mod_redirect")
server.document-root = "$scratch"
server.bind = "127.0.0.1"
server.port = 8080
BASE
for setup in "" "10-cgi.conf" "05-auth.conf 10-cgi.conf"; do
    {
        echo "include \"$scratch/base.conf\""
        for f in $setup; do echo "include \"$available/$f\""; done
        echo "include \"$shipped\""
    } >"$scratch/lighttpd.conf"
    what="after ${setup:-nothing but lighttpd.conf's modules}"
    if lighttpd -tt -f "$scratch/lighttpd.conf" >"$scratch/out" 2>&1 && [ ! -s "$scratch/out" ]; then
        echo "ok    lighttpd -tt loads it cleanly $what"
    else
        cat "$scratch/out"
        echo "FAIL  lighttpd -tt loads it cleanly $what"
        failures=$((failures + 1))
    fi
    modules=$(lighttpd -p -f "$scratch/lighttpd.conf" 2>/dev/null |
        sed -n '/server.modules/,/)/s/.*"\(mod_[a-z_]*\)".*/\1/p' | tr '\n' ' ')
    # the first mod_auth before the first mod_cgi
    if echo "$modules" | tr ' ' '\n' | awk '$0 == "mod_auth" && !cgi { auth = 1 }
            $0 == "mod_cgi" { cgi = 1 } END { exit !(auth && cgi) }'; then
        echo "ok    mod_auth before mod_cgi $what: $modules"
    else
        echo "FAIL  mod_auth before mod_cgi $what: $modules"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
