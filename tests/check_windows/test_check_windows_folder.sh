#!/usr/bin/env bash
# scripts/check-windows-folder must pass a complete folder and name what is missing or unused:
# a program and a plugin built with the MinGW-w64 compiler from tests/check_windows/folder/, each
# case a folder with one thing taken away or added.
#   test_check_windows_folder.sh SOURCE_DIR WORK_DIR
set -uo pipefail
root=$1
work=$2
src=$root/tests/check_windows/folder
cc=x86_64-w64-mingw32-gcc-posix
check=$root/scripts/check-windows-folder

rm -rf "$work"
mkdir -p "$work/built"
cd "$work/built" || exit 2
# libb <- liba <- app.exe (and user32, the system's); libp <- plugins/kind/plugin.dll.
$cc -shared -o libb.dll "$src/libb.c" -Wl,--out-implib,libb.a &&
  $cc -shared -o liba.dll "$src/liba.c" libb.a -Wl,--out-implib,liba.a &&
  $cc -o app.exe "$src/app.c" liba.a -luser32 &&
  $cc -shared -o libp.dll "$src/libp.c" -Wl,--out-implib,libp.a &&
  $cc -shared -o plugin.dll "$src/plugin.c" libp.a || {
  echo "FAIL: the planted programs do not build"
  exit 1
}
cd "$work" || exit 2

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# case | files left out of the complete folder | file added | status | a line the check prints
cases=(
  "complete||-|0|check-windows-folder: complete \\(5 programs and libraries"
  "direct import missing|liba.dll|-|1|missing liba.dll, imported by app.exe$"
  "import of an import missing|libb.dll|-|1|missing libb.dll, imported by app.exe -> liba.dll$"
  "import of a plugin missing|libp.dll|-|1|missing libp.dll, imported by plugins/kind/plugin.dll$"
  "library nothing imports|-|libb.dll:libunused.dll|1|libunused.dll is imported by nothing in the folder$"
  "not a folder of programs|app.exe|-|2|"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name leave_out add status expected <<<"$row"
  folder=$work/${name// /-}
  mkdir -p "$folder/plugins/kind"
  for f in app.exe liba.dll libb.dll libp.dll; do
    [ "$f" = "$leave_out" ] || cp "built/$f" "$folder/"
  done
  cp built/plugin.dll "$folder/plugins/kind/"
  if [ "$add" != - ]; then cp "built/${add%%:*}" "$folder/${add#*:}"; fi
  output=$("$check" "$folder" 2>&1)
  got=$?
  [ "$got" -eq "$status" ] || fail "$name: status $got, not $status; output: $output"
  if [ -n "$expected" ] && ! grep -Eq "$expected" <<<"$output"; then
    fail "$name: no line matching \"$expected\"; output: $output"
  fi
done

# Windows compares library names without case: a program that imports LIBA.DLL finds liba.dll.
folder=$work/upper-case-import
mkdir -p "$folder"
printf 'LIBRARY LIBA.DLL\nEXPORTS\na\n' >built/upper.def
x86_64-w64-mingw32-dlltool -d built/upper.def -l built/upper.a &&
  $cc -o "$folder/app.exe" "$src/app.c" built/upper.a -luser32 || fail "upper-case: no build"
cp built/liba.dll built/libb.dll "$folder/"
grep -q "DLL Name: LIBA.DLL" <<<"$(x86_64-w64-mingw32-objdump -p "$folder/app.exe")" ||
  fail "upper-case: the program does not import LIBA.DLL"
output=$("$check" "$folder" 2>&1) || fail "upper-case: a complete folder is refused: $output"

if [ "$failures" -eq 0 ]; then
  echo "check-windows-folder: every planted case judged as expected"
fi
exit $((failures > 0))
