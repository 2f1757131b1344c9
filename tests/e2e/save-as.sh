#!/usr/bin/env bash
# End to end, as a user would: starts the real editusr under Xvfb on a copy of the demo project, clicks
# Add Group and Add User, types the new user's name, description and password with real key events,
# clicks Save as, types the new file's name (without extension) into the file dialog, clicks OK, and reads
# the saved file back with rtusers show --json.
#
#   save-as.sh EDITUSR RTUSERS DEMO_FOLDER [EDITUSR_SWITCHES...]
#
# Exits 77 (skipped) when Xvfb, xdotool or python3 is missing.
set -euo pipefail
editusr=$1 rtusers=$2 demo=$3
shift 3
switches=("$@")
for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid="" editor_pid=""
cleanup() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cp -r "$demo" "$work/Plant"
mkdir "$work/out"

# An X server of its own on a free display.
Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb

"$editusr" "${switches[@]}" "$work/Plant/Plant.quelprj" >"$work/editusr.log" 2>&1 &
editor_pid=$!

# The window, titled exactly as the editor sets it.
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Edit Varnolux Users - Plant$' | head -1) ||
    fail "no editor window"
xdotool windowfocus --sync "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X Y WIDTH HEIGHT of the client area

# A click at a point of the window given in dialog units of template 102 (299 x 252), or in units of
# the field canvas (420 x 418) that the page layout stretches over the client area.
click_at() {
    xdotool mousemove --sync "$1" "$2" click 1
    sleep 1
}
click_template() { click_at $((X + $1 * WIDTH / 299)) $((Y + $2 * HEIGHT / 252)); }
click_canvas() { click_at $((X + $1 * WIDTH / 420)) $((Y + $2 * HEIGHT / 418)); }
# Replaces the text of the field clicked last by typing.
type_text() {
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 30 "$1"
    sleep 0.5
}

name="Mario Rossi" description="Line 7 operator" password="s3cret-7"

click_template 262 27    # Add Group
click_template 262 43    # Add User: a user of the new group
click_canvas 170 224     # the name
type_text "$name"
click_canvas 170 264     # the description (the name is checked and committed)
type_text "$description"
click_canvas 170 304     # the password
type_text "$password"
click_template 262 91    # Save as (the password is committed first)

dialog=$(timeout 30 xdotool search --sync --onlyvisible --name '^Save As$' | head -1) || fail "no save dialog"
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool type --delay 20 "$work/out/Saved"
xdotool key Return
timeout 30 xdotool search --sync --onlyvisible --name '^Edit Varnolux Users - Saved$' >/dev/null ||
    fail "the title does not show the saved file"

click_template 28 244    # OK: saved again, and the program ends
for _ in $(seq 150); do kill -0 "$editor_pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$editor_pid" 2>/dev/null; then fail "editusr did not end after OK"; fi
wait "$editor_pid" || fail "editusr ended with status $?"
editor_pid=""

saved="$work/out/Saved.rtusers"
[ -f "$saved" ] || fail "no file $saved (the extension is added to a name typed without one)"
encrypted=no
[ "$(head -c 2 "$saved" | od -An -tx1 | tr -d ' ')" = "fffe" ] || encrypted=yes
expected=no
for switch in "${switches[@]}"; do [ "$switch" = "-c" ] && expected=yes; done
[ "$encrypted" = "$expected" ] || fail "file encrypted: $encrypted, expected: $expected"

"$rtusers" show --json --show-secrets "$saved" >"$work/saved.json" || fail "rtusers cannot read the file"
python3 - "$work/saved.json" "$name" "$description" "$password" <<'PY'
import json, sys
path, name, description, password = sys.argv[1:]
document = json.load(open(path, encoding="utf-8"))
groups = {group["Name"]: group for group in document["Groups"]}
assert "Gruppo00001" in groups, sorted(groups)
users = {user["Name"]: user for user in groups["Gruppo00001"]["Users"]}
assert list(users) == [name], list(users)
user = users[name]
for field, value in (("Description", description), ("Password", password), ("GroupName", "Gruppo00001")):
    assert user[field] == value, (field, user[field], value)
# The demo's own records are still there.
assert {"Administrators", "Maintenance", "Operators"} <= set(groups), sorted(groups)
print("saved file holds", name, "in Gruppo00001 with the typed description and password")
PY
