# Helpers shared by the command-line tests: a scratch directory and checks with messages.
set -u
BIN=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# Windowed runs read no settings file of the user's; a test that wants one makes it here.
export XDG_CONFIG_HOME="$WORK/.config"
# The Python helpers beside these scripts (xwindow.py, recorded_session.py) import from anywhere.
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"
FAILS=0

fail() {
    echo "FAIL: $*" >&2
    FAILS=$((FAILS + 1))
}

# needs TOOL...: the test fails at once when a tool it needs is missing.
needs() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null && continue
        echo "$tool is missing: run tools/install-deps.sh test" >&2
        exit 1
    done
}

# run ARGS...: runs the binary in $WORK; sets STATUS, OUT and ERR.
run() {
    (cd "$WORK" && "$BIN" "$@" >"$WORK/.out" 2>"$WORK/.err")
    STATUS=$?
    OUT=$(cat "$WORK/.out")
    ERR=$(cat "$WORK/.err")
    rm -f "$WORK/.out" "$WORK/.err"
}

# The files a run left in $WORK, one a line, hidden ones included.
left_files() { (cd "$WORK" && ls -A); }

finish() {
    if [ "$FAILS" -ne 0 ]; then
        echo "$FAILS check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}
