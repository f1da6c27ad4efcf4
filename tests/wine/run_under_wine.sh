#!/usr/bin/env bash
# Runs one Windows test program under Wine for CTest (the cross build's test launcher).
#   run_under_wine.sh PROGRAM.exe [ARGS...]
# Under Wine a windowed program's standard output reaches a pipe empty, so the Qt Test program
# writes its results into a file (-o FILE,txt); the file is printed here and the program's exit
# code is returned, so that CTest shows and judges the results as on Linux.
# scripts/test-windows sets up the environment (WINE, WINEPREFIX, WINEPATH, the display).
set -uo pipefail

program=$1
shift
results=$(mktemp "${TMPDIR:-/tmp}/velmora-wine-test.XXXXXX")
pid=
# CTest ends a test that runs out of time: end the program too (a program left behind could
# hold the pointer or a menu open for the next test) and show how far it got.
stopped() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  cat "$results"
  rm -f "$results"
  exit 124
}
trap stopped TERM INT
trap 'rm -f "$results"' EXIT

# Wine reads the results file by its Windows name (drive Z: is the root of the file system).
"${WINE:-wine64}" "$program" -o "Z:${results//\//\\},txt" "$@" &
pid=$!
wait "$pid"
status=$?
pid=
cat "$results"
exit $status
