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
