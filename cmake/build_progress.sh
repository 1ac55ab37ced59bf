#!/bin/sh
# Runs a build, the command given, for `make run`: on a terminal it shows one line, LABEL
# and the share of the build done, replaced in place as the build goes, and clears it at the
# end; elsewhere it shows LABEL on a line of its own. The build's other output goes nowhere; its errors, on
# standard error, stand on the screen. Exits with the build's status.
# Usage: build_progress.sh LABEL COMMAND...
label=$1
shift
status=$(mktemp) || exit 1
trap 'rm -f "$status"' EXIT
{
    "$@"
    echo $? > "$status"
} | {
    if [ -t 1 ]; then
        printf '%s' "$label"
        while IFS= read -r line; do
            # Make's "[ 45%] Building ..." or Ninja's "[12/80] Building ...".
            case $line in
                "["*"%]"*)
                    share=${line#\[}
                    share=${share%%%]*}
                    printf '\r%s %3d %%' "$label" "$share"
                    ;;
                "["*"/"*"]"*)
                    done=${line#\[}
                    done=${done%%/*}
                    all=${line#*/}
                    all=${all%%]*}
                    printf '\r%s %3d %%' "$label" $((100 * done / all))
                    ;;
            esac
        done
        printf '\r\033[K'
    else
        printf '%s\n' "$label"
        cat > /dev/null
    fi
}
exit "$(cat "$status")"
