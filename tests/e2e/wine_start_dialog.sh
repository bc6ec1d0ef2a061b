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

# The button positions below were measured with Wine's default window
# handling (the prompt scenarios switch it to drawing captions itself, which
# moves everything inside the window): back to the default.
timeout 120 "$wine" reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1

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

# ends <case> <name> <code> [check]: waits for the run's end; the case
# passes with exit code <code> when the check function (if any) prints no
# complaint about the destination $dest.
ends() {
  local case=$1 name=$2 expected=$3 check=${4:-} why
  finish "$name"
  if [ "$code" != "$expected" ]; then
    bad "$case" "exit code '$code', expected $expected: $(tail -3 "$work/$name.run.log")"
    stop "$name"
    return
  fi
  why=$([ -z "$check" ] || "$check")
  if [ -n "$why" ]; then bad "$case" "$why"; else ok "$case"; fi
}

# dialog_case <case> <name> <title> <steps>: runs <name>.exe (made by
# make_installer) and, once its window <title> is there (as $w), the steps
# function with the case and installer names.
dialog_case() {
  local case=$1 name=$2 title=$3 steps=$4
  if [ ! -f "$work/$name.exe" ]; then
    bad "$case" "jaxpack failed: $(tail -3 "$work/$name.pack.log" 2>/dev/null)"
    return
  fi
  start "$name"
  if ! w=$(window "$title"); then
    bad "$case" "no window \"$title\""
    stop "$name"
    return
  fi
  "$steps" "$case" "$name"
}

# unseen_case <case> <name> <code> <check or -> [arguments...]: runs
# <name>.exe and passes when it ends with <code>, no window ever showed and
# the check prints no complaint.
unseen_case() {
  local case=$1 name=$2 expected=$3 check=$4 why
  shift 4
  if [ ! -f "$work/$name.exe" ]; then bad "$case" "no installer"; return; fi
  start "$name" "$@"
  finish_unseen "$name"
  if [ "$code" != "$expected" ]; then
    bad "$case" "exit code '$code', expected $expected"
    stop "$name"
  elif [ -n "$seen" ]; then
    bad "$case" "a window showed: $seen"
  elif why=$([ "$check" = - ] || "$check") && [ -n "$why" ]; then
    bad "$case" "$why"
  else
    ok "$case"
  fi
}

same_app() { diff -r "$work/src/app" "$dest/app" >/dev/null 2>&1 || echo "files missing: $(ls -R "$dest" | head -5)"; }
nothing_left() { [ -z "$(find "$dest" -type f)" ] || echo "files left: $(find "$dest" -type f | head -3)"; }
closed() {
  ! xdotool search --onlyvisible --name "^Korvane self-extracting archive\$" >/dev/null 2>&1 || echo "the dialog is still open"
  same_app
}

# Shows the dialog, presses Install; the run ends with 0 and the files.
install_steps() {
  shot "$1"
  click "$w" "${install_button[@]}"
  ends "$1" "$2" 0 closed
}

# An error box (caption Error) shows; Return closes it, and the run goes on.
error_box() {
  local case=$1 name=$2 box
  if ! box=$(window Error 20); then bad "$case" "no error box"; stop "$name"; return 1; fi
  shot "$case"
  press "$box" Return
  if ! gone Error; then bad "$case" "the error box stays"; stop "$name"; return 1; fi
}

# The summary after a damaged file: the dialog stays, its button reads
# Close and ends it; exit code 3, the damaged file removed.
damaged_steps() {
  click "$w" "${install_button[@]}"
  error_box "$1" "$2" || return
  if [ -s "$work/$2.code" ]; then bad "$1" "the dialog ended with the summary (exit $(cat "$work/$2.code"))"; return; fi
  shot "$1-close"
  click "$w" "${install_button[@]}"
  ends "$1" "$2" 3 nothing_left
}

# Cancel pressed while the extraction runs; with errors shown before, the
# dialog stays (with a Close that works) until Close is pressed.
cancel_steps() {
  click "$w" "${install_button[@]}"
  sleep "${JAX_E2E_CANCEL_AFTER:-1}"
  shot "$1"
  click "$w" "${cancel_button[@]}"
  if [ "$1" = cancel-after-errors ]; then
    sleep 2
    shot "$1-close"
    if [ -s "$work/$2.code" ]; then bad "$1" "the dialog ended with Cancel (exit $(cat "$work/$2.code"))"; return; fi
    click "$w" "${install_button[@]}"
  fi
  ends "$1" "$2" 255 nothing_left
}

# Decline (where Cancel is): nothing extracted.
decline_steps() {
  shot "$1"
  click "$w" "${cancel_button[@]}"
  ends "$1" "$2" 255 nothing_left
}

# Browse opens the folder dialog over the start dialog; cancelled, and the
# start dialog cancelled, the run ends with 255.
browse_steps() {
  click "$w" "${browse_button[@]}"
  # The folder dialog takes a while to appear on a busy machine.
  local other="" tries
  for tries in $(seq 40); do
    sleep 0.5
    other=$(xdotool search --onlyvisible --name . 2>/dev/null | grep -vx "$w" | head -1)
    [ -n "$other" ] && break
  done
  sleep 1
  shot "$1"
  if [ -z "$other" ]; then bad "$1" "no folder dialog"; stop "$2"; return; fi
  press "$other" Escape
  sleep 1
  click "$w" "${cancel_button[@]}"
  ends "$1" "$2" 255
}

# The destination cannot be entered: a box names it, exit code 1.
nowhere_steps() {
  click "$w" "${install_button[@]}"
  error_box "$1" "$2" || return
  ends "$1" "$2" 1
}

# The translated, larger dialog: its Cancel has moved with the scale.
translated_steps() {
  shot "$1"
  click "$w" $((cancel_button[0] * 120 / 100)) $((cancel_button[1] * 110 / 100))
  ends "$1" "$2" 255
}

printf 'Title=Tiny App Setup\nText\n{\nWelcome to Tiny App.\nPress Install to copy it.\n}\n' >"$work/script.txt"
printf 'License=Terms of use\n{\nYou may use Tiny App.\n}\n' >"$work/license.txt"
printf 'Silent=1\n' >"$work/silent.txt"
printf 'Path=Q:\\nowhere\n' >"$work/nowhere.txt"
mkdir -p "$work/src/big"
seq 1 "${JAX_E2E_BIG_LINES:-12000000}" >"$work/src/big/numbers.txt"
make_installer script "$work/script.txt" -m3 -- app
make_installer plain - -m3 -- app
make_installer damaged - -m0 -Tbaddatacrc -- app/readme.txt
make_installer cancel - -m1 -- big
make_installer stopped - -m1 -Tbaddatacrc -- app/readme.txt big
make_installer license "$work/license.txt" -m3 -- app
make_installer silent "$work/silent.txt" -m3 -- app
make_installer nowhere "$work/nowhere.txt" -m3 -- app
cp "$work/plain.exe" "$work/browse.exe"
cp "$work/damaged.exe" "$work/switch.exe"

# A catalogue that translates the start dialog and makes it 120 % wide and
# 110 % high.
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
if grep -q '="&Zielordner"' "$work/german.txt" && [ -f "$work/plain.jax" ]; then
  "$jaxpack" sfx -m "$module" -c "$work/german.txt" "$work/plain.jax" "$work/translated.exe" \
    >"$work/translated.pack.log" 2>&1
fi

dialog_case start-dialog-script script "Tiny App Setup" install_steps
# No script: the built-in caption and the instructions.
dialog_case install-closes plain "Korvane self-extracting archive" install_steps
dialog_case damaged damaged "Korvane self-extracting archive" damaged_steps
dialog_case cancel cancel "Korvane self-extracting archive" cancel_steps
dialog_case cancel-after-errors stopped "Korvane self-extracting archive" cancel_steps
dialog_case license-declined license "Terms of use" decline_steps
dialog_case browse browse "Korvane self-extracting archive" browse_steps
dialog_case folder-not-accessible nowhere "Korvane self-extracting archive" nowhere_steps
dialog_case translated translated "Tiny-Installation" translated_steps
# Silent=1 in the script: the installation runs before the dialog is ever
# shown, and without errors it never is.
unseen_case silent-script silent 0 same_app
# The silent switch on the command line: no window at all, not even the
# summary of errors; the exit code tells.
unseen_case silent-switch switch 3 nothing_left -s

echo "E2E $passed $failed"
