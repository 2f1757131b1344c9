#!/usr/bin/env bash
# End to end, as a user would: starts the real editusr under Xvfb on a copy of the demo project, clicks
# Add Group and Add User, enters the new user's name and password, saves, and reads the saved file back
# with rtusers show --json.
#
#   edit-and-save.sh typed EDITUSR RTUSERS DEMO_FOLDER [EDITUSR_SWITCHES...]
#       name, description and password typed with real key events; Save as, the new file's name typed
#       without extension into the file dialog; then OK.
#   edit-and-save.sh keypad EDITUSR RTUSERS DEMO_FOLDER [EDITUSR_SWITCHES...]
#       name and password entered with mouse clicks only: the fields' "..." buttons and the on-screen
#       keypad's keys; then OK, which saves the project's own users file.
#   edit-and-save.sh recase EDITUSR RTUSERS DEMO_FOLDER [EDITUSR_SWITCHES...]
#       Marco renamed marco (letter case only), then Must Change Password clicked twice; Manager's fields
#       entered and left; then OK: marco is still in Maintenance, and Manager's access mask is unchanged.
#   edit-and-save.sh changed EDITUSR RTUSERS DEMO_FOLDER [EDITUSR_SWITCHES...]
#       Add Group in the window, then rtusers changes Giulia's e-mail in the same file; OK asks what to do
#       with the file changed by another program: Escape goes back (the file keeps rtusers' change and the
#       window its own), then OK again and Yes saves the window's records over it.
#   edit-and-save.sh undo EDITUSR RTUSERS DEMO_FOLDER [EDITUSR_SWITCHES...]
#       Marco's description typed, then Undo and Redo clicked; OK shows the review, whose Save writes the
#       file: it holds the redone description.
#   edit-and-save.sh panel EDITUSR RTUSERS DEMO_FOLDER [EDITUSR_SWITCHES...]
#       On a 400x240 screen with Qt's virtual keyboard and taps only: Marco, his description, keys of the
#       keyboard, its Enter (the description is committed and the keyboard hides), then OK: the file holds
#       the typed text.
#   edit-and-save.sh bulk EDITUSR RTUSERS DEMO_FOLDER [EDITUSR_SWITCHES...]
#       On a file of 10,000 locked users (ten groups of 1,000): "Utente0042" typed in the search, the first
#       three users it lists selected (a click, then Shift+Down), Unlock from the Selected... menu, then OK:
#       those three are unlocked in the file, every other user is still locked.
#
# OK with changes shows them first, in a window titled "Changes to save"; its Save is Alt+S.
#
# Exits 77 (skipped) when Xvfb, xdotool or python3 is missing.
set -euo pipefail
mode=$1 editusr=$2 rtusers=$3 demo=$4
shift 4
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
fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/editusr.log" ] && { echo "--- editusr's output:" >&2; tail -60 "$work/editusr.log" >&2; }
    exit 1
}

cp -r "$demo" "$work/Plant"
mkdir "$work/out"

if [ "$mode" = bulk ]; then
    # Ten groups Gruppo0..Gruppo9 of 1,000 locked users each: Utente00000..Utente09999, by thousands.
    python3 - "$work/Plant/Plant.rtusers" <<'PY'
import sys
user_fields = ('Password="pw" NumericPassword="" Description="Operator {n}" ExpDaysPassw="" '
               'AccessLevel="4294901760" Level="2" MobileCountryCode="" MobileAreaCode="" MobilePhoneNumber="" '
               'VoiceCountryCode="" VoiceAreaCode="" VoicePhoneNumber="" FaxCountryCode="" FaxAreaCode="" '
               'FaxPhoneNumber="" MessengerRecipient="" Email="" AccDisabled="false" CannotBeChanged="true" '
               'LogonScript="" LogoffScript="" EnableAutoLogoff="false" AutoLogoffSecsTimeout="60" TimePassword="" '
               'MustChangePassword="false" Language="" SynopticStyleSuorce="" CannotChangePassword="false" '
               'WebClientAutoLoggoff="0"')
group_fields = ('Description="" DefAccLevel="4294901760" DefLevel="0" LogonScript="" LogoffScript="" '
                'EnableAutoLogoff="false" AutoLogoffSecsTimeout="60" ExpiringDaysPassword="0" Language="" '
                'SynopticStyleSuorce="" WebClientAutoLoggoff="0"')
lines = ['<?xml version="1.0" encoding="ISO-8859-1" ?>', "<UserAndGroupSettings>", "<UserGroupsList>"]
for g in range(10):
    lines += ["<UserGroup>", f"<Name {group_fields}>Gruppo{g}</Name>", "<UsersList>"]
    for n in range(g * 1000, g * 1000 + 1000):
        lines += ["<User>", f"<Name {user_fields.format(n=n)}>Utente{n:05d}</Name>", "</User>"]
    lines += ["</UsersList>", "</UserGroup>"]
lines += ["</UserGroupsList>", "</UserAndGroupSettings>"]
open(sys.argv[1], "w", encoding="latin-1").write("\n".join(lines) + "\n")
PY
fi

# An X server of its own on a free display; the virtual keyboard's run has a small panel's screen.
screen_width=800 screen_height=600
if [ "$mode" = audit ]; then
    # The demo's users file with an audit journal: the editor's save appends its entry.
    "$rtusers" audit init "$work/Plant/Plant.rtusers" >/dev/null || fail "rtusers audit init failed"
fi

if [ "$mode" = panel ]; then
    screen_width=400 screen_height=240
    export QT_IM_MODULE=qtvirtualkeyboard
    # Xvfb has no graphics card: the keyboard's scene is drawn by Qt Quick's software renderer rather than
    # through Mesa's software OpenGL, whose generated code keeps small blocks the leak checker cannot name.
    export QT_QUICK_BACKEND=software
fi
Xvfb -displayfd 5 -screen 0 ${screen_width}x${screen_height}x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb

# The first visible window titled exactly $2 (a regular expression), waited for up to $1 seconds.
# One search after another rather than xdotool's --sync: a window that closes while a search looks at
# it (the file dialog, a tool tip) ends that search with an X error, so such a search is just retried.
wait_window() {
    local deadline=$((SECONDS + $1)) found
    while ((SECONDS < deadline)); do
        found=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | head -1) || true
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.2
    done
    return 1
}

"$editusr" "${switches[@]}" "$work/Plant/Plant.quelprj" >"$work/editusr.log" 2>&1 &
editor_pid=$!

# The window, titled exactly as the editor sets it.
window=$(wait_window 60 '^Edit Varnolux Users - Plant$') ||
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

name="Mario Rossi" password="s3cret-7"

# The narrow keypad (template 1001, 208 x 126 dialog units): where each key is.
keypad_rows=("1234567890*" "QWERTYUIOP?/" "ASDFGHJKL;@+" "ZXCVBNM,:.-")
keypad_click() {  # x y in dialog units of the keypad window; a key changes nothing but the keypad
    xdotool mousemove --sync $((KX + $1 * KW / 208)) $((KY + $2 * KH / 126)) click 1
    sleep 0.15
}
# Enters text into the keypad titled $1 by clicking its keys, then Enter.
keypad_enter() {
    local keypad
    keypad=$(wait_window 30 "^$1\$") || fail "no keypad titled $1"
    eval "$(xdotool getwindowgeometry --shell "$keypad" | sed 's/^/K/')"  # KX KY KWIDTH KHEIGHT
    KW=$KWIDTH KH=$KHEIGHT
    keypad_click 161 97  # Delete
    local caps=on text=$2 i character upper row at
    for ((i = 0; i < ${#text}; i++)); do
        character=${text:i:1}
        upper=${character^^}
        if [[ $character =~ [a-z] && $caps == on ]] || [[ $character =~ [A-Z] && $caps == off ]]; then
            keypad_click 25 97  # Caps Lock
            [ $caps = on ] && caps=off || caps=on
        fi
        if [ "$character" = " " ]; then
            keypad_click 81 97
            continue
        fi
        for row in 0 1 2 3; do
            at=${keypad_rows[row]%%"$upper"*}
            if [ "$at" != "${keypad_rows[row]}" ]; then
                keypad_click $((7 + ${#at} * 16 + 7)) $((25 + row * 16 + 6))
                continue 2
            fi
        done
        fail "no key for '$character'"
    done
    keypad_click 82 116  # Enter
    sleep 1
}

# Waits up to 30 s for editusr to end after $1 (what should have ended it), and for its exit status 0.
wait_editor_end() {
    for _ in $(seq 150); do kill -0 "$editor_pid" 2>/dev/null || break; sleep 0.2; done
    if kill -0 "$editor_pid" 2>/dev/null; then fail "editusr did not end after $1"; fi
    wait "$editor_pid" || fail "editusr ended with status $?"
    editor_pid=""
}

# The review that OK shows before saving changes: with $1, that reason typed into its reason field (which
# has the focus; Enter ends the typing and does not go back), then Save.
save_in_review() {
    local review
    review=$(wait_window 30 '^Changes to save$') || fail "no review of the changes"
    xdotool windowfocus --sync "$review" 2>/dev/null || true
    if [ -n "${1:-}" ]; then
        type_text "$1"
        xdotool key Return
        sleep 0.5
    fi
    xdotool key alt+s
    sleep 1
}

# Marco's description typed, and committed by a click on the password.
type_marco_description() {
    select_row 4             # Marco
    click_canvas 170 264     # the description
    type_text "$1"
    click_canvas 170 304     # the password: the description is committed
}

# Reads the project's users file back: the user $1 has the description $2; then says $3.
expect_saved_description() {
    "$rtusers" show --json "$work/Plant/Plant.rtusers" >"$work/saved.json" || fail "rtusers cannot read the file"
    python3 - "$work/saved.json" "$1" "$2" "$3" <<'PY'
import json, sys
path, name, description, said = sys.argv[1:]
users = {user["Name"]: user for user in json.load(open(path, encoding="utf-8"))["Users"]}
assert users[name]["Description"] == description, users[name]["Description"]
print(said)
PY
}

# The row of the item list n rows below the first: a click on the first row, then the arrow keys.
select_row() {
    click_at $((X + 16 * WIDTH / 299 + 20)) $((Y + 37 * HEIGHT / 252 + 6))
    for ((i = 0; i < $1; i++)); do xdotool key Down; sleep 0.3; done
}

if [ "$mode" = recase ]; then
    # Rows: + Administrators, Developer, Manager, + Maintenance, Marco, + Operators, Giulia, Jürgen.
    select_row 4             # Marco
    click_canvas 170 224     # the name
    type_text "marco"
    click_template 78 14     # the Advanced Options page (the name is checked and committed)
    click_canvas 170 89      # Must Change Password, twice
    click_canvas 170 89
    select_row 2             # Manager
    click_canvas 170 224     # into the name and the description and out again
    click_canvas 170 264
    click_template 28 244    # OK: the review, then saved, and the program ends
    save_in_review
    wait_editor_end "OK (a message box?)"
    "$rtusers" show --json "$work/Plant/Plant.rtusers" >"$work/saved.json" || fail "rtusers cannot read the file"
    python3 - "$work/saved.json" <<'PY'
import json, sys
document = json.load(open(sys.argv[1], encoding="utf-8"))
users = {user["Name"]: (user["GroupName"], user) for user in document["Users"]}
assert "Marco" not in users, sorted(users)
assert users["marco"][0] == "Maintenance", users["marco"][0]
assert users["marco"][1]["MustChangePassword"] == "false", users["marco"][1]["MustChangePassword"]
assert users["Manager"][1]["AccessLevel"] == "4294967295", users["Manager"][1]["AccessLevel"]
print("saved file holds marco in Maintenance, and Manager's mask 4294967295")
PY
    exit 0
fi

if [ "$mode" = bulk ]; then
    click_template 40 29     # the search
    xdotool type --delay 60 "Utente0042"
    sleep 1
    select_row 1             # + Gruppo0, then Utente00420
    xdotool key shift+Down
    sleep 0.3
    xdotool key shift+Down   # Utente00420..Utente00422
    sleep 0.3
    click_template 262 13    # Selected...: its menu
    sleep 1
    xdotool key Down Down Return  # past Select mode to Unlock
    sleep 1
    click_template 28 244    # OK: the review, then saved, and the program ends
    save_in_review
    wait_editor_end "OK (a message box?)"
    "$rtusers" show --json "$work/Plant/Plant.rtusers" >"$work/saved.json" || fail "rtusers cannot read the file"
    python3 - "$work/saved.json" <<'PY'
import json, sys
document = json.load(open(sys.argv[1], encoding="utf-8"))
users = {user["Name"]: user for user in document["Users"]}
assert len(users) == 10000, len(users)
unlocked = sorted(name for name, user in users.items() if user["CannotBeChanged"] != "true")
assert unlocked == ["Utente00420", "Utente00421", "Utente00422"], unlocked
print("saved file: Utente00420..00422 unlocked, the other 9,997 users still locked")
PY
    exit 0
fi

if [ "$mode" = undo ]; then
    type_marco_description "Undone and redone"
    click_template 248 107   # Undo
    click_template 276 107   # Redo
    click_template 28 244    # OK: the review, then saved, and the program ends
    save_in_review
    wait_editor_end "the review's Save"
    expect_saved_description Marco "Undone and redone" "saved file holds the redone description"
    exit 0
fi

if [ "$mode" = audit ]; then
    type_marco_description "Audited"
    click_template 28 244    # OK: the review asks why
    save_in_review "ticket 9"
    wait_editor_end "the review's Save"
    expect_saved_description Marco "Audited" "saved file holds the new description"
    "$rtusers" audit verify "$work/Plant/Plant.rtusers" || fail "the journal does not verify"
    "$rtusers" audit show --json "$work/Plant/Plant.rtusers" >"$work/journal.json" || fail "no journal to show"
    python3 - "$work/journal.json" <<'PY' || fail "the journal's entry is not the save's"
import json, sys
entries = json.load(open(sys.argv[1], encoding="utf-8"))
assert len(entries) == 2, entries
last = entries[1]
assert last["program"] == "editusr" and last["command"] == "window", last
assert last["reason"] == "ticket 9", last["reason"]
assert any('Description: "Maintenance B" -> "Audited"' in change for change in last["changes"]), last["changes"]
print("the journal holds the save with its reason")
PY
    exit 0
fi

if [ "$mode" = panel ]; then
    grep -q "virtual keyboard cannot load" "$work/editusr.log" && fail "no virtual keyboard"
    # Points of the small window (template 103) in pixels from its client area's corner on this screen.
    tap() {
        xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1
        sleep 0.6
    }
    tap 45 79                # Marco
    tap 220 136              # his description, right of its text: the keys type at its end
    # The keyboard lies along the bottom of the screen, as wide as it and 10/32 of that high (the shape of
    # Qt's default keyboard style); its rows of letters are ten keys wide, the second starting half a key
    # in and the third after the wide Shift key.
    panel_height=$((screen_width * 10 / 32)) panel_top=$((screen_height - screen_width * 10 / 32))
    key_at() {  # column (in tenths of the width, times 2) and height (in hundredths of the keyboard)
        xdotool mousemove --sync $(($1 * screen_width / 20)) $((panel_top + panel_height * $2 / 100)) click 1
        sleep 0.4
    }
    row1="qwertyuiop" row2="asdfghjkl" row3="zxcvbnm"
    type_on_panel() {
        local text=$1 i character at
        for ((i = 0; i < ${#text}; i++)); do
            character=${text:i:1}
            if [ "$character" = " " ]; then key_at 10 86; continue; fi
            at=${row1%%"$character"*}; [ "$at" != "$row1" ] && { key_at $((2 * ${#at} + 1)) 15; continue; }
            at=${row2%%"$character"*}; [ "$at" != "$row2" ] && { key_at $((2 * ${#at} + 2)) 40; continue; }
            at=${row3%%"$character"*}; [ "$at" != "$row3" ] && { key_at $((2 * ${#at} + 4)) 64; continue; }
            fail "no key for '$character'"
        done
    }
    type_on_panel " by panel"
    key_at 18 86             # Enter: the description is committed and the keyboard hides
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"  # back in its place
    tap 35 205               # OK: the review, then saved, and the program ends
    save_in_review
    wait_editor_end "the review's Save"
    expect_saved_description Marco "Maintenance B by panel" \
        "saved file holds the description typed on the virtual keyboard"
    exit 0
fi

if [ "$mode" = changed ]; then
    click_template 262 27    # Add Group: a change in the window
    "$rtusers" user set "$work/Plant/Plant.rtusers" Giulia --Email giulia@elsewhere.example ||
        fail "rtusers could not change the file"
    shown_groups() {
        "$rtusers" show --json "$work/Plant/Plant.rtusers" |
            python3 -c 'import json,sys; d=json.load(sys.stdin); print(" ".join(g["Name"] for g in d["Groups"]))'
    }
    click_template 28 244    # OK
    save_in_review
    question=$(wait_window 30 '^EditUsr$') || fail "no question about the changed file"
    xdotool windowfocus --sync "$question" 2>/dev/null || true
    xdotool key Escape       # back
    sleep 1
    kill -0 "$editor_pid" 2>/dev/null || fail "editusr ended though the maintainer went back"
    [ "$(shown_groups)" = "Administrators Maintenance Operators" ] || fail "the file changed: $(shown_groups)"
    "$rtusers" show --json "$work/Plant/Plant.rtusers" | grep -q giulia@elsewhere.example ||
        fail "rtusers' change is gone from the file"
    xdotool windowfocus --sync "$window"
    click_template 28 244    # OK again: the same question; Yes saves over the file
    save_in_review
    question=$(wait_window 30 '^EditUsr$') || fail "no question the second time"
    xdotool windowfocus --sync "$question" 2>/dev/null || true
    xdotool key alt+y
    wait_editor_end "Yes"
    [ "$(shown_groups)" = "Administrators Gruppo00001 Maintenance Operators" ] ||
        fail "the window's change was not kept: $(shown_groups)"
    echo "back kept both changes; Yes then saved the window's records"
    exit 0
fi

click_template 262 27    # Add Group
click_template 262 43    # Add User: a user of the new group
if [ "$mode" = typed ]; then
    description="Line 7 operator"
    click_canvas 170 224     # the name
    type_text "$name"
    click_canvas 170 264     # the description (the name is checked and committed)
    type_text "$description"
    click_canvas 170 304     # the password
    type_text "$password"
    click_template 262 91    # Save as (the password is committed first)

    dialog=$(wait_window 30 '^Save As$') || fail "no save dialog"
    # The file dialog fills its name field as it reads the folder, which in a slow (sanitizer) build may
    # come after the name is typed and replace it: while the dialog stays open, the name is typed again.
    for attempt in 1 2 3; do
        xdotool windowfocus --sync "$dialog" 2>/dev/null || break
        sleep 0.3
        xdotool key ctrl+a
        xdotool type --delay 20 "$work/out/Saved"
        xdotool key Return
        wait_window 20 '^Edit Varnolux Users - Saved$' >/dev/null && break
        dialog=$(wait_window 1 '^Save As$') || break
        echo "the save dialog is still open after attempt $attempt: the name is typed again"
    done
    if ! wait_window 20 '^Edit Varnolux Users - Saved$' >/dev/null; then
        windows=$(for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            xdotool getwindowname "$w" 2>/dev/null || true
        done | sort -u | paste -sd '|')
        fail "the title does not show the saved file (windows shown: $windows)"
    fi
    saved="$work/out/Saved.rtusers"
else
    description=""
    click_canvas 35 224      # the name's "..." button
    keypad_enter Name "$name"
    click_canvas 35 304      # the password's "..." button
    keypad_enter Password "$password"
    saved="$work/Plant/Plant.rtusers"
fi

click_template 28 244    # OK: saved, and the program ends
# The keypad's changes are shown first; typed ones were saved with Save as, so there is nothing to review.
[ "$mode" = keypad ] && save_in_review
wait_editor_end "OK"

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
users = {user["Name"]: user for user in document["Users"] if user["GroupName"] == "Gruppo00001"}
assert list(users) == [name], list(users)
user = users[name]
for field, value in (("Description", description), ("Password", password), ("GroupName", "Gruppo00001")):
    assert user[field] == value, (field, user[field], value)
# The demo's own records are still there.
assert {"Administrators", "Maintenance", "Operators"} <= set(groups), sorted(groups)
print("saved file holds", name, "in Gruppo00001 with the typed description and password")
PY
