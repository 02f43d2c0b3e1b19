#!/bin/sh
# What help2man reads for the man page of otdr-upgrade-cli: the program's
# help, then each command's help under a heading of its own. The program is
# named in OTDR_CLI, since help2man passes nothing but --help or --version.
set -eu
if [ "${1:-}" = --version ]; then
    exec "$OTDR_CLI" --version
fi
"$OTDR_CLI" --help
for command in $("$OTDR_CLI" --help | awk '/^Subcommands:/ { inside = 1; next } inside && NF { print $1 }'); do
    echo
    "$OTDR_CLI" "$command" --help | awk -v command="$command" '
        NR == 1 { description = $0; next }
        /^Usage:/ {
            sub(/^Usage: [^ ]*/, "otdr-upgrade-cli")
            printf "The %s command:\n  %s\n          %s\n", command, $0, description
            next
        }
        /^(Positionals|Options):$/ || /-h,--help/ { next }
        { print }'
done
