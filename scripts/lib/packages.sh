# shellcheck shell=bash
# What the example and each leg of the test suite need from the machine, and
# how it gets there. Sourced (bash) by scripts/example.sh, scripts/test.sh
# and the legs under scripts/legs/.
#
# A machine that lacks some of it gets it from apt-get when the script runs
# as root; otherwise the script prints the exact command to run and stops,
# before anything is built. A leg is left out only when asked, by name:
#
#   FYL_SKIP_LEGS=windows,fuzz scripts/test.sh
#
# Debian package names are those of Debian 12 (bookworm). Test-time tools
# that Debian lacks come from the npm registry (fyl_npm_packages), pinned to
# one version each and installed into the source tree's build/npm
# (FYL_NPM_PREFIX), as root like the Debian packages; node and npm themselves
# are Debian's unless the machine has them already.

# The legs of scripts/test.sh, in the order they run: the Linux build and
# its tests (in test.sh itself), then scripts/legs/<name>.sh.
FYL_LEGS=(linux paths coverage sanitizers valgrind fuzz bench windows release)

# fyl_debian_packages WHAT: the Debian packages the example or a leg needs.
fyl_debian_packages() {
  # The fyl tool parses its command line with CLI11, writes JSON with
  # nlohmann-json and reads fyl.toml with toml++, all three header-only;
  # `fmt --write` keeps a file's access control list through libacl.
  local build=(cmake g++ make libcli11-dev nlohmann-json3-dev libtomlplusplus-dev
    libacl1-dev)
  case ${CMAKE_GENERATOR-} in
    *Ninja*) build+=(ninja-build) ;;
  esac
  case $1 in
    example) echo "${build[@]}" ;;
    # pkg-config: the installed-package test also builds a host with its flags.
    # libicu72: the SARIF validator (fyl_npm_packages), a .NET program, needs it.
    # neovim: the language server is tested in a real editor, headless, by
    # each leg that runs the Linux test suite.
    linux) echo "${build[@]}" libgtest-dev pkg-config libicu72 neovim ;;
    # paths: the Linux suite again, from a folder whose path is awkward.
    paths) echo "${build[@]}" libgtest-dev pkg-config libicu72 neovim ;;
    # gcovr: the coverage report, from gcc's gcov data.
    coverage) echo "${build[@]}" libgtest-dev pkg-config libicu72 neovim gcovr ;;
    sanitizers) echo "${build[@]}" libgtest-dev libicu72 neovim ;;
    valgrind) echo "${build[@]}" libgtest-dev valgrind neovim ;;
    fuzz) echo "${build[@]}" clang-14 libclang-rt-14-dev ;;
    # valgrind: callgrind counts the instructions (and its header,
    # valgrind/callgrind.h, lets the benchmark mark what is counted);
    # libabsl-dev: the flat_hash_map of baseline 3.
    bench) echo "${build[@]}" libbenchmark-dev libsqlite3-dev libabsl-dev valgrind ;;
    # msvc-abi: clang-14, lld-link-14, llvm-ar/-ranlib/-rc/-readobj-14 and
    # Wine's C runtime; mingw: the cross g++ and GoogleTest's sources; both
    # run under Wine.
    windows) echo "${build[@]}" clang-14 lld-14 llvm-14 libwine-dev \
      g++-mingw-w64-x86-64-posix googletest wine wine64 ;;
    # release: scripts/release.sh (the Windows builds' tools, CPack's
    # dpkg-shlibdeps and file, zip) and the tests of its packages, in a
    # Debian root made by debootstrap and under Wine. Needs root to run.
    release) echo "${build[@]}" clang-14 lld-14 llvm-14 libwine-dev \
      g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev file zip unzip debootstrap ;;
    *)
      echo "packages.sh: no package list for '$1'" >&2
      return 1
      ;;
  esac
}

# fyl_npm_packages WHAT: the npm packages (NAME@VERSION) the example or a
# leg needs; only test-time tools come from npm, for every leg that runs the
# native test suite. The SARIF validator checks what `fyl check --format
# sarif` writes (test check.sarif_valid); vscode-tmgrammar-test checks the
# TextMate grammar of editors/textmate/ (test editors.textmate_grammar).
fyl_npm_packages() {
  case $1 in
    linux | paths | coverage | sanitizers) echo "@microsoft/sarif-multitool@5.7.0" vscode-tmgrammar-test@0.1.3 ;;
    *) ;;
  esac
}

# Where the npm packages go: a directory of the build tree, shared by the
# presets, where the tests look for them (tests/CMakeLists.txt).
FYL_NPM_PREFIX=build/npm

# fyl_npm_command PACKAGE...: the command that installs them.
fyl_npm_command() {
  echo "npm install --prefix $FYL_NPM_PREFIX --cache $FYL_NPM_PREFIX/cache" \
    "--no-audit --no-fund $*"
}

# fyl_missing_npm PACKAGE...: prints those not installed at their version
# under FYL_NPM_PREFIX, one a line.
fyl_missing_npm() {
  local p name version manifest
  for p in "$@"; do
    name=${p%@*} version=${p##*@}
    manifest=$FYL_NPM_PREFIX/node_modules/$name/package.json
    grep -Eq "\"version\": *\"$version\"" "$manifest" 2>/dev/null || echo "$p"
  done
}

# fyl_missing_debian PACKAGE...: prints those not installed, one a line.
fyl_missing_debian() {
  local p
  for p in "$@"; do
    [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null) == ii* ]] || echo "$p"
  done
}

# fyl_skipped LEG: whether FYL_SKIP_LEGS names the leg.
fyl_skipped() {
  local skip=${FYL_SKIP_LEGS-}
  [[ " ${skip//,/ } " == *" $1 "* ]]
}

# fyl_check_skips: stops on a name in FYL_SKIP_LEGS that is no leg, so that
# a typo does not go unnoticed.
fyl_check_skips() {
  local name skip=${FYL_SKIP_LEGS-}
  for name in ${skip//,/ }; do
    if [[ " ${FYL_LEGS[*]} " != *" $name "* ]]; then
      echo "FYL_SKIP_LEGS: no leg is called '$name' (the legs: ${FYL_LEGS[*]})" >&2
      exit 2
    fi
  done
}

# fyl_provide WHO WHAT...: makes sure the packages of the example or of the
# named legs are installed, installing what is missing when run as root.
# Otherwise prints what to run, on behalf of WHO (the script's name), and
# exits.
fyl_provide() {
  local who=$1 what list more packages=() missing=() npm_packages=()
  shift
  for what in "$@"; do
    list=$(fyl_debian_packages "$what") || exit 2
    read -ra more <<< "$list"
    packages+=("${more[@]}")
    read -ra more <<< "$(fyl_npm_packages "$what")"
    npm_packages+=("${more[@]}")
  done
  # npm packages need Node and npm, from Debian unless the machine has them
  # already (from another source, whose package may be named otherwise).
  if ((${#npm_packages[@]})) && ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
  fi
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "$who: not a Debian system, so what it needs cannot be checked; it needs" \
      "(by their Debian names): $(printf '%s\n' "${packages[@]}" | sort -u | paste -sd' ')" >&2
  else
    mapfile -t missing < <(fyl_missing_debian "${packages[@]}" | sort -u)
  fi
  if ((${#missing[@]} == 0)); then
    :
  elif (($(id -u) == 0)) && command -v apt-get >/dev/null 2>&1; then
    echo "$who: installing ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  else
    local sudo=
    command -v sudo >/dev/null 2>&1 && sudo='sudo '
    {
      echo
      echo "$who: this machine lacks Debian packages it needs:"
      echo "  ${missing[*]}"
      echo "Install them as root, then run $who again:"
      echo
      echo "  ${sudo}apt-get update"
      echo "  ${sudo}apt-get install --no-install-recommends ${missing[*]}"
      echo
      if [[ " ${FYL_LEGS[*]} " == *" $1 "* ]]; then
        echo "Or leave legs out by name: FYL_SKIP_LEGS=windows,fuzz $who"
        echo "(the legs: ${FYL_LEGS[*]})"
        echo
      fi
    } >&2
    exit 1
  fi
  fyl_provide_npm "$who" "${npm_packages[@]}"
  fyl_check_cmake "$who"
}

# fyl_provide_npm WHO PACKAGE...: installs the npm packages that are missing
# when run as root; otherwise prints the command and exits.
fyl_provide_npm() {
  local who=$1 missing=()
  shift
  (($#)) || return 0
  mapfile -t missing < <(fyl_missing_npm "$@" | sort -u)
  ((${#missing[@]})) || return 0
  if (($(id -u) == 0)); then
    echo "$who: installing from npm into $FYL_NPM_PREFIX: ${missing[*]}"
    mkdir -p "$FYL_NPM_PREFIX"
    npm install --prefix "$FYL_NPM_PREFIX" --cache "$FYL_NPM_PREFIX/cache" \
      --no-audit --no-fund "${missing[@]}"
  else
    {
      echo
      echo "$who: the tests need these npm packages under $FYL_NPM_PREFIX: ${missing[*]}"
      echo "Install them as root (from the source tree), then run $who again:"
      echo
      echo "  $(fyl_npm_command "${missing[@]}")"
      echo
    } >&2
    exit 1
  fi
}

# fyl_check_cmake WHO: the presets need CMake 3.25 or newer (Debian 12 has
# 3.25.1); an older one would stop at the preset file with a puzzling error.
fyl_check_cmake() {
  local version
  version=$(cmake --version 2>/dev/null | sed -n '1s/^cmake version \([0-9.]*\).*/\1/p')
  if [[ -z $version ]] || ! printf '3.25\n%s\n' "$version" | sort -C -V; then
    echo "$1: needs CMake 3.25 or newer; this machine has ${version:-none}" >&2
    exit 1
  fi
}

# fyl_leg_unavailable LEG REASON...: for a leg script whose tools are
# missing. Fails the leg, saying what is missing, unless FYL_SKIP_LEGS names
# it: then it says so and ends the leg without failing.
fyl_leg_unavailable() {
  local leg=$1 missing
  shift
  if fyl_skipped "$leg"; then
    echo "!!!! SKIPPED $leg leg (FYL_SKIP_LEGS): $*"
    exit 0
  fi
  echo "$leg leg FAILED: $*" >&2
  # shellcheck disable=SC2046 # one word a package
  missing=$(fyl_missing_debian $(fyl_debian_packages "$leg") 2>/dev/null | paste -sd' ')
  [[ -n $missing ]] && echo "  missing Debian packages: $missing" >&2
  echo "  scripts/test.sh installs what the legs need (as root), or prints the command;" \
    "FYL_SKIP_LEGS=$leg leaves the leg out" >&2
  exit 1
}
