#!/usr/bin/env bash
# Builds the Debian package from the build, extracts it (dpkg-deb -x) into a
# folder with a space and a non-ASCII letter and starts the extracted commands
# from there; lintian, when installed, must report no error.
# Usage: package.sh <build folder> <vltr-sim> <version>
set -euo pipefail
build="$1" sim="$2" version="$3"

work="$(mktemp -d "${TMPDIR:-/tmp}/valtorin package ü.XXXXXX")"
source "$(dirname "$0")/install-checks.sh"

cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" -G DEB >/dev/null
deb="$(find "$work/cpack" -maxdepth 1 -name "valtorin_${version}-*_*.deb" | head -n 1)"
[ -n "$deb" ] || fail "cpack made no valtorin_${version}-<revision>_<arch>.deb"

# The changelog's newest entry is the package's version.
package_version="$(dpkg-deb -f "$deb" Version)"
dpkg-deb -x "$deb" "$work/root"
changelog_version="$(gzip -dc "$work/root/usr/share/doc/valtorin/changelog.Debian.gz" |
                     sed -n '1s/^valtorin (\([^)]*\)).*/\1/p')"
[ "$changelog_version" == "$package_version" ] ||
  fail "the changelog's newest entry is $changelog_version, the package is $package_version"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the package's dependencies lack Qt"

check_installed_tree "$work/root/usr" "$version"
run_installed_tree "$work/root/usr" "$work" "$sim"

if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error "$deb" || fail "lintian reports errors on $(basename "$deb")"
fi
echo "$(basename "$deb") extracts and runs"
