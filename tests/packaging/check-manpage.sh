#!/usr/bin/env bash
# check-manpage.sh PAGE [RTUSERS]: the page renders through man and groff without a warning (groff -ww),
# has the sections a reader looks for, and, given the rtusers program, a subsection for every command
# its --help lists.
set -euo pipefail
page=$1
program=${2:-}
[ -s "$page" ] || { echo "no manual page $page" >&2; exit 1; }
status=0
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -l "$page" 2>&1 >/dev/null) || status=1
warnings+=$(LC_ALL=C.UTF-8 groff -ww -man -Tutf8 -rLL=78n -z "$page" 2>&1) || status=1
if [ -n "$warnings" ] || [ $status -ne 0 ]; then
    echo "$page renders with warnings:" >&2
    echo "$warnings" >&2
    exit 1
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
    grep -q "^\.SH $section\$" "$page" || { echo "$page has no section $section" >&2; exit 1; }
done
if [ -n "$program" ]; then
    # The command lines of the help ("  show FILE ...", "  user add FILE ...") against the page's .SS.
    mapfile -t commands < <("$program" --help | sed -n '/^Commands:/,/^$/p' |
        grep -E '^  [a-z]' | awk '{ if ($1 == "user" || $1 == "group" || $1 == "audit") print $1 " " $2; else print $1 }')
    [ ${#commands[@]} -ge 12 ] || { echo "only ${#commands[@]} commands in $program --help" >&2; exit 1; }
    for command in "${commands[@]}"; do
        grep -qx "\.SS $command" "$page" || { echo "$page has no subsection for '$command'" >&2; exit 1; }
    done
fi
