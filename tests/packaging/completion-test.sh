#!/usr/bin/env bash
# completion-test.sh COMPLETION RTUSERS: what the bash completion of rtusers offers, case by case, in a
# folder holding one file of each kind it tells apart.
set -uo pipefail
completion=$1
program=$2
work=$(mktemp -d)
bin=$(mktemp -d)
trap 'rm -rf "$work" "$bin"' EXIT
cd "$work" || exit 1
mkdir sub
touch plant.rtusers users.json users.csv plant.rtDesc notes.txt policy.ini
# The completion runs the program named on the command line for the options of a command.
ln -s "$program" "$bin/rtusers"
PATH="$bin:$PATH"
source "$completion"

failures=0
# expect "WORDS..." "OFFERED (sorted, space separated)"; the last word is the one being completed.
expect() {
    local line=$1 wanted=$2
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _rtusers
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
    if [ "$got" != "$wanted" ]; then
        echo "'$line': offered '$got', wanted '$wanted'" >&2
        failures=$((failures + 1))
    fi
}
expect "rtusers " "audit check convert diff export group import list show user"
expect "rtusers c" "check convert"
expect "rtusers --v" "--version"
expect "rtusers user " "add delete rename set"
expect "rtusers group re" "rename"
expect "rtusers show " "plant.rtusers sub"
expect "rtusers diff plant.rtusers " "plant.rtusers sub"
expect "rtusers import plant.rtusers " "sub users.csv users.json"
expect "rtusers import plant.rtusers users.csv --mode " "merge replace"
expect "rtusers export plant.rtusers -o " "sub users.csv users.json"
expect "rtusers export plant.rtusers --format " "csv json"
expect "rtusers export plant.rtusers --delimiter s" "semicolon"
expect "rtusers check --descriptions " "plant.rtDesc sub"
expect "rtusers show --key-file " "notes.txt plant.rtDesc plant.rtusers policy.ini sub users.csv users.json"
expect "rtusers show --" "--help --json --key-file --show-secrets --wait"
expect "rtusers user add plant.rtusers mario --numeric" "--numeric-password-stdin"
expect "rtusers user add plant.rtusers mario --group " ""
expect "rtusers user set plant.rtusers " ""
expect "rtusers convert --wait 3 plant.rtusers " "plant.rtusers sub"
expect "rtusers check --policy " "policy.ini sub"
expect "rtusers user set plant.rtusers mario --gen" "--generate-password"
expect "rtusers user set --length 16 " "plant.rtusers sub"
expect "rtusers audit " "init show verify"
expect "rtusers audit verify " "plant.rtusers sub"
expect "rtusers user set plant.rtusers mario --reason " ""
expect "rtusers audit verify plant.rtusers --audit-key " "notes.txt plant.rtDesc plant.rtusers policy.ini sub users.csv users.json"
[ $failures -eq 0 ] || { echo "$failures completion cases failed" >&2; exit 1; }
