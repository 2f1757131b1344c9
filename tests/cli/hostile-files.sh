#!/usr/bin/env bash
# Hostile files against rtusers. For each case: the exit status, the message, the old file byte for
# byte, no temporary file left behind, and for a file that is read the peak memory (getrusage) under
# twice its size.
# Usage: hostile-files.sh RTUSERS HOSTILE_HELPER USERS_FILE [sanitized]
set -u
rtusers=$1
helper=$2
sample=$3
sanitized=${4:-0}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
row=
fail() {
    echo "FAIL [$row]: $*"
    failures=$((failures + 1))
}
skip() { echo "SKIP [$row]: $*"; }

# measure [helper options] -- ARGS...: runs rtusers through the helper; sets status, peak_kb and err.
# Cases that may hang run under a time limit; the helper watching for a save in progress needs rtusers
# as its own child.
measure() {
    local options=() guard=(/usr/bin/timeout 60)
    while [ "$1" != "--" ]; do
        options+=("$1")
        [ "$1" = --kill-when-writing ] && guard=()
        shift
    done
    shift
    local result
    result=$("$helper" run "${options[@]}" -- "${guard[@]}" "$rtusers" "$@" 2>"$work/err" </dev/null | tail -n 1)
    err=$(cat "$work/err")
    status=${result#status=}
    status=${status%% *}
    peak_kb=${result##*peak_kb=}
    echo "[$row] exit $status, peak ${peak_kb} KB: ${err:0:160}"
}

expect() { # STATUS MESSAGE
    [ "$status" = "$1" ] || fail "exit status $status, expected $1"
    [ -z "$2" ] || [[ "$err" == *"$2"* ]] || fail "message '$err' does not say '$2'"
}

# A fresh folder for the case, holding a copy of the sample as in.rtusers and an old out.rtusers.
begin() {
    row=$1
    dir=$work/$row
    mkdir -p "$dir" "$work/keep"
    cp "$sample" "$dir/in.rtusers"
    printf 'old content of out\n' >"$dir/out.rtusers"
    cp -p "$dir/out.rtusers" "$work/keep/$row"
}

unchanged() { cmp -s "$dir/out.rtusers" "$work/keep/$row" || fail "out.rtusers changed"; }

# Only the named entries are in the case's folder: no temporary file is left behind.
only() {
    local found expected
    found=$(cd "$dir" && ls -A | sort | tr '\n' ' ')
    expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    [ "$found" = "$expected" ] || fail "folder holds '$found', expected '$expected'"
}

peak_below_twice() { # FILE
    local size
    size=$(stat -c %s "$1")
    [ $((peak_kb * 1024)) -lt $((2 * size)) ] || fail "peak ${peak_kb} KB is not under twice the file's $size bytes"
}

begin zeros
truncate -s 400M "$dir/zeros.rtusers"
measure -- show "$dir/zeros.rtusers"
expect 3 "Invalid file format!"
peak_below_twice "$dir/zeros.rtusers"
only in.rtusers out.rtusers zeros.rtusers

begin sparse-4GiB
truncate -s $((4 * 1024 * 1024 * 1024 + 100)) "$dir/big.rtusers"
measure -- convert "$dir/big.rtusers" "$dir/out.rtusers"
expect 3 "'$dir/big.rtusers' cannot be opened: the file is larger than allowed"
peak_below_twice "$dir/big.rtusers"
unchanged
only in.rtusers out.rtusers big.rtusers

begin fifo
mkfifo "$dir/pipe"
measure -- show "$dir/pipe"
expect 3 "'$dir/pipe' cannot be opened: it is a device, pipe or socket"
measure -- show "$dir/in.rtusers" --key-file "$dir/pipe"
expect 3 "it is a device, pipe or socket"
measure -- convert "$dir/in.rtusers" "$dir/pipe"
expect 3 "'$dir/pipe' cannot be saved: it is a device, pipe or socket"
[ -p "$dir/pipe" ] || fail "the pipe was replaced"
only in.rtusers out.rtusers pipe

begin folder
mkdir "$dir/sub"
measure -- show "$dir/sub"
expect 3 "'$dir/sub' is a folder, not a file."
measure -- convert "$dir/in.rtusers" "$dir/sub"
expect 3 "'$dir/sub' is a folder, not a file."
measure -- check "$dir/in.rtusers" --key-file "$dir/sub"
expect 3 "it is a folder"
only in.rtusers out.rtusers sub

begin device
if mknod "$dir/null" c 1 3 2>/dev/null; then
    measure -- convert "$dir/in.rtusers" "$dir/null"
    expect 3 "'$dir/null' cannot be saved: it is a device, pipe or socket"
    [ -c "$dir/null" ] || fail "the device node was replaced"
    only in.rtusers out.rtusers null
else
    skip "no device node can be made here"
fi

begin symlink
ln -s out.rtusers "$dir/link.rtusers"
measure -- convert "$dir/in.rtusers" "$dir/link.rtusers" --encrypt
expect 0 ""
[ -L "$dir/link.rtusers" ] || fail "the link was replaced by a file"
measure -- convert "$dir/out.rtusers" "$dir/back.rtusers" --plain
expect 0 ""
cmp -s "$dir/back.rtusers" "$dir/in.rtusers" || fail "the link's target does not hold the converted file"
only in.rtusers out.rtusers link.rtusers back.rtusers

begin dangling-symlink
ln -s made.rtusers "$dir/dangling.rtusers"
measure -- convert "$dir/in.rtusers" "$dir/dangling.rtusers"
expect 0 ""
[ -L "$dir/dangling.rtusers" ] || fail "the link was replaced by a file"
cmp -s "$dir/made.rtusers" "$dir/in.rtusers" || fail "the file the link names was not written"
only in.rtusers out.rtusers dangling.rtusers made.rtusers

begin locked
# This shell holds a shared lock ("others may not write") on out.rtusers while rtusers tries to save.
exec 9<"$dir/out.rtusers"
flock -s 9
measure -- convert "$dir/in.rtusers" "$dir/out.rtusers"
expect 3 "'$dir/out.rtusers' is in use by another program."
exec 9<&-
unchanged
only in.rtusers out.rtusers

begin foreign-owner
if [ "$(id -u)" = 0 ] && chown nobody:nogroup "$dir/out.rtusers" 2>/dev/null; then
    chmod 0600 "$dir/out.rtusers"
    measure -- convert "$dir/in.rtusers" "$dir/out.rtusers"
    expect 0 ""
    [ "$(stat -c %U:%G:%a "$dir/out.rtusers")" = "nobody:nogroup:600" ] ||
        fail "owner, group and mode became $(stat -c %U:%G:%a "$dir/out.rtusers")"
    only in.rtusers out.rtusers
else
    skip "giving a file to nobody needs root"
fi

begin file-size-limit
status=$(
    ulimit -f 4
    measure -- convert "$dir/in.rtusers" "$dir/out.rtusers" >/dev/null
    echo "$status"
)
err=$(cat "$work/err")
echo "[$row] exit $status: $err"
expect 3 "'$dir/out.rtusers' cannot be saved: the file is larger than allowed."
unchanged
only in.rtusers out.rtusers

begin killed-part-way
"$helper" make-users "$dir/in.rtusers" 300000
measure --kill-when-writing "$dir" -- convert "$dir/in.rtusers" "$dir/out.rtusers" --encrypt
expect 137 ""
unchanged
only in.rtusers out.rtusers

begin out-of-memory
if [ "$sanitized" = 1 ]; then
    skip "the sanitizers reserve more address space than any limit leaves"
else
    "$helper" make-users "$dir/in.rtusers" 300000
    # The smallest limit, in steps of 16 MB, under which the small sample loads; the large file needs
    # far more.
    limit=0
    for mb in $(seq 32 16 1024); do
        if (ulimit -v $((mb * 1024)) && "$rtusers" check "$sample" >/dev/null 2>&1); then
            limit=$(((mb + 16) * 1024))
            break
        fi
    done
    status=$(
        ulimit -v "$limit"
        measure -- show "$dir/in.rtusers" >/dev/null
        echo "$status"
    )
    err=$(cat "$work/err")
    echo "[$row] exit $status under a limit of $limit KB: $err"
    expect 3 "not enough memory to read '$dir/in.rtusers'."
    only in.rtusers out.rtusers
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all hostile files handled"
