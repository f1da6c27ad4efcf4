#!/usr/bin/env bash
# The whole program on a desktop with a window manager and a tray host, driven like a user:
# window start-up, minimum size, tray icon and menu, closing with and without hiding into the
# tray, "Вийти", and the stored choice across a restart.
#   desktop_program.sh PATH/TO/velmora [window|toggle]   (needs DISPLAY with openbox and tint2)
# "window" (the default) covers everything but the toggle; "toggle" covers the stored choice.
set -uo pipefail

program=$1
scenario=${2:-window}
work=$(mktemp -d /tmp/velmora-desktop-program.XXXXXX)
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
settings=$XDG_CONFIG_HOME/Velmora/Velmora.conf
title='Велмора'
pid=
failures=0

cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }

# Polls a command until it succeeds, for up to $1 tenths of a second.
eventually() {
  local tries=$1; shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

alive() { kill -0 "$pid" 2>/dev/null; }
ended() { ! alive; }
window_id() { xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1; }
window_shown() { [ -n "$(window_id)" ]; }
window_hidden() { [ -z "$(window_id)" ]; }
maximized() { xprop -id "$1" _NET_WM_STATE | grep -q MAXIMIZED_VERT && xprop -id "$1" _NET_WM_STATE | grep -q MAXIMIZED_HORZ; }
visible_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort; }
# The program's icon window, embedded in the tray host.
tray_icon() {
  local host
  host=$(xdotool search --class tint2 2>/dev/null | head -1)
  [ -n "$host" ] || return 1
  xwininfo -tree -id "$host" | awk '/^ +0x/ {id=$1} END {print id}'
}
geometry() { # prints "X Y W H" of a window
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

start() {
  "$program" >"$work/run.log" 2>&1 &
  pid=$!
  if ! eventually 300 window_shown; then
    fail "the window did not come up"; cat "$work/run.log"; return 1
  fi
}

stop() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  pid=
}

# Opens the tray menu with a right press; prints the menu's window id.
open_menu() {
  local icon before menu
  icon=$(tray_icon)
  before=$(visible_windows)
  xdotool mousemove --window "$icon" 12 12 click 3
  for _ in $(seq 50); do
    menu=$(comm -13 <(echo "$before") <(visible_windows) | head -1)
    [ -n "$menu" ] && { echo "$menu"; return 0; }
    sleep 0.1
  done
  return 1
}

# Chooses the entry at a position of the open menu with the keyboard (separator skipped).
choose() { # $1: number of Down presses
  local keys=()
  for _ in $(seq "$1"); do keys+=(Down); done
  xdotool key --delay 80 "${keys[@]}" Return
}

write_choice() {
  mkdir -p "$(dirname "$settings")"
  printf '[General]\nhide_in_tray=%s\n' "$1" >"$settings"
}

# --- First start: no stored choice.
rm -rf "$XDG_CONFIG_HOME"
if [ "$scenario" = window ] && start; then
  w=$(window_id)
  if eventually 100 maximized "$w"; then pass "the window comes up maximized"; else fail "not maximized"; fi

  # Restored, it sits centred in the free area of the screen.
  wmctrl -i -r "$w" -b remove,maximized_vert,maximized_horz
  sleep 1
  read -r x y ww wh < <(geometry "$w")
  read -r ax ay aw ah < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{print $1, $2, $3, $4}')
  dx=$(( (x + ww / 2) - (ax + aw / 2) )); dy=$(( (y + wh / 2) - (ay + ah / 2) ))
  if [ "${dx#-}" -le 20 ] && [ "${dy#-}" -le 40 ]; then
    pass "restored, the window is centred ($x,$y ${ww}x$wh in ${aw}x$ah)"
  else
    fail "restored window not centred: $x,$y ${ww}x$wh, free area $ax,$ay ${aw}x$ah"
  fi
  xdotool windowsize "$w" 100 100
  sleep 1
  read -r x y ww wh < <(geometry "$w")
  if [ "$ww" -ge 360 ] && [ "$wh" -ge 480 ]; then pass "can't be made smaller than 360x480 (${ww}x$wh)"
  else fail "shrunk to ${ww}x$wh"; fi

  icon=$(tray_icon)
  if [ -n "$icon" ]; then pass "the tray icon is in the tray host"; else fail "no tray icon"; fi
  before=$(visible_windows)
  xdotool mousemove --window "$icon" 11 11 sleep 0.3 mousemove --window "$icon" 12 12
  new_window() { [ -n "$(comm -13 <(echo "$before") <(visible_windows))" ]; }
  if eventually 50 new_window; then
    pass "hovering the tray icon shows its tooltip"
  else
    fail "no tooltip over the tray icon"
  fi
  xdotool mousemove 500 500
  sleep 0.5

  # Hiding is off: a close request ends the program.
  wmctrl -c "$title"
  if eventually 100 ended; then pass "hiding off: closing ends the program"; else fail "hiding off: still running after close"; fi
  wait "$pid" 2>/dev/null; pid=
fi

# --- Stored true: closing hides, a left press brings it back, "Вийти" ends.
if [ "$scenario" = window ] && write_choice true && start; then
  wmctrl -c "$title"
  if eventually 50 window_hidden && sleep 1 && alive; then
    pass "hiding on: closing hides the window and the program keeps running"
  else
    fail "hiding on: close did not just hide (shown: $(window_id), alive: $(alive && echo yes))"
  fi
  xdotool mousemove --window "$(tray_icon)" 12 12 click 1
  if eventually 50 window_shown; then pass "a left press on the tray icon shows the window"; else fail "left press did not show the window"; fi
  if eventually 50 maximized "$(window_id)"; then pass "it comes back maximized, as it was hidden"; else fail "it came back restored: $(xwininfo -id "$(window_id)" | grep -E 'Width|Height' | xargs)"; fi
  xdotool mousemove --window "$(tray_icon)" 12 12 click 1
  sleep 1
  if maximized "$(window_id)"; then pass "a left press on the shown window leaves it maximized"; else fail "a left press on the shown window restored it"; fi

  if menu=$(open_menu); then
    pass "a right press opens the tray menu"
    choose 5 # the fifth entry after the separator: "Вийти"
    if eventually 100 ended; then pass "hiding on: \"Вийти\" ends the program"; else fail "hiding on: \"Вийти\" did not end it"; fi
  else
    fail "no tray menu on a right press"
  fi
  stop
fi

# --- Stored false: "Вийти" ends too.
if [ "$scenario" = window ] && write_choice false && start; then
  if open_menu >/dev/null; then
    choose 5
    if eventually 100 ended; then pass "hiding off: \"Вийти\" ends the program"; else fail "hiding off: \"Вийти\" did not end it"; fi
  else
    fail "no tray menu on a right press"
  fi
  stop
fi

# --- The toggled choice survives a restart. The toggle is run by the key stream's subscriber,
# the home logic.
rm -rf "$XDG_CONFIG_HOME"
if [ "$scenario" = toggle ] && start; then
  if open_menu >/dev/null; then
    choose 4 # "Згортати в трей"
    eventually 50 grep -q 'hide_in_tray=true' "$settings" || fail "the toggle stored nothing"
    open_menu >/dev/null && choose 5
    eventually 100 ended || fail "\"Вийти\" did not end the program"
  else
    fail "no tray menu on a right press"
  fi
  stop
  if start; then
    wmctrl -c "$title"
    if eventually 50 window_hidden && sleep 1 && alive; then
      pass "the stored choice survives a restart: closing hides the window"
    else
      fail "after a restart, closing did not hide the window"
    fi
    stop
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); last program output:"; cat "$work/run.log"
  exit 1
fi
echo "all passed"
