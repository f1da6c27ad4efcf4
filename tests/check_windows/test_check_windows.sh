#!/usr/bin/env bash
# The Windows compile check must reject each planted construct, at its own file and line and for
# its own reason, and accept the portable spellings of the same things.
#   test_check_windows.sh SOURCE_DIR COMPILE_DB WORK_DIR
# In each planted file the line the check must name carries the comment "// rejected".
set -uo pipefail
root=$1
compile_db=$2
work=$3
planted=tests/check_windows/planted

# planted source | file the error is reported in | what the error says
cases=(
  "fork.cpp|fork.cpp|'fork' was not declared"
  "setenv.cpp|setenv.cpp|'setenv' was not declared"
  "localtime_r.cpp|localtime_r.cpp|'localtime_r' was not declared"
  "link_h.cpp|link_h.cpp|link.h: No such file"
  "long_size.cpp|long_size.cpp|static assertion failed"
  "narrow_win32.cpp|narrow_win32.cpp|cannot convert 'const char\*' to 'LPCWSTR'"
  "x11_only_qt.cpp|x11_only_qt.cpp|'QX11Application' is not a member of 'QNativeInterface'"
  "unistd_unguarded.cpp|unistd_unguarded.cpp|<unistd.h> is not a header of MSVC"
  "posix_header.cpp|posix_header.h|<sys/time.h> is not a header of MSVC"
)
accepted=(portable.cpp)

db_option=()
[ -f "$compile_db" ] && db_option=(--compile-db "$compile_db")
files=()
for row in "${cases[@]}"; do files+=("$root/$planted/${row%%|*}"); done
for name in "${accepted[@]}"; do files+=("$root/$planted/$name"); done

mkdir -p "$work"
output=$work/output.txt
# The C locale keeps the compiler's quotes plain.
LC_ALL=C "$root/scripts/check-windows" -j 2 --work "$work" "${db_option[@]}" "${files[@]}" \
  >"$output" 2>&1
status=$?

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

[ "$status" -eq 1 ] || fail "the check ended with status $status, not 1 (some sources fail)"
for row in "${cases[@]}"; do
  IFS='|' read -r source reported message <<<"$row"
  line=$(grep -n '// rejected' "$root/$planted/$reported" | cut -d: -f1)
  pattern="^$planted/$reported:$line:([0-9]+:)? (fatal )?error: .*$message"
  grep -Eq "$pattern" "$output" || fail "$source: no error at $reported:$line saying \"$message\""
  grep -q "^check-windows: $planted/$source fails for Windows:" "$output" ||
    fail "$source: not named as failing"
done
for name in "${accepted[@]}"; do
  if grep -q "$planted/$name" "$output"; then fail "$name: rejected, but it is portable"; fi
done
grep -q "^check-windows: ${#cases[@]} of ${#files[@]} sources fail for Windows" "$output" ||
  fail "the summary does not count ${#cases[@]} of ${#files[@]} sources as failing"

if [ "$failures" -ne 0 ]; then
  echo "--- the check's output:"
  cat "$output"
  exit 1
fi
echo "all ${#cases[@]} planted constructs rejected where they stand; ${accepted[*]} accepted"
