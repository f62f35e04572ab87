#!/usr/bin/env bash
# Rebuilds the simulator and rewrites the demonstration recording. The tests
# regenerate it in memory and compare it with the committed file byte for byte.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bin="$work/flywheel_sim"
g++ -std=c++20 -O2 -Wall -Wextra -I"$root" "$root/tools/flywheel_sim/main.cpp" -o "$bin"
mkdir -p "$root/resources/demo"
"$bin" "$root/resources/demo/demodata.dat"
