#!/usr/bin/env bash
# Checks that includes point one way. Usage: check-layers.sh ROOT
#
# The engine's layers, lowest first, are core, persist, views and api; a
# source of one layer includes headers of its own layer and of the layers
# below it only. The public headers (engine/include/dorvane) include only
# each other and standard headers. No file under engine/ includes a Tcl
# header. Tests (*_test.cpp) and the shared test support (engine/testing)
# may use every layer, but not Tcl. The binding (tclbinding/) reaches the
# storage layer through the storage root (and its open modes) only.
#
# Prints every violation as file:line: text, and exits 1 when there is one.
set -uo pipefail
root=${1:?usage: check-layers.sh ROOT}
cd "$root" || exit 2

status=0
report() { echo "$1: $2"; status=1; }

# allowed_for FILE: the include prefixes a file may use ('' = any quoted
# include within the engine).
allowed_for() {
  case $1 in
    *_test.cpp|engine/testing/*|engine/fuzz/*) echo "core persist views api dorvane testing" ;;
    engine/core/*) echo "core" ;;
    engine/persist/*) echo "core persist" ;;
    engine/views/*) echo "core persist views" ;;
    engine/api/*) echo "core persist views api dorvane" ;;
    engine/include/dorvane/*) echo "dorvane" ;;
    *) echo "" ;;
  esac
}

while IFS= read -r file; do
  allowed=$(allowed_for "$file")
  while IFS=: read -r line text; do
    [ -n "$line" ] || continue
    header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1/' <<<"$text")
    case $header in
      tcl.h|tclInt.h|tclPort.h|tclUnixPort.h|tcl*/*)
        report "$file:$line" "the engine includes Tcl: $text"; continue ;;
    esac
    [[ $text == *'"'* ]] || continue          # <system> headers
    top=${header%%/*}
    [ "$top" != "$header" ] || { report "$file:$line" "include without its layer folder: $text"; continue; }
    ok=0
    for layer in $allowed; do [ "$top" = "$layer" ] && ok=1; done
    [ $ok = 1 ] || report "$file:$line" "includes a higher layer or outside the engine: $text"
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(find engine -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)

# The binding: of the storage layer only the storage root.
while IFS=: read -r file line text; do
  case $text in
    *'"persist/storage_root.h"'*|*'"persist/open_mode.h"'*) ;;
    *) report "$file:$line" "the binding reaches past the storage root: $text" ;;
  esac
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"persist/' tclbinding 2>/dev/null)

[ $status = 0 ] && echo "layers: every include points down"
exit $status
