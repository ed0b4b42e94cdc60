# Shared by scripts/run and scripts/test: installs what the build needs and builds into build/.
# Sourced, not run.

VANNOQUE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VANNOQUE_PACKAGES=(
  cmake make g++
  qt6-base-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick
  fonts-wqy-microhei fonts-liberation
)

install_missing_packages() {
  local missing=()
  for p in "${VANNOQUE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build_project() {
  cmake -S "$VANNOQUE_ROOT" -B "$VANNOQUE_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$VANNOQUE_ROOT/build" -j "$(nproc)"
}
