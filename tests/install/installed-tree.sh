#!/usr/bin/env bash
# Installs the build into a prefix with a space and a non-ASCII letter, then
# starts the installed valtorin-query and window from there: they find their
# data in share/valtorin, answer a loopback server and leave the tree as it was.
# Usage: installed-tree.sh <build folder> <vltr-sim> <version>
set -euo pipefail
build="$1" sim="$2" version="$3"

work="$(mktemp -d "${TMPDIR:-/tmp}/valtorin install ü.XXXXXX")"
source "$(dirname "$0")/install-checks.sh"

prefix="$work/prefix/usr"
cmake --install "$build" --prefix "$prefix" >/dev/null
check_installed_tree "$prefix" "$version"
run_installed_tree "$prefix" "$work" "$sim"
echo "installed tree in $prefix runs and stays unchanged"
