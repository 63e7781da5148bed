#!/usr/bin/env bash
# The manual pages, the --help texts and the bash completion name the same
# options; --version and the manual pages the same version; the completion
# offers the games --help names.
# Usage: command-docs.sh <build folder> <source folder> <version>
set -euo pipefail
build="$1" source="$2" version="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The long options (and /tasktray) a text names, one per line, sorted.
options_in() { grep -o -e '--[a-z][a-z-]*[a-z]' -e '/tasktray' | LC_ALL=C sort -u; }

compare() {
  local what="$1" shown="$2" documented="$3"
  [ "$shown" == "$documented" ] || {
    diff <(echo "$shown") <(echo "$documented") >&2 || true
    fail "$what: --help (<) and the manual page (>) name different options"
  }
}

for command in valtorin-query Valtorin; do
  page="valtorin-query"
  [ "$command" == "Valtorin" ] && page="valtorin"
  help="$("$build/bin/$command" --help)"
  compare "$command" "$(options_in <<<"$help")" "$(options_in < "$source/docs/man/$page.1.scd.in")"
  [[ "$("$build/bin/$command" --version)" == *"$version"* ]] || fail "$command --version does not say $version"
  gzip -dc "$build/man/$page.1.gz" | grep -m 1 '^\.TH' | grep -qF "\"Valtorin $version\"" ||
    fail "the manual page $page(1) does not carry version $version"
done

# The completion: every option of --help, and the games of the --game line.
completion="$source/assets/completion/valtorin-query"
complete_words() {
  bash -c 'source "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _valtorin_query; printf "%s\n" "${COMPREPLY[@]}"' \
    "$completion" valtorin-query "$@" | LC_ALL=C sort -u
}
help="$("$build/bin/valtorin-query" --help)"
help_options="$(options_in <<<"$help")"
[ "$(complete_words --)" == "$help_options" ] || {
  diff <(complete_words --) <(echo "$help_options") >&2 || true
  fail "the completion (<) and --help (>) offer different options"
}
help_games="$(grep -E '^ *--game GAME' <<<"$help" | sed 's/.*--game GAME *//; s/,\| or / /g' | tr -s ' ' '\n' |
              grep . | LC_ALL=C sort -u)"
[ -n "$help_games" ] || fail "--help names no games after --game GAME"
[ "$(complete_words --game '')" == "$help_games" ] || fail "the completion offers other games than --help names"
[ "$(complete_words --game = co)" == "$(printf 'cod\ncod2\ncod4')" ] || fail "--game=co does not complete to the cod games"
echo "manual pages, --help and completion agree"
