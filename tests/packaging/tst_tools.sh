#!/usr/bin/env bash
# Every program on the PATH answers --help and --version on standard output with status 0, and a
# bad call with a message on standard error, nothing on standard output and status 2. --help and
# --version need no display; the program checks the rest of its line after the window system has
# taken its own options, so on the test's display.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() { # tool expected-status stream(out|err) pattern args...
    local tool=$1 status=$2 stream=$3 pattern=$4
    shift 4
    local got=0 display=(env)
    case "$*" in -h | --help | --version) display=(env -u DISPLAY -u WAYLAND_DISPLAY) ;; esac
    "${display[@]}" "$bin/$tool" "$@" >"$work/out" 2>"$work/err" </dev/null || got=$?
    local other=err
    [ "$stream" = err ] && other=out
    if [ "$got" -ne "$status" ] || ! grep -qE "$pattern" "$work/$stream" || [ -s "$work/$other" ]; then
        echo "FAIL $tool $*: status $got (want $status), std$stream wanted /$pattern/"
        echo "  stdout: $(cat "$work/out")"
        echo "  stderr: $(cat "$work/err")"
        failed=1
    fi
}
for tool in stratovault sv-export sv-compare sv-diff sv-tokens sv-params; do
    check "$tool" 0 out "^usage: $tool( |$)" --help
    check "$tool" 0 out "^usage: $tool( |$)" -h
    check "$tool" 0 out "^$tool [0-9]" --version
    check "$tool" 2 err "^$tool: .*no-such-option" --no-such-option
done
for tool in sv-export sv-compare sv-diff sv-tokens sv-params; do
    check "$tool" 2 err "^usage: $tool " # no arguments
done
check stratovault 2 err "usage: stratovault$" a-file
[ $failed -eq 0 ] && echo "all tools answer --help, --version and bad calls"
exit $failed
