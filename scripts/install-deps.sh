#!/usr/bin/env bash
# Installs the Debian packages the engine needs, in tiers, only those that are
# missing. Runs as root on a fresh Debian 12 machine.
#   bash scripts/install-deps.sh          what the library builds with
#   bash scripts/install-deps.sh --tests  that, and what the tests need
#   bash scripts/install-deps.sh --bench  that, and the benchmarks' peers
# (--tests --bench installs all three). A tier is one list below.
set -euo pipefail

# The library: the compilers and build tools, and the libraries it links with
# their headers.
build=(build-essential cmake ninja-build pkg-config
  zlib1g-dev libdeflate-dev libpng-dev libjpeg-dev libtiff-dev libgif-dev  # image files
  libfreetype-dev libfontconfig-dev  # text
  liblua5.1-0-dev  # filter scripts
  libmagickwand-6.q16-dev  # ImageMagick: its readers and operators
  libraw-dev  # camera raw files
  libhpdf-dev  # the PDF writer
  libx11-dev libxrandr-dev  # screen capture and the system clipboard
  libsane-dev)  # scanners: SANE's header (its library is opened at run time)

# The tests: GoogleTest, the sanitizer build and the fuzz targets, and what
# the tests run beside the engine.
tests=(googletest libgtest-dev binutils
  clang libclang-rt-14-dev  # the sanitizer build and the fuzz targets' libFuzzer
  xvfb  # the X display of the screen and clipboard tests
  libsane1  # SANE's own test backend
  poppler-utils  # pdfinfo and pdftoppm check the PDF writer's files
  fontconfig fonts-dejavu-core  # DejaVu Sans, the default face the tests draw with
  doxygen)  # the API reference is built from the header

# The benchmarks: Google Benchmark and the peers timed beside the engine.
bench=(libbenchmark-dev
  libtbb-dev  # oneTBB: a peer of the thread benchmark
  libmypaint-dev  # libmypaint: the peer of the dab benchmark
  libisal-dev  # ISA-L's igzip: a peer of the PNG writer's deflate benchmark
  libopencv-imgproc-dev libvips-dev libpixman-1-dev)  # peers of the filter benchmarks

packages=("${build[@]}")
for tier in "$@"; do
  case "$tier" in
    --tests) packages+=("${tests[@]}") ;;
    --bench) packages+=("${bench[@]}") ;;
    *) echo "usage: $0 [--tests] [--bench]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
