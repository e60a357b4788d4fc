#!/usr/bin/env bash
# Installs the Debian packages the engine, its tests and benchmarks need
# (only what is missing). Runs as root on a fresh Debian 12 machine.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config binutils googletest libgtest-dev libbenchmark-dev
  libomp-dev zlib1g-dev libdeflate-dev libpng-dev libjpeg-dev libtiff-dev libgif-dev libfreetype-dev
  libfontconfig-dev fontconfig fonts-dejavu-core  # text; DejaVu Sans is the default face the tests draw with
  liblua5.1-0-dev libmagickwand-6.q16-dev libfreeimage-dev
  libraw-dev  # camera raw files
  doxygen  # the API reference
  clang libclang-rt-14-dev  # the sanitizer build and the fuzz targets' libFuzzer
  libx11-dev libxrandr-dev libsane-dev libsane1 xvfb  # screen capture, scanners and the clipboard; tests run Xvfb and SANE's test backend
  libhpdf-dev poppler-utils  # the PDF writer; poppler's pdfinfo and pdftoppm check its files in the tests
  libmypaint-dev  # libmypaint: the peer of the dab benchmark only
  libisal-dev  # ISA-L's igzip: a peer of the PNG writer's deflate benchmark only
  libtbb-dev  # oneTBB: a peer of the thread benchmark only
  libopencv-imgproc-dev libvips-dev libpixman-1-dev)  # OpenCV, libvips and pixman: peers of the filter benchmarks only
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
