#!/usr/bin/env bash
# The README's commands on a new machine: a minimal Debian 12 (debootstrap's minbase variant
# with git added, nothing else) in a chroot, with this repository cloned into it.
#
#   1. As a player without root, ./play.sh and ./test.sh stop with the apt-get line to run.
#   2. As root, ./play.sh installs what it needs, builds, and opens the game's window on an
#      Xvfb display of this machine; SIGTERM ends it. Then a game played through the window
#      with keys, to the closing notice.
#   3. As root, ./test.sh installs the test packages and runs every test; make package
#      builds the Debian package.
#   4. A second fresh tree installs that package with apt-get, which brings its
#      dependencies; the player runs brax3d --version and a headless scripted game to the
#      closing notice.
#
# Usage: tools/fresh-debian.sh [COMMIT]     as root; COMMIT defaults to HEAD (so only
#                                           committed work is tried)
# Installs debootstrap, Xvfb and xdotool if they are missing; needs Debian's package archive.
# The minimal tree is made once and kept as a tarball in $BRAX_FRESH_CACHE (default
# /var/tmp/brax3d-fresh); every run unpacks new copies of it in a directory of its own there,
# and removes them at the end (BRAX_FRESH_KEEP=1 keeps them); a run that fails keeps its logs
# there.
set -euo pipefail

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse --verify "${1:-HEAD}^{commit}")
cache=${BRAX_FRESH_CACHE:-/var/tmp/brax3d-fresh}
tarball="$cache/bookworm-minbase-git.tar"
[ "$(id -u)" -eq 0 ] || { echo "fresh-debian.sh needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
"$repo/tools/install-deps.sh" fresh
mkdir -p "$cache"
# This run's trees, logs and package; the logs stay when it fails.
run=$(mktemp -d "$cache/run.XXXXXX")
chmod 755 "$run"
passed=

roots=()
xvfb_pid=
timings=()
started=$SECONDS

log() { echo "=== $(date +%T) $*" >&2; }
die() {
    echo "FAIL: $*" >&2
    exit 1
}

# --- trees ---------------------------------------------------------------------------------

make_tarball() {
    local build
    build=$(mktemp -d "$cache/debootstrap.XXXXXX")
    chmod 755 "$build"
    log "debootstrap --variant=minbase --include=git bookworm (kept in $tarball)"
    debootstrap --variant=minbase --include=git bookworm "$build" >"$cache/debootstrap.log" 2>&1 ||
        die "debootstrap failed; see $cache/debootstrap.log"
    tar -C "$build" -cpf "$tarball.tmp" .
    mv "$tarball.tmp" "$tarball"
    rm -rf --one-file-system "$build"
}

mounts_under() {
    awk -v r="$1" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}

# A new copy of the minimal tree in $root, with what apt and the programs in it expect of
# a machine: /proc, /sys, pseudo-terminals, /dev/shm, the name server.
new_tree() {
    root=$(mktemp -d "$run/tree.XXXXXX")
    roots+=("$root")
    tar -C "$root" -xpf "$tarball"
    chmod 755 "$root"  # the tree's / as on any machine, not as mktemp made it
    mount -t proc proc "$root/proc"
    mount -t sysfs -o ro sysfs "$root/sys"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
    mount -t tmpfs tmpfs "$root/dev/shm"
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    in_tree root "useradd -m -s /bin/bash player"
    # The repository to clone from, one for each user: git reads only repositories its
    # user owns.
    git clone -q --bare "$repo" "$root/srv/root/brax3d.git"
    git clone -q --bare "$repo" "$root/srv/player/brax3d.git"
    in_tree root "chown -R player:player /srv/player"
}

# Ends what still runs in a tree (an X server of the tests, an agent of apt), by process id,
# then takes its mounts down; removes it only when nothing is mounted in it any more.
release_tree() {
    local tree=$1 pid signal
    for signal in TERM KILL; do
        for pid in /proc/[0-9]*; do
            [ "$(readlink "$pid/root" 2>/dev/null)" = "$tree" ] && kill "-$signal" "${pid#/proc/}" 2>/dev/null
        done
        sleep 1
    done
    local m
    for m in $(mounts_under "$tree"); do umount "$m" 2>/dev/null || umount -l "$m"; done
    if [ -n "$(mounts_under "$tree")" ]; then
        echo "still mounted under $tree; left in place" >&2
    elif [ -z "${BRAX_FRESH_KEEP:-}" ]; then
        rm -rf --one-file-system "$tree"
    fi
}

cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    for r in "${roots[@]}"; do release_tree "$r"; done
    if [ -n "$passed" ] && [ -z "${BRAX_FRESH_KEEP:-}" ] && [ -z "$(mounts_under "$run")" ]; then
        rm -rf --one-file-system "$run"
    else
        echo "logs of this run: $run" >&2
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# in_tree USER COMMAND: COMMAND in a login shell of USER in the tree $root, with nothing of
# this shell's environment.
in_tree() {
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin chroot "$root" su -l "$1" -c "$2"
}

timed() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    timings+=("$(printf '%-44s %5d s' "$name" $((SECONDS - start)))")
}

# wait_for SECONDS WHAT COMMAND...: until COMMAND succeeds, or fails with WHAT.
wait_for() {
    local limit=$((SECONDS + $1)) what=$2
    shift 2
    until "$@"; do
        [ "$SECONDS" -lt "$limit" ] || die "no $what within the time allowed"
        sleep 0.5
    done
}

# --- the steps -----------------------------------------------------------------------------

clone() {
    in_tree "$1" "git clone -q /srv/$1/brax3d.git brax3d && git -C brax3d checkout -q $commit"
}

player_without_root() {
    clone player
    local command out status
    for command in ./play.sh ./test.sh; do
        status=0
        out=$(in_tree player "cd brax3d && $command" 2>&1) || status=$?
        [ "$status" -ne 0 ] || die "$command as a player without root succeeded on a bare machine"
        grep -qx 'apt-get update && apt-get install --no-install-recommends build-essential .*' <<<"$out" ||
            die "$command as a player does not print the apt-get line: $out"
        echo "$command as a player: $(tail -1 <<<"$out")"
    done
}

start_display() {
    local fifo
    fifo=$(mktemp -u "$run/display.XXXXXX")
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    display=:$(head -1 "$fifo")
    rm -f "$fifo"
}

# The display is this script's own: any window shown on it is the game's.
game_window() { DISPLAY=$display xdotool search --onlyvisible --name . 2>/dev/null | tail -1; }
has_window() { [ -n "$(game_window)" ]; }
# Whether ./play.sh still runs: not yet waited for, and not a zombie.
running() {
    local stat
    stat=$(cat "/proc/$game_pid/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}
window_or_exit() { has_window || ! running; }
built_or_exit() { grep -q 'Built target brax3d' "$run/play.log" || ! running; }

# start_game ARGS: ./play.sh ARGS as root in the background, on the display; sets game_pid.
start_game() {
    in_tree root "cd brax3d && DISPLAY=$display ./play.sh $*" >"$run/play.log" 2>&1 &
    game_pid=$!
}

# Waits for the game to end; its status must be 0.
end_of_game() {
    local status=0
    wait "$game_pid" || status=$?
    [ "$status" -eq 0 ] || die "the game ended with status $status: $(tail -5 "$run/play.log")"
}

play_in_window() {
    clone root
    start_display
    start_game ""
    wait_for 3600 "build of the game (installing and building)" built_or_exit
    wait_for 60 "game window" window_or_exit
    running || die "./play.sh ended before a window opened: $(tail -20 "$run/play.log")"
    sleep 3
    running || die "the game ended by itself: $(tail -5 "$run/play.log")"
    kill -TERM "$(DISPLAY=$display xdotool getwindowpid "$(game_window)")"
    end_of_game
    echo "./play.sh as root: installed, built, opened the window; SIGTERM ended it with status 0"
}

# One game through the window by keys at set times after the window opens (the story screen
# is up after about 10 s of the opening, whose pace is the clock's): the story screen's key,
# a step, the quit key, no to another game, a key on the closing notice. The trace, written
# when the program ends, shows whether each key met its screen. A desktop under load can
# make a key miss its screen: a game whose keys did not all meet theirs is played once more.
key() { DISPLAY=$display xdotool key --window "$(game_window)" "$1" 2>/dev/null; }
one_game_by_keys() {
    local trace="$root/tmp/window.jsonl" k text
    rm -f "$trace"
    start_game --trace /tmp/window.jsonl
    wait_for 120 "game window" has_window
    for k in 14:space 3:d 2:q 3:n 3:Return; do
        sleep "${k%%:*}"
        running || break
        key "${k#*:}" || running || break
    done
    local limit=$((SECONDS + 20))
    while running && [ "$SECONDS" -lt "$limit" ]; do sleep 0.5; done
    if running; then
        echo "the game did not end after its last key" >&2
        kill -TERM "$(DISPLAY=$display xdotool getwindowpid "$(game_window)")"
    fi
    end_of_game
    for text in "Press any key to continue..." '"ev":"pass"' "Do you want to play Brax Volto 3D again?" \
        "Coming soon:"; do
        grep -qF -- "$text" "$trace" || { echo "the window's trace lacks $text" >&2; return 1; }
    done
    tail -1 "$trace" | grep -q '"ev":"end"' || die "the window's trace has no end"
}
game_by_keys() {
    one_game_by_keys || one_game_by_keys || die "a game through the window missed its keys twice"
    echo "a game through the window by keys: story, a step, quit, no, the closing notice; status 0"
}

tests_and_package() {
    in_tree root "cd brax3d && ./test.sh" >"$run/test.log" 2>&1 ||
        die "./test.sh failed: $(tail -30 "$run/test.log")"
    grep -E '^[0-9]+% tests passed' "$run/test.log"
    in_tree root "cd brax3d && make package" >"$run/package.log" 2>&1 ||
        die "make package failed: $(tail -30 "$run/package.log")"
    deb=$(ls "$root"/root/brax3d/build-package/brax3d_*.deb)
    cp "$deb" "$run/"
    echo "make package: $(basename "$deb")"
}

install_package() {
    new_tree
    cp "$run/$(basename "$deb")" "$root/root/"
    in_tree root "apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./$(basename "$deb")" \
        >"$run/apt.log" 2>&1 || die "apt-get install failed: $(tail -30 "$run/apt.log")"
    in_tree root "dpkg-query -W -f='\${Status}' libsdl2-2.0-0" | grep -q "install ok installed" ||
        die "the package's dependencies were not installed"
    local version
    version=$(in_tree player "brax3d --version")
    [ "$version" = "brax3d $(sed -n 's/^brax3d (\([^)]*\)).*/\1/p;q' "$repo/packaging/changelog")" ] ||
        die "brax3d --version says '$version'"
    # A short game: the story screen's key, three steps, the quit key, no to another game,
    # a key on the closing notice.
    printf '%s\n' "12.0 Space" "13.6 d" "14.2 x" "14.8 d" "15.4 q" "18.0 n" "20.0 Enter" \
        >"$root/home/player/game.keys"
    in_tree player "brax3d --headless --keys game.keys --start-time 09:30:00.00 --trace trace.jsonl" ||
        die "the installed game's scripted run failed"
    local trace="$root/home/player/trace.jsonl" text
    for text in '"ev":"pass"' "Do you want to play Brax Volto 3D again?" "Coming soon:"; do
        grep -qF -- "$text" "$trace" || die "the scripted game's trace lacks $text"
    done
    tail -1 "$trace" | grep -q '"ev":"end"' || die "the scripted game's trace has no end"
    echo "apt-get install ./$(basename "$deb"): $version, a scripted game to the closing notice"
}

# --- the run -------------------------------------------------------------------------------

log "commit $(git -C "$repo" log -1 --format='%h %s' "$commit")"
[ -f "$tarball" ] || timed "debootstrap (once, then cached)" make_tarball
timed "fresh tree" new_tree
timed "player without root: the apt-get line" player_without_root
timed "root: ./play.sh to the window, SIGTERM" play_in_window
timed "root: a game in the window by keys" game_by_keys
timed "root: ./test.sh, make package" tests_and_package
timed "second fresh tree: apt-get install the .deb" install_package
log "passed"
passed=1
printf '%s\n' "${timings[@]}" "$(printf '%-44s %5d s' total $((SECONDS - started)))" >&2
