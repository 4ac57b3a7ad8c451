#!/usr/bin/env bash
# Installs every Debian package the build and the tests need when it is missing, then
# configures the build folder. Sourced by run-tests and run-showcase.
set -euo pipefail

ZYN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZYN_PACKAGES=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libfreetype-dev fonts-dejavu-core libpng-dev zlib1g-dev ccache clang
  dovecot-core dovecot-pop3d python3-aiosmtpd sharutils uudeview shared-mime-info curl
  libsdl2-dev libx11-dev xvfb xdotool x11-apps imagemagick
  sox trash-cli python3-distlib python3-pefile)

zyn_install_missing() {
  local missing=()
  for p in "${ZYN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "setup: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# ccache keys on paths relative to the source root, so another clone reuses the cache.
export CCACHE_BASEDIR="$ZYN_ROOT"
export CCACHE_NOHASHDIR=1

# zyn_configure BUILD_DIR [extra cmake arguments...]
zyn_configure() {
  local dir=$1; shift
  local werror=OFF
  [ "${CI:-}" = "true" ] && werror=ON
  cmake -S "$ZYN_ROOT" -B "$dir" -DZYN_WERROR=$werror "$@" >/dev/null
}

zyn_jobs() { nproc 2>/dev/null || echo 2; }

zyn_install_missing
