# Shared by the scripts: where things are, how to report, and how to get a configured build folder.
# BUILD_ROOT moves the build folder away from build/.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_root=$(realpath -m "${BUILD_ROOT:-$root/build}")

say() { printf '==> %s\n' "$*"; }

fail() {
    printf '%s\n' "$*" >&2
    exit 1
}

# Prints the script's usage: its header comment from the line that begins with "usage:".
usage() {
    awk 'NR > 1 && !/^#/ { exit } /^# usage:/ { shown = 1 } shown { sub(/^# ?/, ""); print }' "$0"
}

# Refuses the command line with a reason and the usage, before the script has changed anything.
refuse() {
    printf '%s\n\n' "$*" >&2
    usage >&2
    exit 2
}

# take_arguments MAX_WORDS [OPTION...] -- ARGUMENT...
# Reads the script's arguments before it does anything. Each OPTION is a pattern of the options that the script takes,
# such as --check or '-j*'. -h and --help print the usage and end the script; an argument that begins with '-' and
# matches no OPTION, or more than MAX_WORDS other arguments, refuse the command line. After an argument "--" every
# argument is a word, even one that begins with '-'. Sets the arrays `options` and `words`, each in the order given.
take_arguments() {
    local max_words=$1 patterns=() pattern argument ended=false
    shift
    while [[ $1 != -- ]]; do
        patterns+=("$1")
        shift
    done
    shift

    options=()
    words=()
    for argument; do
        if $ended || [[ $argument != -* ]]; then
            words+=("$argument")
        elif [[ $argument == -- ]]; then
            ended=true
        elif [[ $argument == -h || $argument == --help ]]; then
            usage
            exit 0
        else
            for pattern in "${patterns[@]}"; do
                # shellcheck disable=SC2053 # a pattern, not a text
                if [[ $argument == $pattern ]]; then
                    options+=("$argument")
                    continue 2
                fi
            done
            refuse "Unknown option '$argument'."
        fi
    done
    ((${#words[@]} <= max_words)) || refuse "Unexpected argument '${words[max_words]}'."
}

install_packages() {
    command -v dpkg-query >/dev/null || fail "These scripts need Debian 12; scripts/packages.txt lists what they use."

    local package missing=() elevate=()
    for package in $(grep -v '^#' "$root/scripts/packages.txt"); do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    if ((EUID != 0)); then
        command -v sudo >/dev/null || fail "Without root or sudo these packages can't be installed: ${missing[*]}."
        elevate=(sudo)
    fi
    say "Installing ${missing[*]}"
    "${elevate[@]}" apt-get update -qq || fail "The package lists could not be updated."
    "${elevate[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null || fail "These packages could not be installed: ${missing[*]}."
}

# configure PRESET [CMAKE OPTION...]: sets $build to the preset's folder, and configures it when there is a reason to.
configure() {
    local preset=$1
    shift
    build=$build_root
    [[ $preset == release ]] || build=$build_root/$preset

    install_packages
    if (($#)) || [[ ! -f $build/build.ninja ]]; then
        say "Configuring the $preset build in $build"
        cmake -S "$root" -B "$build" --preset "$preset" --log-level=NOTICE "$@" >/dev/null ||
            fail "The configuration failed."
    fi
}

compile() {
    say "Building $*"
    cmake --build "$build" --target "$@" || fail "The build failed."
}

# Prints every C and C++ file of the project.
source_files() {
    find "$root" \( -name .git -o -path "$root/build" -o -path "$build_root" \) -prune -o \
        \( -name '*.h' -o -name '*.c' -o -name '*.cpp' \) -print
}
