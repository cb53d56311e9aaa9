#!/bin/bash
# Builds the release packages of the checked-out commit into OUTDIR
# (default build/release, emptied first):
#
#   fyl-VERSION-linux-x86_64.tar.gz      the Linux install tree (libraries,
#                                        tool, header, CMake package, fyl.pc)
#   fyl_VERSION_amd64.deb                the same as a Debian package, /usr
#   fyl-VERSION-windows-x64-msvc.zip     fyl.dll and dbfast.dll in the
#                                        Microsoft C++ ABI with their PDBs,
#                                        fyl.lib, fyl.exe, the header, the
#                                        CMake package, the licence
#   SHA256SUMS                           the sums of the three, for sha256sum -c
#
#   scripts/release.sh [--dirty] [OUTDIR]
#
# It builds from a clean tree: a copy of the files git tracks, in OUTDIR,
# never the working tree's build folders. A working tree with changes not
# committed is refused unless --dirty is given (the release leg of the test
# suite, scripts/legs/release.sh, passes it so that it tests what is about to
# be committed); the copy then takes the changes as they are.
#
# The Linux packages are built with the machine's compilers and CPack
# (cmake/package.cmake); the Windows DLLs with the clang-msvc toolchain, and
# fyl.exe, which needs a C++ standard library, with MinGW-w64's (it runs on
# the Microsoft-ABI dbfast.dll beside it: the store's calls are plain C).
# Needs what the linux and windows legs need, and dpkg-dev, file and zip
# (scripts/lib/packages.sh, "release").
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${FYL_JOBS:-$(nproc 2>/dev/null || echo 2)}

dirty=
if [[ ${1-} == --dirty ]]; then
  dirty=yes
  shift
fi
out=${1:-build/release}

if [[ -n $(git status --porcelain --untracked-files=normal) && -z $dirty ]]; then
  echo "release.sh: the working tree has changes not committed (git status);" \
    "commit them, or give --dirty" >&2
  exit 1
fi

version=$(sed -n 's/^project(fyl VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[[ -n $version ]] || {
  echo "release.sh: no project version in CMakeLists.txt" >&2
  exit 1
}

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
src=$out/work/src
work=$out/work

# The clean tree: what git tracks (with --dirty, as the working tree has it).
mkdir -p "$src"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    [[ -e $file || -L $file ]] && printf '%s\0' "$file"
  done | tar -cf - --null -T - | tar -xf - -C "$src"

step() { printf '\n==== release: %s\n' "$*"; }
only_package=(-DFYL_BUILD_TESTS=OFF -DFYL_BUILD_BENCHMARKS=OFF -DFYL_BUILD_EXAMPLES=OFF
  -DFYL_BUILD_FUZZERS=OFF -DCMAKE_BUILD_TYPE=Release)

step "Linux build"
# Installed under /usr, the libraries go where Debian puts them
# (lib/x86_64-linux-gnu); the archive keeps the same tree.
cmake -S "$src" -B "$work/linux" "${only_package[@]}" -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$work/linux" -j "$jobs"
step "Linux packages"
(cd "$work/linux" && cpack -G "TGZ;DEB" -B "$work/cpack")
mv "$work/cpack/fyl-$version-linux-x86_64.tar.gz" "$work/cpack/fyl_${version}_amd64.deb" "$out/"

step "Windows DLLs, Microsoft C++ ABI"
cmake -S "$src" -B "$work/msvc" "${only_package[@]}" -DFYL_BUILD_TOOLS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchains/clang-msvc.cmake"
cmake --build "$work/msvc" -j "$jobs"
step "Windows tool, MinGW-w64"
cmake -S "$src" -B "$work/mingw" "${only_package[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchains/mingw-w64.cmake"
cmake --build "$work/mingw" -j "$jobs" --target fyl_tool

step "Windows zip"
name=fyl-$version-windows-x64-msvc
stage=$work/zip/$name
for component in runtime development; do
  cmake --install "$work/msvc" --prefix "$stage" --component "$component"
done
# Without its symbols, as the Linux packages' tool (CPACK_STRIP_FILES).
x86_64-w64-mingw32-strip -o "$stage/bin/fyl.exe" "$work/mingw/bin/fyl.exe"
if [[ -f $src/LICENSE ]]; then
  cp "$src/LICENSE" "$stage/"
else
  echo "release.sh: no LICENSE in the tree; the zip goes without it" >&2
fi
for file in bin/fyl.dll bin/dbfast.dll bin/fyl.pdb bin/dbfast.pdb bin/fyl.exe lib/fyl.lib \
  include/fyl/fyl.h lib/cmake/fyl/fylConfig.cmake; do
  [[ -f $stage/$file ]] || {
    echo "release.sh: the zip would lack $file" >&2
    exit 1
  }
done
(cd "$work/zip" && find "$name" -print | LC_ALL=C sort | zip -q -X "$out/$name.zip" -@)

step "SHA256SUMS"
(cd "$out" && sha256sum "fyl-$version-linux-x86_64.tar.gz" "fyl_${version}_amd64.deb" \
  "$name.zip" > SHA256SUMS && cat SHA256SUMS)
rm -rf "$work"
echo "release.sh: the packages of fyl $version are in $out"
