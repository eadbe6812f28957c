#!/bin/sh
# install-deps.sh [demo|test] - installs with apt-get whatever a Debian machine
# lacks for building the project (demo) or for building and testing it (test).
set -eu
what=${1:-test}
packages="cmake make g++ zlib1g-dev nlohmann-json3-dev rapidjson-dev"
if [ "$what" = test ]; then
    packages="$packages libgtest-dev libzip-dev libxml2-utils lighttpd chromium curl python3"
    packages="$packages groff-base pkg-config dpkg-dev file fakeroot clang libclang-rt-dev"
    packages="$packages clang-format lintian man-db chromium-sandbox apache2"
    packages="$packages strace varnish apache2-utils"
fi
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $p"
done
[ -n "$missing" ] || exit 0
echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    # a minimal Debian has no sudo: the packages are installed by root
    echo "missing packages; as root, run:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing
