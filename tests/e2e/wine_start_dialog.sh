#!/usr/bin/env bash
# The Windows installer's start dialog end to end: jaxpack builds installers
# around the Windows module, each runs under Wine on the virtual display
# without the silent switch, and xdotool presses its buttons as a user would.
# Every case leaves a screenshot in build/screenshots/.
# usage: wine_start_dialog.sh <jaxpack> <jaxsfx.exe>
# Prints one line per case ("ok name" / "FAIL name: why") and a last line
# "E2E <passed> <failed>". JAX_WINE names the program that runs a Windows
# program ($WINE32 by default); the shipped 32-bit module runs in one warm
# wineserver:
#   scripts/run32 --sh 'tests/e2e/wine_start_dialog.sh build/native/tools/jaxpack/jaxpack build/win32/shell/jaxsfx.exe'
set -uo pipefail
jaxpack=$(realpath "$1")
module=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
wine=${JAX_WINE:-${WINE32:-$root/scripts/wine-run}}
# No HTML engine is looked for: the text views show plain text.
export WINEDLLOVERRIDES="mscoree,mshtml="
shots="$root/build/screenshots"
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
ok() { echo "ok $1"; passed=$((passed + 1)); }
bad() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

# Where the buttons are, from the dialog window's top left corner, in pixels
# (dialog units of the template at the system font of Wine's default setup).
install_button=(421 347)
cancel_button=(539 347)
browse_button=(539 265)

mkdir -p "$work/src/app/docs"
printf 'hello\n' >"$work/src/app/readme.txt"
printf 'doc\n' >"$work/src/app/docs/guide.txt"

# make_installer <name> <comment file or -> <jaxpack switches...> -- <inputs...>
make_installer() {
  local name=$1 comment=$2
  shift 2
  local switches=()
  while [ "$1" != "--" ]; do switches+=("$1"); shift; done
  shift
  if [ "$comment" != - ]; then switches+=("-z$comment"); fi
  (cd "$work/src" && "$jaxpack" a "${switches[@]}" "$work/$name.jax" "$@") >"$work/$name.pack.log" 2>&1 &&
    "$jaxpack" sfx -m "$module" "$work/$name.jax" "$work/$name.exe" >>"$work/$name.pack.log" 2>&1
}

# start <name> [arguments...]: runs <name>.exe in a fresh folder out-<name>
# (set as $dest); its exit code lands in $work/<name>.code.
start() {
  local name=$1
  shift
  dest="$work/out-$name"
  mkdir -p "$dest"
  (cd "$dest" || exit
   timeout -k 5 90 "$wine" "$work/$name.exe" "$@" >"$work/$name.run.log" 2>&1 &
   echo $! >"$work/$name.pid"
   wait $!
   echo $? >"$work/$name.code") &
}

# finish <name> [seconds]: waits for the run's end; sets $code (empty when
# it did not end in time).
finish() {
  local name=$1 limit=${2:-30} i
  code=
  for ((i = 0; i < limit * 10; i++)); do
    if [ -s "$work/$name.code" ]; then code=$(cat "$work/$name.code"); return; fi
    sleep 0.1
  done
}

# window <title> [seconds]: the id of the visible window with that title.
window() {
  local title=$1 limit=${2:-30} i w
  for ((i = 0; i < limit * 4; i++)); do
    w=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    sleep 0.25
  done
  return 1
}

# finish_unseen <name>: waits for the run's end as finish does, and sets
# $seen to the title of a window that was visible meanwhile.
finish_unseen() {
  local name=$1 i
  code=
  seen=
  for ((i = 0; i < 120; i++)); do
    if [ -z "$seen" ]; then seen=$(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | head -1); fi
    if [ -s "$work/$name.code" ]; then code=$(cat "$work/$name.code"); return; fi
    sleep 0.25
  done
}

# click <window> <x> <y>: a left click at that place of the window.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1 >/dev/null 2>&1; }

# press <window> <key>: the key, with the keyboard's focus on the window.
press() { xdotool windowfocus "$1" >/dev/null 2>&1; sleep 0.2; xdotool key "$2" >/dev/null 2>&1; }

shot() { sleep 0.5; import -window root "$shots/$1.png" >/dev/null 2>&1; }

# gone <title> [seconds]: true once no visible window has that title.
gone() {
  local title=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 4; i++)); do
    xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 || return 0
    sleep 0.25
  done
  return 1
}

# Stops a run that a failed case left waiting.
stop() {
  local name=$1
  if [ ! -s "$work/$name.code" ] && [ -s "$work/$name.pid" ]; then kill "$(cat "$work/$name.pid")" 2>/dev/null; fi
  finish "$name" 15
}

# 1. A script text and its title; Install pressed: the files are there.
printf 'Title=Tiny App Setup\nText\n{\nWelcome to Tiny App.\nPress Install to copy it.\n}\n' >"$work/script.txt"
if make_installer script "$work/script.txt" -m3 -- app; then
  start script
  if w=$(window "Tiny App Setup"); then
    shot start-dialog-script
    click "$w" "${install_button[@]}"
    finish script
    if [ "$code" != 0 ]; then
      bad start-dialog-script "exit code '$code': $(tail -3 "$work/script.run.log")"
      stop script
    elif ! diff -r "$work/src/app" "$dest/app" >/dev/null 2>&1; then
      bad start-dialog-script "files missing: $(ls -R "$dest" | head -5)"
    else
      ok start-dialog-script
    fi
  else
    bad start-dialog-script "no start dialog"
    stop script
  fi
else
  bad start-dialog-script "jaxpack failed: $(tail -3 "$work/script.pack.log")"
fi

# 2. No script: the built-in caption and instructions; Install closes it.
if make_installer plain - -m3 -- app; then
  start plain
  if w=$(window "Korvane self-extracting archive"); then
    shot start-dialog-instructions
    click "$w" "${install_button[@]}"
    finish plain
    if [ "$code" != 0 ]; then
      bad install-closes "exit code '$code'"
      stop plain
    elif xdotool search --onlyvisible --name "^Korvane self-extracting archive\$" >/dev/null 2>&1; then
      bad install-closes "the dialog is still open"
    elif [ ! -f "$dest/app/docs/guide.txt" ]; then
      bad install-closes "files missing"
    else
      ok install-closes
    fi
  else
    bad install-closes "no start dialog"
    stop plain
  fi
else
  bad install-closes "jaxpack failed: $(tail -3 "$work/plain.pack.log")"
fi

# 3. A damaged file: a red line, the summary box, the button reads Close
# and ends the dialog, exit code 3.
if make_installer damaged - -m0 -Tbaddatacrc -- app/readme.txt; then
  start damaged
  if w=$(window "Korvane self-extracting archive"); then
    click "$w" "${install_button[@]}"
    if box=$(window Error 20); then
      shot damaged-summary
      press "$box" Return
      if ! gone Error; then
        bad damaged "the summary box stays"
        stop damaged
      elif [ -s "$work/damaged.code" ]; then
        bad damaged "the dialog ended with the summary (exit $(cat "$work/damaged.code"))"
      else
        shot damaged-close
        click "$w" "${install_button[@]}"
        finish damaged
        if [ "$code" != 3 ]; then
          bad damaged "exit code '$code', expected 3"
          stop damaged
        elif [ -n "$(ls -A "$dest")" ]; then
          bad damaged "left behind: $(ls -A "$dest")"
        else
          ok damaged
        fi
      fi
    else
      bad damaged "no summary box"
      stop damaged
    fi
  else
    bad damaged "no start dialog"
    stop damaged
  fi
else
  bad damaged "jaxpack failed: $(tail -3 "$work/damaged.pack.log")"
fi

# 4. Cancel during a long extraction: exit code 255, no partial file.
mkdir -p "$work/src/big"
seq 1 "${JAX_E2E_BIG_LINES:-12000000}" >"$work/src/big/numbers.txt"
if make_installer cancel - -m1 -- big; then
  start cancel
  if w=$(window "Korvane self-extracting archive"); then
    click "$w" "${install_button[@]}"
    sleep "${JAX_E2E_CANCEL_AFTER:-1}"
    shot cancel-extracting
    click "$w" "${cancel_button[@]}"
    finish cancel
    if [ "$code" != 255 ]; then
      bad cancel "exit code '$code', expected 255"
      stop cancel
    elif [ -n "$(find "$dest" -type f)" ]; then
      bad cancel "files left: $(find "$dest" -type f | head -3)"
    else
      ok cancel
    fi
  else
    bad cancel "no start dialog"
    stop cancel
  fi
else
  bad cancel "jaxpack failed: $(tail -3 "$work/cancel.pack.log")"
fi

# 4b. Cancel during the extraction after an error was shown: the extraction
# stops, the dialog stays with Close (which can be pressed) until it is
# pressed; the run ends as cancelled (255), and the cut file is gone.
if make_installer stopped - -m1 -Tbaddatacrc -- app/readme.txt big; then
  start stopped
  if w=$(window "Korvane self-extracting archive"); then
    click "$w" "${install_button[@]}"
    sleep "${JAX_E2E_CANCEL_AFTER:-1}"
    click "$w" "${cancel_button[@]}"
    sleep 2
    shot cancel-after-errors
    if [ -s "$work/stopped.code" ]; then
      bad cancel-after-errors "the dialog ended with Cancel (exit $(cat "$work/stopped.code"))"
    else
      click "$w" "${install_button[@]}"
      finish stopped
      if [ "$code" != 255 ]; then
        bad cancel-after-errors "exit code '$code', expected 255"
        stop stopped
      elif [ -n "$(find "$dest" -type f)" ]; then
        bad cancel-after-errors "files left: $(find "$dest" -type f | head -3)"
      else
        ok cancel-after-errors
      fi
    fi
  else
    bad cancel-after-errors "no start dialog"
    stop stopped
  fi
else
  bad cancel-after-errors "jaxpack failed: $(tail -3 "$work/stopped.pack.log")"
fi

# 5. The license declined: nothing extracted, exit code 255.
printf 'License=Terms of use\n{\nYou may use Tiny App.\n}\n' >"$work/license.txt"
if make_installer license "$work/license.txt" -m3 -- app; then
  start license
  if w=$(window "Terms of use"); then
    shot license-dialog
    click "$w" "${cancel_button[@]}"
    finish license
    if [ "$code" != 255 ]; then
      bad license-declined "exit code '$code', expected 255"
      stop license
    elif [ -n "$(ls -A "$dest")" ]; then
      bad license-declined "extracted: $(ls -A "$dest")"
    else
      ok license-declined
    fi
  else
    bad license-declined "no license dialog"
    stop license
  fi
else
  bad license-declined "jaxpack failed: $(tail -3 "$work/license.pack.log")"
fi

# 6. Browse opens the folder dialog over the start dialog; cancelled, the
# destination stays, and Cancel ends the run with 255.
if [ -f "$work/plain.exe" ]; then
  cp "$work/plain.exe" "$work/browse.exe"
  start browse
  if w=$(window "Korvane self-extracting archive"); then
    click "$w" "${browse_button[@]}"
    sleep 2
    others=$(xdotool search --onlyvisible --name . 2>/dev/null | grep -vx "$w" | head -1)
    if [ -n "$others" ]; then
      shot browse-dialog
      press "$others" Escape
      sleep 1
      click "$w" "${cancel_button[@]}"
      finish browse
      if [ "$code" != 255 ]; then
        bad browse "exit code '$code', expected 255"
        stop browse
      else
        ok browse
      fi
    else
      shot browse-dialog
      bad browse "no folder dialog"
      stop browse
    fi
  else
    bad browse "no start dialog"
    stop browse
  fi
fi

# 7. Silent=1 in the script: the installation runs before the dialog is
# ever shown, and without errors it never is.
printf 'Silent=1\n' >"$work/silent.txt"
if make_installer silent "$work/silent.txt" -m3 -- app; then
  start silent
  finish_unseen silent
  if [ "$code" != 0 ]; then
    bad silent-script "exit code '$code'"
    stop silent
  elif [ -n "$seen" ]; then
    bad silent-script "a window showed: $seen"
  elif [ ! -f "$dest/app/readme.txt" ]; then
    bad silent-script "files missing"
  else
    ok silent-script
  fi
else
  bad silent-script "jaxpack failed: $(tail -3 "$work/silent.pack.log")"
fi

# 8. The silent switch on the command line: no window at all, not even the
# summary of errors; the exit code tells.
if [ -f "$work/damaged.exe" ]; then
  cp "$work/damaged.exe" "$work/switch.exe"
  start switch -s
  finish_unseen switch
  if [ "$code" != 3 ]; then
    bad silent-switch "exit code '$code', expected 3"
    stop switch
  elif [ -n "$seen" ]; then
    bad silent-switch "a window showed: $seen"
  else
    ok silent-switch
  fi
fi

# 9. A destination that cannot be entered: a box names it, exit code 1.
printf 'Path=Q:\\nowhere\n' >"$work/nowhere.txt"
if make_installer nowhere "$work/nowhere.txt" -m3 -- app; then
  start nowhere
  if w=$(window "Korvane self-extracting archive"); then
    click "$w" "${install_button[@]}"
    if box=$(window Error 20); then
      shot folder-not-accessible
      press "$box" Return
      finish nowhere
      if [ "$code" != 1 ]; then
        bad folder-not-accessible "exit code '$code', expected 1"
        stop nowhere
      else
        ok folder-not-accessible
      fi
    else
      bad folder-not-accessible "no error box"
      stop nowhere
    fi
  else
    bad folder-not-accessible "no start dialog"
    stop nowhere
  fi
else
  bad folder-not-accessible "jaxpack failed: $(tail -3 "$work/nowhere.pack.log")"
fi

# 10. A translated installer with a larger start dialog (120 % wide, 110 %
# high): the caption and the texts in the catalogue's language.
"$jaxpack" catalogue template 2>/dev/null | awk '
  BEGIN {
    t["Korvane self-extracting archive"] = "Tiny-Installation"
    t["&Destination folder"] = "\\&Zielordner"  # a bare & would put in the matched text
    t["Bro&wse..."] = "Durch\\&suchen..."
    t["Installation progress"] = "Fortschritt"
    t["Install"] = "Installieren"
    t["Cancel"] = "Abbrechen"
  }
  /^# Dialog STARTDLG:/ { size = 1; print; next }
  /^# STARTDLG: / { english = substr($0, 13); print; next }
  /^[0-9a-f]+="/ && size { sub(/=".*"/, "=\"120*110\""); size = 0 }
  /^[0-9a-f]+="/ && (english in t) { sub(/=".*"/, "=\"" t[english] "\"") }
  { english = ""; print }' >"$work/german.txt"
if grep -q '="&Zielordner"' "$work/german.txt" && make_installer translated - -m3 -- app &&
   "$jaxpack" sfx -m "$module" -c "$work/german.txt" "$work/translated.jax" "$work/translated.exe" \
     >>"$work/translated.pack.log" 2>&1; then
  start translated
  if w=$(window "Tiny-Installation"); then
    shot translated-scaled
    # Cancel, moved by the scale.
    click "$w" $((cancel_button[0] * 120 / 100)) $((cancel_button[1] * 110 / 100))
    finish translated
    if [ "$code" != 255 ]; then
      bad translated "exit code '$code' after Abbrechen, expected 255"
      stop translated
    else
      ok translated
    fi
  else
    bad translated "no translated start dialog"
    stop translated
  fi
else
  bad translated "catalogue or jaxpack failed: $(tail -3 "$work/translated.pack.log" 2>/dev/null)"
fi

echo "E2E $passed $failed"
