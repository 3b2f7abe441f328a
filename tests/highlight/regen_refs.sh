#!/usr/bin/env bash
# Rewrites tests/highlight/data/*.ref from the sv-tokens tool of a build folder. Review the diff
# by hand before committing: the references must follow the scanning rules, not just the code.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-$here/../../build/hl/bin/sv-tokens}
for script in "$here"/data/*.wld; do
    "$tool" "$script" > "${script%.wld}.ref"
done
