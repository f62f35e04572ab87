#!/usr/bin/env bash
# The core's readers built for Windows, run under wine: a training's header is read
# through a name with characters of no ANSI code page and through a path longer than
# 260 characters; a damaged file, a folder and a missing file are refused.
set -euo pipefail
head=$PELM_SHELL_BIN/pelmhead.exe
data=$PELM_SOURCE_DIR/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
check() {  # check WHAT EXPECTED-FIRST-LINES FILE
  local what=$1 expected=$2 file=$3 got
  got=$(wine "$head" "Z:${file//\//\\}" 2>/dev/null | tr -d '\r' | head -n "$(printf '%s\n' "$expected" | wc -l)" || true)
  if [ "$got" != "$expected" ]; then
    printf 'FAIL %s\n  expected: %s\n  got:      %s\n' "$what" "$expected" "$got"
    fails=$((fails + 1))
  else
    echo "ok   $what"
  fi
}

long=$work
while [ ${#long} -lt 300 ]; do long=$long/folder-with-a-rather-long-name; done
mkdir -p "$long" "$work/a folder.vtg"
cp "$data/vtg/zero_counts.vtg" "$work/Ærø ŝ 日本.vtg"
cp "$data/vtg/zero_counts.vtg" "$long/training.vtg"
cp "$data/legacy/strokes.qlo" "$work/strokes.qlo"

check "non-ANSI name" $'read: ok\nkind: -\ntitle: Fixture' "$work/Ærø ŝ 日本.vtg"
check "path of ${#long} characters" $'read: ok\nkind: -\ntitle: Fixture' "$long/training.vtg"
check "foreign file" 'read: ok' "$work/strokes.qlo"
check "damaged header" 'read: failed' "$data/vtg/truncated_header.vtg"
check "folder" 'read: failed' "$work/a folder.vtg"
check "missing file" 'read: failed' "$work/none.vtg"
exit $((fails > 0))
