#!/usr/bin/env bash
# Installs the Debian packages Kovalt needs to build and test, when any is missing.
# Quiet and idempotent: a machine that has everything runs no apt-get at all.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libssl-dev zlib1g-dev libminizip-dev libcurl4-openssl-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-translations-l10n libqt6svg6 adwaita-icon-theme
  liblhasa-dev lhasa
  libmspack-dev cabextract gcab
  unzip zip p7zip-full python3 tzdata rsync
  xvfb xauth fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
