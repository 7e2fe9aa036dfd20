# Shared by scripts/run and scripts/test: install what is missing, then configure and build.
# shellcheck shell=bash

QM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QM_BUILD="$QM_ROOT/build"

# Build tools, the window's Qt, ImageMagick and an Arial-compatible font for the conversion.
QM_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev qt6-base-dev imagemagick fonts-liberation)

qm_install() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The Debian package: dpkg-shlibdeps for its dependencies; lintian and the validators for its check.
QM_PACKAGE_PACKAGES=(dpkg-dev file)
QM_PACKAGE_CHECK_PACKAGES=(lintian desktop-file-utils appstream man-db bash-completion)

# The browser tests: Debian's Chromium, and playwright-core from npm (tests/browser/package-lock.json) to drive it.
QM_BROWSER_PACKAGES=(chromium)

qm_browser_setup() {
  qm_install "${QM_BROWSER_PACKAGES[@]}"
  command -v npm >/dev/null || qm_install nodejs npm
  (cd "$QM_ROOT/tests/browser" && npm ci --no-audit --no-fund --loglevel=error)
}

qm_build() {
  cmake -S "$QM_ROOT" -B "$QM_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$QM_BUILD" -j 2
}
