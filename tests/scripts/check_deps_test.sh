#!/usr/bin/env bash
# The include check of scripts/check-deps, run on a small tree of three or four layers: it passes a tree whose
# includes point down or stay in their layer, fails on an upward include that the allow-list lacks, passes one that
# it lists, fails on a listed include that no longer occurs, and fails on an include between two folders that share
# a layer above render.
set -uo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-deps
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# check NAME EXPECTED-STATUS EXPECTED-TEXT: runs the check on the tree in $work/tree.
check() {
    local name=$1 expected=$2 text=$3 output status
    output=$("$work/tree/scripts/check-deps" 2>&1)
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

# A tree: platform below core and texts (one layer) below render.
make_tree() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree/scripts" "$work/tree/platform" "$work/tree/core" "$work/tree/texts" "$work/tree/render"
    cp "$script" "$work/tree/scripts/check-deps"
    printf 'set(ORVANTA_LAYER_0 platform)\nset(ORVANTA_LAYER_1 core texts)\nset(ORVANTA_LAYER_2 render)\n' \
        >"$work/tree/CMakeLists.txt"
    printf '#pragma once\n' >"$work/tree/platform/gfx.h"
    printf '#pragma once\n#include "platform/gfx.h"\n' >"$work/tree/core/pen.h"
    printf '#include "core/pen.h"\n#include "texts/lookup.h"\n#include <vector>\n' >"$work/tree/core/pen.cpp"
    printf '#pragma once\n#include "core/pen.h"\n' >"$work/tree/texts/lookup.h"
    printf '#include "core/pen.h"\n#include "render/draw.h"\n' >"$work/tree/render/draw.cpp"
    printf '#pragma once\n' >"$work/tree/render/draw.h"
    : >"$work/tree/scripts/deps-allowed.txt"
}

make_tree
check "includes down and within a layer pass" 0 "0 upward include(s) remain"

printf '#include "core/pen.h"\n  #  include "render/draw.h"\n' >"$work/tree/core/pen.cpp"
check "an upward include fails, named with its line" 1 "core/pen.cpp:2 includes render/draw.h"
printf '# an entry\ncore/pen.cpp render/draw.h\n' >"$work/tree/scripts/deps-allowed.txt"
check "a listed upward include passes" 0 "1 upward include(s) remain"

printf '#include "core/pen.h"\n' >"$work/tree/core/pen.cpp"
check "a listed include that no longer occurs fails" 1 "lists 'core/pen.cpp render/draw.h'"

make_tree
printf '#pragma once\n#include "render/draw.h"\n' >"$work/tree/platform/gfx.h"
check "a header counts as well as a source" 1 "platform/gfx.h:2 includes render/draw.h"

# Two folders sharing a layer above render/ include nothing of each other; core and texts, below it, may.
make_tree
printf 'set(ORVANTA_LAYER_3 dxf exchange)\n' >>"$work/tree/CMakeLists.txt"
mkdir -p "$work/tree/dxf" "$work/tree/exchange"
printf '#pragma once\n#include "render/draw.h"\n' >"$work/tree/dxf/out.h"
printf '#include "dxf/out.h"\n' >"$work/tree/exchange/svg.cpp"
check "a folder beside it above render fails" 1 "exchange/svg.cpp:1 includes dxf/out.h"
printf '#include "render/draw.h"\n' >"$work/tree/exchange/svg.cpp"
check "the same folders calling down pass" 0 "0 upward include(s) remain"

[ "$failures" -eq 0 ]
