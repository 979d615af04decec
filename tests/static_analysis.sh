#!/usr/bin/env bash
# Static analysis: shellcheck on every shell script of the tree, and
# clang-tidy (the checks chosen in .clang-tidy) on every source file the
# build compiles into the programs and their tools. Any finding fails.
#
#   static_analysis.sh BUILD_DIR   (configured with CMAKE_EXPORT_COMPILE_COMMANDS=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: $0 BUILD_DIR}
jobs=${JOBS:-$(nproc)}

# Shell scripts by their first line, wherever they are and whatever their name.
mapfile -t scripts < <(git ls-files 2>/dev/null || find . -path './build*' -prune -o -type f -print)
shell_scripts=()
for file in "${scripts[@]}"; do
  [[ -f $file ]] && head -c 64 "$file" | head -n 1 | grep -qE '^#!.*\b(ba|da)?sh\b' && shell_scripts+=("$file")
done
echo "shellcheck: ${#shell_scripts[@]} scripts"
shellcheck "${shell_scripts[@]}"

# The project's own translation units from the build's compile commands
# (not the tests, the benchmarks or generated sources).
compile_commands=$build/compile_commands.json
[[ -f $compile_commands ]] || { echo "$compile_commands is missing: configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON" >&2; exit 2; }
root=$(pwd)
mapfile -t sources < <(python3 - "$compile_commands" "$root" <<'PY'
import json, os, sys
root = sys.argv[2] + "/"
files = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root):
        top = path[len(root):].split("/")[0]
        if top not in ("tests", "bench") and not top.startswith("build"):
            files.add(path[len(root):])
print("\n".join(sorted(files)))
PY
)
echo "clang-tidy: ${#sources[@]} files"
printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null
