# shellcheck shell=bash
# Shared by scripts/run and scripts/test: installs the Debian packages the
# build needs, configures and builds a preset and runs its tests, one short
# line per step on standard error. The tools' own output is kept in a log
# and shown only when a step fails.

ZELD_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

ZELD_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libncurses-dev libchafa-dev unifont libpng-dev
  libcli11-dev nlohmann-json3-dev libsdl2-dev
  libeigen3-dev libplplot-dev plplot-driver-cairo libcairo2-dev
)
ZELD_TEST_PACKAGES=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  tmux xvfb xdotool libx11-dev libexpat1-dev
  ngspice clang libclang-rt-14-dev kicad-symbols kicad-footprints
)
# scripts/cross aarch64: the cross compiler, qemu-user, and the libraries of
# the program and its tests for the target, as multiarch packages.
ZELD_CROSS_PACKAGES=(
  g++-aarch64-linux-gnu qemu-user-static libc6:arm64 libstdc++6:arm64
  libncurses-dev:arm64 libchafa-dev:arm64 libglib2.0-dev:arm64 libpng-dev:arm64 libcairo2-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64
)
# scripts/package: the Debian package and its checks.
ZELD_PACKAGE_PACKAGES=(build-essential debhelper dpkg-dev lintian)

# dpkg and its maintainer scripts look for their tools in the sbin folders,
# which a bare environment may leave out.
case ":${PATH:-}:" in
  *:/usr/sbin:*) ;;
  *) PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin${PATH:+:$PATH} ;;
esac
export PATH

zeld_say() {
  printf 'zeld: %s\n' "$*" >&2
}

# Reads lines "COUNT TOTAL" and shows how far the step is: one line redrawn in
# place on a terminal (a percentage when TOTAL is 100, else the count),
# elsewhere the quarters reached, appended to the step's line. The line
# appears with the first count, so a step with nothing to do stays silent.
zeld_show_progress() {
  local label=$1 count total started='' quarters=0 reached
  while read -r count total; do
    # ninja's "[0/2] Re-checking globbed directories" is no work done yet.
    [ "$count" -gt 0 ] 2>/dev/null && [ "$total" -gt 0 ] || continue
    if [ -t 2 ]; then
      if [ "$total" -eq 100 ]; then
        printf '\rzeld: %s %d%%' "$label" "$count" >&2
      else
        printf '\rzeld: %s [%d/%d]' "$label" "$count" "$total" >&2
      fi
    else
      [ -n "$started" ] || printf 'zeld: %s' "$label" >&2
      reached=$((count * 4 / total))
      while [ "$quarters" -lt "$reached" ]; do
        quarters=$((quarters + 1))
        printf ' %d%%' $((quarters * 25)) >&2
      done
    fi
    started=1
  done
  if [ -n "$started" ]; then printf '\n' >&2; fi
  return 0
}

# Runs a command with its output in a log, turning the lines that match the
# pattern (whose first two groups are a count done and a total; none when it
# is empty) into the progress of the step. The log is shown when the command
# fails.
zeld_step() {
  local label=$1 pattern=$2 log status=0 counts
  shift 2
  counts=(sed -unE "s@$pattern@\\1 \\2@p")
  [ -n "$pattern" ] || counts=(sed -n d)
  log=$(mktemp)
  if ! "$@" 2>&1 | tee "$log" | "${counts[@]}" |
    zeld_show_progress "$label"; then
    status=${PIPESTATUS[0]}
  fi
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    zeld_say "$label failed"
  fi
  rm -f "$log"
  return "$status"
}

zeld_missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      echo "$package"
  done
}

# apt-get writes its progress as "dlstatus:N:PERCENT:TEXT" while it downloads
# and "pmstatus:PACKAGE:PERCENT:TEXT" while it installs, on file descriptor 3
# here; the rest of its output goes to the log. It runs in a shell of its own
# so that sudo, which closes the other descriptors, passes the progress on.
zeld_apt_get() {
  local log=$1
  shift
  "${ZELD_SUDO[@]}" env DEBIAN_FRONTEND=noninteractive sh -c \
    'log=$1; shift; apt-get -o APT::Status-Fd=3 -o Dpkg::Use-Pty=0 "$@" 3>&1 >>"$log" 2>&1' \
    apt-get "$log" "$@"
}

# Installs those of the given packages that are missing, through sudo when
# not root.
zeld_install_packages() {
  local missing log status=0
  mapfile -t missing < <(zeld_missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  ZELD_SUDO=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      zeld_say "${#missing[@]} Debian packages are missing: run this as root, or install sudo"
      return 1
    fi
    ZELD_SUDO=(sudo)
  fi
  log=$(mktemp)
  chmod a+w "$log"
  # Downloading is the first half of the way, unpacking and setting up the
  # second.
  if ! zeld_apt_get "$log" update -qq >/dev/null; then
    status=1
  elif ! { zeld_apt_get "$log" install -y "${missing[@]}" && echo 'pmstatus:all:100:done'; } |
    awk -F: '/^dlstatus:/ { print int($3 / 2), 100; fflush() }
             /^pmstatus:/ { print 50 + int($3 / 2), 100; fflush() }' |
    zeld_show_progress "packages: installing ${#missing[@]} missing"; then
    status=${PIPESTATUS[0]}
  fi
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    zeld_say "packages: apt-get failed"
  fi
  rm -f "$log"
  return "$status"
}

# Configures one preset (saying so only the first time) and builds it,
# showing ninja's count of steps while there is something to build.
zeld_build() {
  local preset=$1
  cd "$ZELD_ROOT" || return 1
  if [ ! -f "build/$preset/CMakeCache.txt" ]; then
    zeld_say "configure $preset"
  fi
  zeld_step "configure $preset" '' cmake --preset "$preset" || return 1
  zeld_step "build $preset" '^\[([0-9]+)/([0-9]+)\].*' cmake --build --preset "$preset"
}

# Runs the tests of one preset, counting them as they finish, and prints
# ctest's closing line; when a test fails, all but the lines of the tests
# started and passed is shown.
zeld_test() {
  local preset=$1 log status=0
  cd "$ZELD_ROOT" || return 1
  log=$(mktemp)
  if ! ctest --preset "$preset" -j "$(nproc)" 2>&1 | tee "$log" |
    sed -unE 's@^ *([0-9]+)/([0-9]+) Test +#.*@\1 \2@p' | zeld_show_progress "tests $preset"; then
    status=${PIPESTATUS[0]}
  fi
  if [ "$status" -ne 0 ]; then
    grep -vE '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed ' "$log" >&2
  else
    grep -E '^[0-9]+% tests passed' "$log" >&2
  fi
  rm -f "$log"
  return "$status"
}
