# Shared by scripts/run, scripts/test and scripts/bench: installs what is missing and builds into
# build/. Sourced, not run.

VANNOQUE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# What building the programs needs (qt6-tools-dev and qt6-l10n-tools: Qt's LinguistTools, which
# compile the window's translations).
VANNOQUE_BUILD_PACKAGES=(
  cmake make g++
  qt6-base-dev qt6-svg-dev
  qt6-tools-dev qt6-l10n-tools
  libhwy-dev libtbb-dev libfftw3-dev pkg-config libmseed-dev
  pybind11-dev python3-dev
)
# What the tests need on top: GoogleTest, Python's csv module, which reads the exports back, and the
# fonts the window's layout is measured in (without Liberation Sans, Qt falls back to a wider face
# and the tests that check a caption fits its control fail).
VANNOQUE_TEST_PACKAGES=(libgtest-dev python3 fonts-liberation fonts-wqy-microhei)
# What the Python module's tests and its Dask example need (Debian's python3 runs them).
VANNOQUE_PYTHON_PACKAGES=(
  python3-numpy python3-pytest python3-dask python3-distributed python3-psutil
)
# What running the programs needs on top: a display server when there is none, the fonts of the
# window's captions, NumPy, whose arrays the Python module takes and returns, and Qt's own
# translations (the buttons of its dialogs in the window's language). xdotool and
# ImageMagick drive and photograph the window (scripts/screenshots.sh).
VANNOQUE_RUN_PACKAGES=(
  xvfb xauth xdotool imagemagick
  fonts-wqy-microhei fonts-liberation
  python3-numpy
  qt6-translations-l10n
)
VANNOQUE_BENCH_PACKAGES=(libbenchmark-dev python3-numpy)
# libFuzzer and the sanitizers' runtime come with clang (scripts/fuzz).
VANNOQUE_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# install_missing_packages PACKAGE...
install_missing_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # Another apt-get (an unattended upgrade, a second script) may hold the package lock: wait for
  # it up to ten minutes instead of failing at once.
  local wait=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${wait[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# build_project [TARGET...]: configures the build folder (VANNOQUE_BUILD_DIR, build/ unless set)
# and builds the targets named (everything when none is). CMAKE_ARGS (an array, optional) is
# passed to the configuration.
build_project() {
  local dir="${VANNOQUE_BUILD_DIR:-$VANNOQUE_ROOT/build}"
  cmake -S "$VANNOQUE_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    ${CMAKE_ARGS[@]+"${CMAKE_ARGS[@]}"}
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$dir" -j "$(nproc)" ${targets[@]+"${targets[@]}"}
}
