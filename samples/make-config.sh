#!/usr/bin/env bash
# Writes samples/DISKOMAT.CNF: the default settings with every archive type
# opened and archive comments taken, so the demo shows what is inside the
# archives on the sample disks.
set -euo pipefail
cd "$(dirname "$0")"
word() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8)))"; }
{
  printf 'DKMconfig\nAA'
  for letter in {A..Z}; do
    case $letter in
      B) printf 'Business' ;; G) printf 'Games' ;; U) printf 'Utilities' ;; W) printf 'Word Processing' ;;
    esac
    printf '\n'
  done
  printf 'NNNYYYNNYNNYYYYYYYYY'   # snow .. prcategory, archive comments on
  printf 'YYYYYYYYYN'             # every archive type opened
  for v in 3000 300 600 80 60 0 0 0 0 25 80; do word $v; done
  for _ in 1 2 3 4 5 6 7 8 9 10; do word 0; done
  for v in 0 1 0 0 7 7 0 0 0 0 7 0; do word $v; done
  printf 'COMMAND\nCOM\n\n\n'
} > DISKOMAT.CNF
