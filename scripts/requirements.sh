# shellcheck shell=bash
# Sourced by scripts/setup, scripts/test and scripts/demo: what is missing of
# scripts/requirements.txt.
#   missing_requirements   prints "package command purpose" for each line
#                          whose check fails; quick: no package manager
#                          call beyond one dpkg-query
requirements_file="$(dirname "${BASH_SOURCE[0]}")/requirements.txt"

# qemu-user must be 10 or later: bookworm's own 7.2 takes minutes to start
# each Wine process.
qemu_user_is_recent() {
  local version
  version=$(qemu-i386 --version 2>/dev/null | sed -nE '1s/.*version ([0-9]+)\..*/\1/p')
  [ -n "$version" ] && [ "$version" -ge 10 ]
}

missing_requirements() {
  local package check purpose libraries=() installed
  while read -r package check purpose; do
    case "$package" in '' | '#'*) continue ;; esac
    if [ "$check" = - ]; then
      libraries+=("$package")
    elif ! command -v "$check" >/dev/null 2>&1 ||
      { [ "$package" = qemu-user ] && ! qemu_user_is_recent; }; then
      echo "$package $check $purpose"
    fi
  done <"$requirements_file"
  [ ${#libraries[@]} -eq 0 ] && return 0
  installed=$(dpkg-query -W -f='${Package}:${Architecture} ${Status}\n' "${libraries[@]}" 2>/dev/null |
    awk '$NF == "installed" { print $1 }')
  for package in "${libraries[@]}"; do
    case "$package" in
      *:*) grep -qx "$package" <<<"$installed" && continue ;;
      *) grep -q "^$package:" <<<"$installed" && continue ;;
    esac
    echo "$package - $(awk -v p="$package" '$1 == p { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' "$requirements_file")"
  done
}
