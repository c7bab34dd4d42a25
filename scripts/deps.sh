#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need.
# Idempotent and quick when everything is present: apt-get runs only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-charts-dev qt6-multimedia-dev qt6-serialport-dev qt6-speech-dev qt6-declarative-dev
  libsqlite3-dev libssl-dev libpugixml-dev libxxhash-dev libzxing-dev qtkeychain-qt6-dev libicu-dev libbenchmark-dev
  qt6-image-formats-plugins
  xvfb xauth x11-utils xdotool faketime libxcb1-dev fonts-dejavu-core tzdata
  desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin
  poppler-utils fonts-urw-base35
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# Another package tool (an update in the background, a software centre) may hold the package lock
# for a while: wait for it, saying so, rather than fail. apt-get waits for the dpkg lock itself
# (DPkg::Lock::Timeout) but not for the lock of the package lists that "update" takes, so a run
# stopped by a held lock is tried again until the time is up. The first try does not wait, so that
# the line saying it waits comes at once.
lock_wait=600
apt_get() {
  local errors timeout=0 deadline=$((SECONDS + lock_wait))
  errors=$(mktemp)
  while true; do
    if "${sudo[@]}" apt-get -o "DPkg::Lock::Timeout=$timeout" "$@" 2>"$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return 0
    fi
    if ! grep -qE "Could not get lock|Unable to (acquire|lock)" "$errors" || (( SECONDS >= deadline )); then
      cat "$errors" >&2
      rm -f "$errors"
      return 1
    fi
    if (( timeout == 0 )); then
      echo "Another package tool holds the package lock: waiting for it (up to $((lock_wait / 60)) minutes)..."
    fi
    sleep 2
    timeout=$((deadline - SECONDS > 1 ? deadline - SECONDS : 1))
  done
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
