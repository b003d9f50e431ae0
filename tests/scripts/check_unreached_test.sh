#!/usr/bin/env bash
# The check of scripts/check-unreached, run on a small tree of two program folders, a build tool and a test folder:
# it passes a tree whose functions all have a caller in the program or a build tool (called, as a callback or through
# an alias), fails on a function that only a test, its declaration, its definition, its own body, a comment or a text
# names, passes one that the allow-list names, and fails on a listed name that is no longer a function without a
# caller.
set -uo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-unreached
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# check NAME EXPECTED-STATUS EXPECTED-TEXT [UNEXPECTED-TEXT]: runs the check on the tree in $work/tree.
check() {
    local name=$1 expected=$2 text=$3 unexpected=${4:-} output status
    output=$("$work/tree/scripts/check-unreached" 2>&1)
    status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "FAIL $name: status $status, expected $expected; output: $output"
        failures=$((failures + 1))
    elif [ -n "$text" ] && ! grep -qF -- "$text" <<<"$output"; then
        echo "FAIL $name: output lacks '$text': $output"
        failures=$((failures + 1))
    elif [ -n "$unexpected" ] && grep -qF -- "$unexpected" <<<"$output"; then
        echo "FAIL $name: output has '$unexpected': $output"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

# A tree: core below shell below the program's entry; every function has a caller.
make_tree() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree/scripts" "$work/tree/core" "$work/tree/shell" "$work/tree/tests"
    cp "$script" "$work/tree/scripts/check-unreached"
    mkdir -p "$work/tree/app"
    printf 'set(ORVANTA_LAYER_0 core)\nset(ORVANTA_LAYER_1 shell)\nset(ORVANTA_LAYER_2 app)\n' >"$work/tree/CMakeLists.txt"
    printf 'int MenuRun(int k);\nint main(int argc, char**) {\n    return MenuRun(argc);\n}\n' >"$work/tree/app/main.cpp"
    cat >"$work/tree/core/pen.h" <<'EOF'
#pragma once
#include <cstdint>
[[nodiscard]] int PenWidth(int kind);
int PenColour(int kind); // the kind's colour
static inline int PenOffset(int& p, int d) {
    return p += d;
}
// Two names of one operation: the alias defines nothing.
inline constexpr auto& PenMove = PenOffset;
struct Pen {
    int Width() const { return width; }
    int width = 0;
};
EOF
    cat >"$work/tree/core/pen.cpp" <<'EOF'
#include "core/pen.h"
namespace {
int Twice(int v) {
    return v * 2;
}
} // namespace
int PenWidth(int kind) {
    return kind > 0 ? Twice(kind) : 0;
}
int PenColour(int kind) {
    return kind && PenWidth(kind) ? 1 : 0;
}
EOF
    cat >"$work/tree/shell/menu.cpp" <<'EOF'
#include "core/pen.h"
using Action = int (*)(int);
static Action Pick(bool colour) {
    return colour ? PenColour : nullptr;
}
int MenuRun(int k) {
    Pen pen;
    int p = 0;
    PenOffset(p, pen.Width());
    return Pick(k > 1) ? 1 : 0;
}
EOF
    cat >"$work/tree/tests/menu_test.cpp" <<'EOF'
int MenuRun(int k);
int main() {
    return MenuRun(2);
}
EOF
    : >"$work/tree/scripts/unreached-allowed.txt"
}

make_tree
check "every function with a caller passes" 0 "0 function(s) defined and never called"

# Declared, defined, named in a comment and a text, calling itself: nothing of that calls it.
cat >>"$work/tree/core/pen.cpp" <<'EOF'

// PenReset(k) sets the pen back.
int PenReset(int kind) {
    const char* name = "PenReset(1)";
    return kind > 0 ? PenReset(kind - 1) + (name[0] == 'P') : 0;
}
EOF
printf 'int PenReset(int kind);\n' >>"$work/tree/core/pen.h"
check "a function nothing calls fails, named with its line" 1 "core/pen.cpp:15: PenReset is defined, and nothing calls it"

printf 'int PenResetCount() {\n    return PenReset(3);\n}\n' >"$work/tree/tests/pen_test.cpp"
check "a function only a test calls fails" 1 "PenReset is defined, and nothing calls it"
mkdir -p "$work/tree/bench" "$work/tree/fuzz" "$work/tree/tools"
mv "$work/tree/tests/pen_test.cpp" "$work/tree/bench/pen_bench.cpp"
cp "$work/tree/bench/pen_bench.cpp" "$work/tree/fuzz/pen_fuzz.cpp"
check "a function only a benchmark and a fuzz target call fails" 1 "PenReset is defined, and nothing calls it"
rm "$work/tree/bench/pen_bench.cpp" "$work/tree/fuzz/pen_fuzz.cpp"
printf 'int PenReset(int kind);\nint main() {\n    return PenReset(3);\n}\n' >"$work/tree/tools/make_pens.cpp"
check "a function a build tool calls passes" 0 "0 function(s) defined and never called"

rm "$work/tree/tools/make_pens.cpp"
printf 'PenReset\n' >"$work/tree/scripts/unreached-allowed.txt"
check "a listed function passes" 0 "1 allowed by scripts/unreached-allowed.txt"

printf '# called from outside\nPenColour\n' >"$work/tree/scripts/unreached-allowed.txt"
check "a listed name that has a caller fails" 1 "lists 'PenColour', which is no longer a defined function that nothing calls"

# A call in an expression statement after && is a call, not a declaration; a member function nobody calls fails.
make_tree
sed -i '1a int MenuBoth(int a);' "$work/tree/shell/menu.cpp"
printf 'int MenuBoth(int a) {\n    int r = 0;\n    a && PenWidth(a);\n    return r;\n}\n' >>"$work/tree/shell/menu.cpp"
sed -i 's/return Pick(k > 1) ? 1 : 0;/return Pick(k > 1) ? MenuBoth(k) : 0;/' "$work/tree/shell/menu.cpp"
check "a call after && is a call" 0 "0 function(s) defined and never called"
sed -i 's/pen.Width()/pen.width/' "$work/tree/shell/menu.cpp"
check "a member function nothing calls fails" 1 "core/pen.h:11: Width is defined, and nothing calls it"

# A definition right after a directive is a definition; a call right after one is a call.
make_tree
printf '#include "core/pen.h"\nint PenDraw(int kind) {\n    return PenWidth(kind);\n}\n' >"$work/tree/core/draw.cpp"
check "a function defined just after an include fails when nothing calls it" 1 \
    "core/draw.cpp:2: PenDraw is defined, and nothing calls it"
printf '#include <cstdint>\nint PenDraw(int kind) {\n    return PenWidth(kind);\n}\n' >"$work/tree/core/draw.cpp"
check "a function defined just after a system include fails when nothing calls it" 1 \
    "core/draw.cpp:2: PenDraw is defined, and nothing calls it"
printf 'int PenDraw(int kind);\nint MenuDraw(int k) {\n#if 1\n    k += 1;\n#endif\n    PenDraw(k);\n    return k;\n}\n' \
    >>"$work/tree/shell/menu.cpp"
sed -i 's/return Pick(k > 1) ? 1 : 0;/return Pick(k > 1) ? MenuDraw(k) : 0;/' "$work/tree/shell/menu.cpp"
check "a call just after a directive is a call" 0 "0 function(s) defined and never called"

[ "$failures" -eq 0 ]
