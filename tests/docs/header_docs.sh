#!/bin/sh
# Every export of the public header has a documentation comment of its own:
# a /** ... */ block that ends on the line just above its declaration and is
# not a group's heading, so that doxygen attaches it to that export alone.
# Usage: header_docs.sh include/morlith.h
exec awk '
  function fail(msg) { print FILENAME ":" FNR ": " msg; bad++ }
  # A comment opens on this line.
  !in_c && /^[[:space:]]*\/\*/ {
    in_c = 1; doc = ($0 ~ /^[[:space:]]*\/\*\*[^*\/]?/); group = 0; words = 0; text = ""
  }
  in_c {
    if ($0 ~ /@(defgroup|name|\{|\}|file|mainpage|page)/) group = 1
    line = $0; gsub(/\/\*\*?|\*\/|^[[:space:]]*\*/, "", line); text = text " " line
    if ($0 ~ /\*\//) {
      in_c = 0; words = split(text, w, /[[:space:]]+/)
      if (doc && !group && words > 3) doc_end = FNR
    }
    next
  }
  /^[[:space:]]*MRL_API / || /^[[:space:]]*#define MRL_/ || /^[[:space:]]*#define MORLITH_/ {
    if ($1 == "#define") { name = $2; if (name == "MORLITH_H") next }
    else { name = $0; sub(/\(.*/, "", name); n = split(name, parts, /[[:space:]*]+/); name = parts[n] }
    total++
    if (doc_end != FNR - 1) fail(name " has no documentation comment of its own")
    else documented++
    doc_end = 0
  }
  END {
    printf "%d of %d declarations documented\n", documented, total
    exit bad ? 1 : 0
  }
' "$1"
