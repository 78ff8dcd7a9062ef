#!/usr/bin/env bash
# Fails when a C++ source of ours differs from what the checked-in .clang-format makes of it,
# and names the files. `scripts/check-format.sh --fix` formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
drifting=()
for f in "${files[@]}"; do
    clang-format --dry-run -Werror "$f" > /dev/null 2>&1 || drifting+=("$f")
done
if [ "${#drifting[@]}" -gt 0 ]; then
    echo "FAIL: not formatted as .clang-format says (scripts/check-format.sh --fix):"
    printf '  %s\n' "${drifting[@]}"
    exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
