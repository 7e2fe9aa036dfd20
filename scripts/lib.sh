# Shared by scripts/run and scripts/test: install what is missing, then configure and build.
# shellcheck shell=bash

QM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The normal build (CMakePresets.json, "default"; the builds are described there).
QM_BUILD="$QM_ROOT/build"
# The Debian package's own build (scripts/package).
QM_PACKAGE_BUILD="$QM_ROOT/build-package"

# Build tools, the window's Qt and its translation tools, ImageMagick and an Arial-compatible font for the conversion,
# xxHash for its cache.
QM_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev qt6-base-dev qt6-l10n-tools qt6-translations-l10n imagemagick
  fonts-liberation locales libxxhash-dev xvfb xauth)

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

# The browser tests: Debian's Chromium, and playwright-core from npm (tests/browser/package-lock.json) to drive it;
# Firefox ESR for its headless screenshots.
QM_BROWSER_PACKAGES=(chromium firefox-esr)

qm_browser_setup() {
  qm_install "${QM_BROWSER_PACKAGES[@]}"
  command -v npm >/dev/null || qm_install nodejs npm
  (cd "$QM_ROOT/tests/browser" && npm ci --no-audit --no-fund --loglevel=error)
}

# qm_build [target...]: configures the normal build and builds the targets, or everything.
qm_build() {
  # CI takes no warning.
  local werror=OFF
  [ -n "${CI:-}" ] && werror=ON
  (cd "$QM_ROOT" && cmake --preset default -DQUILLMORA_WERROR=$werror >/dev/null)
  cmake --build "$QM_BUILD" -j 2 ${1:+--target "$@"}
}

# The sanitizer build (CMakePresets.json, "sanitize"): clang with AddressSanitizer, UndefinedBehaviorSanitizer and
# libFuzzer, without the window (its tests gain little from it and the browser suite runs in the normal build).
QM_ASAN_BUILD="$QM_ROOT/build-asan"
QM_FUZZ_PACKAGES=(clang libclang-rt-dev)

qm_asan_build() {
  qm_install "${QM_FUZZ_PACKAGES[@]}"
  (cd "$QM_ROOT" && cmake --preset sanitize >/dev/null)
  cmake --build "$QM_ASAN_BUILD" -j 2
}

# The core suite (label `core`: the code alone, and the fuzz targets' corpus) under the sanitizers, where a finding
# fails its test, then the fuzz targets for a short while each. The `integration` tests run the real ImageMagick,
# which the sanitizers do not see into; they run in the normal build.
qm_sanitized_test() {
  qm_asan_build
  (cd "$QM_ROOT" && ctest --preset sanitize)
  qm_fuzz "${QM_FUZZ_SECONDS:-30}"
}

# Runs each fuzz target of the sanitizer build for `seconds` (two at a time) over its seeds and regressions; what a
# run adds stays in build-asan/fuzz-run. A target with inputs in tests/fuzz/known/ would only find that known
# fault again, so it waits until they are fixed. Fails when a target found an input; it is named and shown.
qm_fuzz() {
  local seconds=$1 fuzz="$QM_ROOT/tests/fuzz" run="$QM_ASAN_BUILD/fuzz-run" program target dir laufend=0
  rm -rf "$run"
  for program in "$QM_ASAN_BUILD"/tests/fuzz/fuzz_*; do
    target=${program##*/fuzz_}
    if compgen -G "$fuzz/known/$target/*" >/dev/null; then
      echo "fuzz $target: not run while tests/fuzz/known/$target holds inputs"
      continue
    fi
    mkdir -p "$run/$target/corpus"
    local korpus=("$run/$target/corpus")
    for dir in "$fuzz/corpus/$target" "$fuzz/regressions/$target"; do
      [ -d "$dir" ] && korpus+=("$dir")
    done
    echo "fuzz $target: ${seconds} s"
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$run/$target/" \
      "${korpus[@]}" >"$run/$target/log" 2>&1 &
    laufend=$((laufend + 1))
    if [ "$laufend" -ge 2 ]; then
      wait -n || true
      laufend=$((laufend - 1))
    fi
  done
  wait || true
  local fund status=0
  for fund in "$run"/*/crash-* "$run"/*/leak-* "$run"/*/timeout-* "$run"/*/oom-*; do
    [ -e "$fund" ] || continue
    status=1
    echo "FUZZ FINDING: $fund (base64 $(base64 -w0 "$fund"))"
    grep -m1 -A2 -E 'property violated|ERROR: (AddressSanitizer|libFuzzer)|runtime error' "$(dirname "$fund")/log" || true
    echo "  Keep it as a regression case: tests/fuzz/README.md"
  done
  return "$status"
}

# The German locale: a test runs the file system and the overview under it, as a German desktop runs the window.
qm_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
}
