# Shared by scripts/run and scripts/test: installs the Debian packages the
# build needs and builds a preset, saying nothing when all is in place.

ZELD_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

ZELD_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libncurses-dev libchafa-dev unifont libpng-dev
  libcli11-dev nlohmann-json3-dev libsdl2-dev libeigen3-dev
)
ZELD_TEST_PACKAGES=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  tmux xvfb xdotool libx11-dev ngspice
)

# Installs those of the given packages that are missing, through sudo when
# not root.
zeld_install_packages() {
  local missing=() package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing ${missing[*]} ..." >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    "${missing[@]}" >/dev/null
}

# Runs a command and shows its output only when it fails.
zeld_quietly() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

# Configures and builds one preset.
zeld_build() {
  local preset=$1
  (cd "$ZELD_ROOT" && zeld_quietly cmake --preset "$preset" && zeld_quietly cmake --build --preset "$preset")
}
