# Checks shared by the installed-tree and the package tests (sourced after
# they set $work, the temporary folder removed at exit with the simulator and
# window they started).

sim_pid=""
window_pid=""
cleanup() {
  [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A listing that changes when anything in the tree is added, removed or written.
tree_listing() {
  find "$1" -printf '%P\t%y\t%s\t%T@\t%m\n' | LC_ALL=C sort
}

# check_installed_tree <prefix> <version>: the files of the layout are there,
# the build-only programs are not, and the commands find the private libraries.
check_installed_tree() {
  local prefix="$1" version="$2"
  local libdir
  libdir="$(find "$prefix/lib" -type d -name valtorin | head -n 1)"
  [ -n "$libdir" ] || fail "no lib/<multiarch>/valtorin in $prefix"
  for file in bin/valtorin bin/valtorin-query \
              share/valtorin/treeviewcfg.new share/valtorin/flags/flag_us.gif \
              share/valtorin/unknownmap.png; do
    [ -e "$prefix/$file" ] || fail "$file is not installed"
  done
  for file in libLandivo.so libFetchwell.so; do
    [ -f "$libdir/$file" ] || fail "$file is not in $libdir"
  done
  for file in Valtorin vltr-sim vltr-makeflags vltr-make-pictures vltr-convert-countries; do
    [ ! -e "$prefix/bin/$file" ] || fail "bin/$file is installed"
  done
  ! find "$prefix" -name 'test_*' | grep -q . || fail "test programs are installed"
  local missing
  for command in valtorin valtorin-query; do
    missing="$(ldd "$prefix/bin/$command" | grep 'not found' || true)"
    [ -z "$missing" ] || fail "$command misses libraries: $missing"
    local loaded
    loaded="$(ldd "$prefix/bin/$command" | sed -n 's/^[[:space:]]*libLandivo\.so => \(.*\) (0x[0-9a-f]*)$/\1/p')"
    [ "$(readlink -f "$loaded")" == "$(readlink -f "$libdir/libLandivo.so")" ] ||
      fail "$command loads libLandivo.so from '$loaded', not from $libdir"
  done
  local shown
  shown="$("$prefix/bin/valtorin-query" --version)"
  [[ "$shown" == *"$version"* ]] || fail "valtorin-query --version says '$shown', not $version"
}

# run_installed_tree <prefix> <scratch folder> <vltr-sim>: valtorin-query lists
# the games and answers a loopback server; the window starts offscreen, loads
# the shipped filter tree and ends on SIGTERM; the installed tree is unchanged.
run_installed_tree() {
  local prefix="$1" scratch="$2" sim="$3"
  local before
  before="$(tree_listing "$prefix")"
  local home="$scratch/home"
  mkdir -p "$home"
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
  export XDG_DATA_DIRS="$scratch/no-common-data" XDG_RUNTIME_DIR="$scratch/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset VALTORIN_EXE_DIR VALTORIN_USER_DIR VALTORIN_COMMON_DIR
  local user_dir="$home/.local/share/VLTR"

  "$prefix/bin/valtorin-query" --games | grep -q "Quake 3" || fail "valtorin-query --games lists no Quake 3"

  local manifest="$scratch/sim.manifest"
  "$sim" --servers q3=1 --lifetime 60 --manifest "$manifest" >/dev/null &
  sim_pid=$!
  for _ in $(seq 100); do grep -q '^ready' "$manifest" 2>/dev/null && break; sleep 0.1; done
  grep -q '^ready' "$manifest" || fail "vltr-sim did not start"
  local port map
  port="$(awk -F'\t' '$1 == "server" { print $6; exit }' "$manifest")"
  map="$(awk -F'\t' '$1 == "server" { print $21; exit }' "$manifest")"
  local answer
  answer="$("$prefix/bin/valtorin-query" --game q3 "127.0.0.1:$port")" ||
    fail "valtorin-query found no server at 127.0.0.1:$port"
  [[ "$answer" == *"$map"* ]] || fail "the answer of 127.0.0.1:$port does not show its map $map: $answer"
  kill "$sim_pid" 2>/dev/null || true
  sim_pid=""

  # The country table shipped with the data was used: none was converted into the user folder.
  if [ -e "$prefix/share/valtorin/dbip-country-ipv4-num.csv" ]; then
    [ ! -e "$user_dir/landivo.dat" ] || fail "a country table was converted at run time"
    ! grep -q "Country database is missing" "$user_dir/Log.htm" || fail "no country table was loaded"
  fi

  # The window, its update check kept on loopback.
  local config='<?xml version="1.0"?>\n<VLTRcfg><Update host="127.0.0.1:9"/><Minimize enable="0"/></VLTRcfg>\n'
  printf "$config" > "$user_dir/config.xml"
  QT_QPA_PLATFORM=offscreen "$prefix/bin/valtorin" /tasktray >/dev/null 2>&1 &
  window_pid=$!
  local tree_line="Loaded config file for TreeView from $prefix/share/valtorin/treeviewcfg.xml"
  for _ in $(seq 600); do grep -qF "$tree_line" "$user_dir/Log.htm" && break; sleep 0.1; done
  grep -qF "$tree_line" "$user_dir/Log.htm" || fail "the window did not load the shipped filter tree"
  # Stopped once it is up (its SIGTERM handling starts with it).
  for _ in $(seq 600); do grep -qF "InitInstance..." "$user_dir/Log.htm" && break; sleep 0.1; done
  kill -TERM "$window_pid"
  wait "$window_pid" || fail "the window did not end cleanly on SIGTERM"
  window_pid=""

  [ "$(tree_listing "$prefix")" == "$before" ] || {
    diff <(echo "$before") <(tree_listing "$prefix") >&2 || true
    fail "the installed tree was written to"
  }
}
