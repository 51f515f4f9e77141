#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, when it is missing.
# Quiet and quick when everything is already there.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config googletest
  mingw-w64 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
  g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32
  gcc-12-source libgmp-dev libmpfr-dev libmpc-dev texinfo dpkg-dev patch xz-utils
  wine wine32:i386 xvfb xauth x11-utils imagemagick
  locales fonts-ipafont-gothic fonts-wine
  lhasa p7zip-full libarchive-tools jlha-utils
  dosbox bcc bin86 elks-libc nasm mtools
  gzip bc clang g++-multilib
  python3
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "$p" ] || continue
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine needs the Japanese locale generated, or Japanese arguments and names arrive mangled.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  echo "install-deps: generating ja_JP.UTF-8"
  if ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ja_JP.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi
