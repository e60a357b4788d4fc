#!/bin/sh
# The public header compiles on its own, warning-free and pedantic, in every
# C standard from C89 and every C++ standard from C++98 to C++20.
# Usage: header_standards.sh <c-compiler> <c++-compiler> include/morlith.h
set -e
cc=$1 cxx=$2 header=$3
flags="-pedantic-errors -Wall -Wextra -Werror -fsyntax-only"
for std in c89 c99 c11 c17; do
  $cc -std=$std $flags -x c "$header" || { echo "not valid $std" >&2; exit 1; }
done
for std in c++98 c++03 c++11 c++14 c++17 c++20; do
  $cxx -std=$std $flags -x c++ "$header" || { echo "not valid $std" >&2; exit 1; }
done
echo "the header compiles as C89..C17 and C++98..C++20"
