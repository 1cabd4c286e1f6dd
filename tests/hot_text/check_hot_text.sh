#!/bin/sh
# Checks that a library's hot functions were linked side by side: the
# library has the section the build gathers them in, the functions of
# the list it still defines lie in that section, and the list is not so
# stale that the grouping no longer covers what a writer and a reader run
# (then cmake/hot_text/regenerate.sh makes it anew).
#
#   check_hot_text.sh LIBRARY LIST
set -eu
lib="$1"
list="$2"
section=$(readelf -SW "$lib" | sed -n 's/^ *\[ *[0-9]*\] //p' | awk '$1 == ".text.hot_functions" { print $3, $5 }')
if [ -z "$section" ]; then
  echo "$lib has no .text.hot_functions section: its hot functions were not grouped"
  exit 1
fi
nm --defined-only "$lib" | awk -v section="$section" -v lib="$lib" '
  function hex(text,   i, value) {
    value = 0
    for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", tolower(substr(text, i, 1))) - 1
    return value
  }
  BEGIN { split(section, s, " "); start = hex(s[1]); end = start + hex(s[2]) }
  FNR == NR { if ($0 !~ /^#/ && $0 != "") { listed[$0] = 1; count++ } next }
  # A name two files define (each its own local function) is placed when
  # one of them is.
  $3 in listed {
    defined[$3] = 1
    address = hex($1)
    if (address >= start && address < end) placed[$3] = 1
  }
  END {
    for (name in defined) {
      found++
      if (!(name in placed)) { print "outside the hot section: " name; outside++ }
    }
    printf "%s: %d listed, %d defined, %d outside the hot section\n", lib, count, found, outside
    # A function whose code another name shares may have its section named
    # after that one: a few are let pass.
    if (count == 0 || outside * 100 > found) exit 1
    if (found * 10 < count * 9) { print "the list is stale: regenerate it (cmake/hot_text/regenerate.sh)"; exit 1 }
  }' "$list" -
