#!/usr/bin/env bash
# End to end on Windows: the prompt dialogs of the module (password, next
# volume, replace, rename, the folder browser and the open-file dialog), each
# opened by the probe program and answered with keys typed by xdotool on the
# virtual display, with a screenshot of each dialog in build/screenshots/.
# usage: wine_prompt_dialogs.sh <jax_prompt_probe.exe>
# Prints one line per case ("ok name" / "FAIL name: why") and a last line
# "E2E <passed> <failed>".
# JAX_WINE names the program that runs a Windows program: scripts/wine-run
# (64-bit Wine) by default. The probe built like the shipped module (i686)
# runs under 32-bit Wine, all cases in one warm wineserver:
#   scripts/run32 --sh 'JAX_WINE="$WINE32" tests/e2e/wine_prompt_dialogs.sh build/win32-probe/tests/e2e/jax_prompt_probe.exe'
set -uo pipefail
probe=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
wine=${JAX_WINE:-$root/scripts/wine-run}
. "$root/scripts/wine-display.sh"
start_virtual_display  # when no display is set: xdotool and the programs share this one
shots="$root/build/screenshots"
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null' EXIT
passed=0
failed=0
ok() { echo "ok $1"; passed=$((passed + 1)); }
bad() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

# The Windows form of a path of this machine (Wine's drive Z: is the root).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# wait_window <title>: waits (at most 60 s) until a visible window of that
# title is there; its id in $window.
wait_window() {
  local tries
  window=
  for tries in $(seq 1 120); do
    window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$window" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

# start_probe <name> <probe arguments...>: starts the probe in the
# background, its output in $work/<name>.out, its process in $pid.
start_probe() {
  local name=$1
  shift
  timeout -k 5 120 "$wine" "$probe" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  pid=$!
}

# finish_probe <name>: waits (at most 30 s) for the probe to end; its output
# in $out.
finish_probe() {
  local tries
  for tries in $(seq 1 60); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
  wait "$pid" 2>/dev/null
  out=$(tr -d '\r' <"$work/$1.out")
}

shot() { import -window root "$shots/prompt-$1.png" 2>/dev/null; }

# Types keys into the window (focus first); each argument one xdotool word:
# "type:text" types text, anything else is a key name.
keys() {
  local key
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null
  sleep 0.3
  for key in "$@"; do
    case $key in
      type:*) xdotool type --delay 30 "${key#type:}" ;;
      *) xdotool key "$key" ;;
    esac
    sleep 0.2
  done
}

# expected <name> <line>: checks the probe's output for the line (a
# regular expression when it starts with "~") and, but for the system's
# own dialogs, for the call of the dialog hook.
expected() {
  local found
  if [ "${2:0:1}" = "~" ]; then found=$(grep -xE "${2:1}" <<<"$out"); else found=$(grep -xF "$2" <<<"$out"); fi
  if [ -z "$found" ]; then
    bad "$1" "expected \"$2\", got: $(echo "$out" | tr '\n' '|')"
  elif [ "${hooked:-1}" = 1 ] && ! grep -q "^hook " <<<"$out"; then
    bad "$1" "the dialog hook was not called"
  else
    ok "$1"
  fi
}

# prompt_case <name> <title> <expected output line> <keys...> -- <probe arguments...>
prompt_case() {
  local name=$1 title=$2 expected=$3
  shift 3
  local typed=()
  while [ "$1" != "--" ]; do typed+=("$1"); shift; done
  shift
  start_probe "$name" "$@"
  if ! wait_window "$title"; then
    finish_probe "$name"
    bad "$name" "no window \"$title\": $(echo "$out" | tail -3) $(tail -3 "$work/$name.err")"
    return
  fi
  sleep 0.5
  # The screenshot shows what was typed, before the last key answers.
  keys "${typed[@]:0:${#typed[@]}-1}"
  shot "$name"
  keys "${typed[@]: -1}"
  finish_probe "$name"
  expected "$name" "$expected"
}

# Without a window manager on the display, Wine draws the captions itself.
timeout 120 "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

existing="$work/existing file.txt"
head -c 1234567 /dev/zero >"$existing"
touch -d '2021-06-01 08:30:00' "$existing"
existing_win=$(windows_path "$existing")
# 2020-02-29 13:37:42 as a DOS date-time.
dos_time=$(( (40 << 25) | (2 << 21) | (29 << 16) | (13 << 11) | (37 << 5) | 21 ))

prompt_case password-ok "Enter password" "result 1 match" type:s3cret Return -- password "docs\\secret.txt" s3cret
prompt_case password-cancel "Enter password" "result 0 differs" type:abc Escape -- password "docs\\secret.txt" abc

# The replace answers by their buttons' keys: 1 Yes, 2 No, 3 Yes to All,
# 4 Rename, 5 Cancel, 6 No to All.
prompt_case replace-yes "Confirm file replace" "result 1" alt+y -- replace "$existing_win" 2345678 $dos_time
prompt_case replace-no "Confirm file replace" "result 2" alt+n -- replace "$existing_win" 2345678 $dos_time
prompt_case replace-yes-to-all "Confirm file replace" "result 3" alt+a -- replace "$existing_win" 2345678 $dos_time
prompt_case replace-rename "Confirm file replace" "result 4" alt+r -- replace "$existing_win" 2345678 $dos_time
prompt_case replace-cancel "Confirm file replace" "result 5" Escape -- replace "$existing_win" 2345678 $dos_time
prompt_case replace-no-to-all "Confirm file replace" "result 6" alt+l -- replace "$existing_win" 2345678 $dos_time

# The new name field follows the old one; Tab selects its text.
prompt_case rename-ok "Rename" "result 1 name renamed.txt" Tab type:renamed.txt Return -- rename "readme.txt"
prompt_case rename-cancel "Rename" "result 0 name readme.txt" Tab type:other.txt Escape -- rename "readme.txt"

# The volume field follows the Browse button.
prompt_case next-volume-ok "Next volume is required" "result 1 name D:\\moved\\set.part2.exe" \
  Tab "type:D:\\moved\\set.part2.exe" Return -- volume "C:\\setup\\set.part2.exe"
prompt_case next-volume-cancel "Next volume is required" "result 0 name C:\\setup\\set.part2.exe" \
  Escape -- volume "C:\\setup\\set.part2.exe"

# Browse in the volume prompt: the open-file dialog (titled with message 123)
# picks a volume under another name, which the prompt then shows and takes.
volume="$work/set.part2.exe"
moved="$work/moved.part2.exe"
: >"$volume"
: >"$moved"
start_probe next-volume-browse volume "$(windows_path "$volume")"
if ! wait_window "Next volume is required"; then
  finish_probe next-volume-browse
  bad next-volume-browse "no volume prompt: $(tail -3 "$work/next-volume-browse.err")"
else
  keys space  # Browse has the focus
  if ! wait_window "Next volume"; then
    bad next-volume-browse "no open-file dialog"
  else
    sleep 1
    shot next-volume-browse
    keys "type:$(windows_path "$moved")" Return
    wait_window "Next volume is required" && sleep 0.5 && shot next-volume-browsed
    keys Tab Return
  fi
  finish_probe next-volume-browse
  expected next-volume-browse "result 1 name $(windows_path "$moved")"
fi

# The folder browser: the second folder under the desktop (Documents).
hooked=0 prompt_case browse-folder "Browse for Folder" "~result 1 name .*Documents\\\\?" Down Down Return -- browse
hooked=0 prompt_case browse-cancel "Browse for Folder" "result 0 name " Escape -- browse

echo "E2E $passed $failed"
[ "$failed" -eq 0 ]
