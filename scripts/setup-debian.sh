#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tarnwick needs.
# Safe to run again: when everything is there it only checks and returns.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libcurl4-openssl-dev
  qtkeychain-qt6-dev
  # run: camera plugins and the face the windows ask for
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good fonts-liberation
  # the desktop's keyring, through the Secret Service, for the publishing password
  libsecret-1-0
  # tests of the whole program: private X server, window manager, tray host, clicks
  xvfb xauth openbox trayer xdotool x11-utils libglib2.0-bin
  # benchmarks and checks
  gstreamer1.0-tools ffmpeg imagemagick curl python3-pyftpdlib
  # reading the text of windows in tests of the whole program
  tesseract-ocr tesseract-ocr-eng
  # the package (cpack's dependency list) and the checks of what is installed
  dpkg-dev file desktop-file-utils appstream man-db groff-base lintian
  # servers that the tests of publishing start on 127.0.0.1: WebDAV, SFTP, FTP
  lighttpd lighttpd-mod-webdav openssh-server openssh-client
  python3-pyftpdlib python3-openssl openssl
  # a private session bus and Secret Service for the tests of the keyring
  dbus-daemon gnome-keyring
  # a dark desktop theme for the test of the window's colours
  qt6-gtk-platformtheme
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if ((EUID != 0)); then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
