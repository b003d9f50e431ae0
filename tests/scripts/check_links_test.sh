#!/usr/bin/env bash
# The link check of scripts/check-links, run on folder libraries built here from a few lines of C: it passes
# libraries that need only their own layer, the layers below and the system; it fails on a library that needs a
# symbol only a higher layer defines (a call up that no include shows) and on one that needs a folder beside it above
# render, naming the symbol and its owner.
set -uo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-links
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc=${CC:-cc}

failures=0
# check NAME EXPECTED-STATUS EXPECTED-TEXT: runs the check on the libraries in $work/build.
check() {
    local name=$1 expected=$2 text=$3 output status
    output=$("$work/tree/scripts/check-links" "$work/build" 2>&1)
    status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "FAIL $name: status $status, expected $expected; output: $output"
        failures=$((failures + 1))
    elif [ -n "$text" ] && ! grep -qF -- "$text" <<<"$output"; then
        echo "FAIL $name: output lacks '$text': $output"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

# library FOLDER SOURCE: builds liborvanta_FOLDER.a from one C source.
library() {
    printf '%s\n' "$2" >"$work/$1.c"
    "$cc" -c -o "$work/$1.o" "$work/$1.c" && ar rcs "$work/build/liborvanta_$1.a" "$work/$1.o"
}

mkdir -p "$work/tree/scripts" "$work/build"
cp "$script" "$work/tree/scripts/check-links"
printf 'set(ORVANTA_LAYER_0 platform)\nset(ORVANTA_LAYER_1 core texts)\nset(ORVANTA_LAYER_2 render)\n' \
    >"$work/tree/CMakeLists.txt"
printf 'set(ORVANTA_LAYER_3 dxf exchange)\n' >>"$work/tree/CMakeLists.txt"

library platform '#include <string.h>
int GfxWidth(const char* s) { return (int)strlen(s); }'
library core 'int GfxWidth(const char*); int TextLookup(int);
int PenWidth(void) { return GfxWidth("ab") + TextLookup(1); }'
library texts 'int PenWidth(void); int TextLookup(int n) { return n; } int TextWidth(void) { return PenWidth(); }'
library render 'int PenWidth(void); int DrawPage(void) { return PenWidth(); }'
library dxf 'int DrawPage(void); int DxfWrite(void) { return DrawPage(); }'
library exchange 'int DrawPage(void); int SvgWrite(void) { return DrawPage(); }'
check "calls down, within a layer and into the system pass" 0 "layers below"

library platform 'int DrawPage(void); int GfxWidth(const char* s) { return DrawPage() + (s != 0); }'
check "a call up that no include shows fails" 1 "platform (layer 0) needs DrawPage, defined only in render (layer 2)"

library platform 'int GfxWidth(const char* s) { return s != 0; }'
library exchange 'int DxfWrite(void); int SvgWrite(void) { return DxfWrite(); }'
check "a call into a folder beside it above render fails" 1 "exchange (layer 3) needs DxfWrite, defined only in dxf"

rm -f "$work/build"/*.a
check "no libraries is a failure, not a pass" 1 "no folder libraries"

[ "$failures" -eq 0 ]
