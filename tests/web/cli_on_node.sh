#!/usr/bin/env bash
# The command-line tests (tests/cli) with the node program in the native one's place: each
# headless run goes to node, so the options, key scripts, output files, whole games and the
# sound are checked there too. Runs without --headless are the window's and stay native;
# the window's and the font converter's own tests are left out, and so are the attacks on the
# native process (its signals, limits, descriptors and the files it shares a system with).
# Usage: cli_on_node.sh NATIVE_BRAX3D NODE_PROGRAM.js
set -euo pipefail

native=$(realpath "$1")
program=$(realpath "$2")
cli=$(cd "$(dirname "$0")/../cli" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# brax3d --headless ARGS... becomes node PROGRAM ARGS..., which puts --headless back in front.
cat >"$work/brax3d" <<WRAPPER
#!/usr/bin/env bash
args=()
headless=0
for arg in "\$@"; do
    if [ \$headless -eq 0 ] && [ "\$arg" = --headless ]; then
        headless=1
    else
        args+=("\$arg")
    fi
done
if [ \$headless -eq 1 ]; then
    exec node "$program" "\${args[@]}"
fi
exec "$native" "\$@"
WRAPPER
chmod +x "$work/brax3d"

failed=()
for test in "$cli"/*.sh; do
    case $(basename "$test") in
    window*.sh | psf2cpp.sh | attacks.sh) continue ;;
    esac
    if ! (cd "$cli" && bash "$test" "$work/brax3d") >"$work/log" 2>&1; then
        cat "$work/log" >&2
        failed+=("$(basename "$test")")
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "FAIL on node: ${failed[*]}" >&2
    exit 1
fi
echo "the command-line tests pass with the node program"
