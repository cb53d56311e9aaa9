#!/bin/bash
# The release packages, tested where a user would unpack them. Needs root:
# it makes a fresh Debian 12 root with debootstrap and works inside it with
# chroot. Run as another user, the leg fails saying so (FYL_SKIP_LEGS=release
# leaves it out).
#
#   1. scripts/release.sh builds the packages from a clean copy of the tree;
#      sha256sum -c checks them against SHA256SUMS.
#   2. The archive: unpacked alone, examples/host builds against it and runs.
#   3. The .deb: installed with apt-get install ./fyl_*.deb into a fresh
#      Debian 12 root (debootstrap, minbase, from the Debian mirror), where
#      examples/host is built with find_package and with pkg-config and run
#      on the shipped example, and the tool answers.
#   4. The zip: unpacked alone into an empty folder, its images carry what
#      Windows tools read (tests/check_coff_image.cmake); a host built against its
#      CMake package with clang-14 and lld-link-14 (tests/release/windows_host)
#      runs under Wine, and so does fyl.exe check, from the unpacked folder.
#
# Everything, the Debian root and its downloads too, lives in one scratch
# directory under the temporary directory, removed at the end.
# FYL_DEBIAN_MIRROR names another mirror (default: deb.debian.org).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
tree=$(pwd)
mirror=${FYL_DEBIAN_MIRROR:-http://deb.debian.org/debian}

if (($(id -u) != 0)); then
  fyl_leg_unavailable release "needs root (debootstrap and chroot make and enter a fresh" \
    "Debian 12 root to install the .deb in); run scripts/test.sh as root"
fi
for tool in debootstrap chroot dpkg-shlibdeps file zip unzip wine clang-14 lld-link-14 \
  llvm-readobj-14 x86_64-w64-mingw32-g++-posix; do
  command -v "$tool" >/dev/null || fyl_leg_unavailable release "no $tool"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/fyl-release.XXXXXX")
root=$scratch/debian
mounted=()
cleanup() {
  local m
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
  [[ -n ${WINEPREFIX-} ]] && { wineserver -k >/dev/null 2>&1 || true; }
  # Never through a mount that is still there: that would be the machine's
  # own /dev.
  if grep -q " $scratch/" /proc/mounts; then
    echo "release leg: left $scratch in place, something is still mounted under it" >&2
    return
  fi
  rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT
step() { printf '\n---- release %s\n' "$*"; }
start=$SECONDS

step "packages"
scripts/release.sh --dirty "$scratch/out"
(cd "$scratch/out" && sha256sum -c SHA256SUMS)
version=$(sed -n 's/^project(fyl VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
built=$((SECONDS - start))

step "the archive, unpacked alone"
# Relocatable: a host finds the package wherever the tree is unpacked.
mkdir "$scratch/tree"
tar -xzf "$scratch/out/fyl-$version-linux-x86_64.tar.gz" -C "$scratch/tree"
cmake -S examples/host -B "$scratch/tree-host" -DCMAKE_PREFIX_PATH="$scratch/tree" >/dev/null
cmake --build "$scratch/tree-host" >/dev/null
"$scratch/tree-host/fyl_host" examples/plant.fyl Line1.Boiler.Temp
"$scratch/tree/bin/fyl" lookup examples/plant.fyl Line1.Boiler.Temp

step "the .deb in a fresh Debian 12 root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 || {
  tail -20 "$scratch/debootstrap.log" >&2
  echo "release leg FAILED: debootstrap of Debian 12 from $mirror" >&2
  exit 1
}
# The root's own device nodes, which debootstrap made, never the machine's
# /dev: whatever the packages' scripts do to /dev/null there stays there. A
# terminal of its own (a new devpts instance) for apt's log.
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" &&
  mounted+=("$root/dev/pts")
ln -sf pts/ptmx "$root/dev/ptmx"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/work"
cp "$scratch/out/fyl_${version}_amd64.deb" "$root/work/"
cp -r examples "$root/work/examples"
# In the fresh root, as a user would: the package and a compiler, and the
# host example built both ways from a copy of examples/host.
chroot "$root" /bin/bash -euo pipefail -c "
  export DEBIAN_FRONTEND=noninteractive
  cd /work
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends ./fyl_${version}_amd64.deb \
    cmake g++ make pkg-config >/dev/null
  dpkg -s fyl | sed -n 's/^Depends: /fyl depends on: /p'
  fyl --version
  fyl lookup examples/plant.fyl Line1.Boiler.Temp
  cmake -S examples/host -B host-cmake >/dev/null
  cmake --build host-cmake >/dev/null
  ./host-cmake/fyl_host examples/plant.fyl Line1.Boiler.Temp
  c++ -std=c++17 -Wall -Wextra examples/host/host.cc \$(pkg-config --cflags --libs fyl) \
    -o host-pkg-config
  ./host-pkg-config examples/plant.fyl Line1.Boiler.Temp
  echo 'the .deb: both hosts built and ran'
"
installed=$((SECONDS - start - built))

step "the zip, unpacked alone under Wine"
unpacked=$scratch/unpacked
mkdir "$unpacked"
(cd "$unpacked" && unzip -q "$scratch/out/fyl-$version-windows-x64-msvc.zip")
package=$unpacked/fyl-$version-windows-x64-msvc
# What Windows tools read from the shipped images: version resources, the
# PDBs beside the DLLs, the load configuration.
for image in fyl.dll dbfast.dll fyl.exe; do
  args=(-DTOOL=llvm-readobj-14 -DIMAGE="$package/bin/$image" -DFILE_NAME="$image"
    -DVERSION="$version")
  [[ $image == *.dll ]] && args+=(-DPDB="${image%.dll}.pdb" -DLOAD_CONFIG=ON)
  cmake "${args[@]}" -P tests/check_coff_image.cmake
done
export WINEPREFIX=$scratch/wine WINEDEBUG=-all
cmake/wine-run.sh --init
cmake -S tests/release/windows_host -B "$scratch/windows-host" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/toolchains/clang-msvc.cmake" \
  -Dfyl_DIR="$package/lib/cmake/fyl" >/dev/null
cmake --build "$scratch/windows-host" >/dev/null
report=$(cmake/wine-run.sh "$scratch/windows-host/host.exe")
echo "$report"
[[ $report == *" passed, 0 failed"* ]] || {
  echo "release leg FAILED: the host built against the zip" >&2
  exit 1
}
# fyl.exe from the unpacked folder: a clean file passes the check, a broken
# one fails it with its reason, and a lookup goes through dbfast.dll.
files=$scratch/files
mkdir "$files"
cp examples/*.fyl "$files/"
printf 'no bindings line\n' >"$files/broken.fyl"
(
  cd "$files"
  "$tree/cmake/wine-run.sh" "$package/bin/fyl.exe" check plant.fyl
  "$tree/cmake/wine-run.sh" "$package/bin/fyl.exe" lookup plant.fyl Line1.Boiler.Temp
  if out=$("$tree/cmake/wine-run.sh" "$package/bin/fyl.exe" check broken.fyl); then
    echo "release leg FAILED: fyl.exe check passed a broken file" >&2
    exit 1
  fi
  [[ $out == *no-bindings-header* ]] || {
    echo "release leg FAILED: fyl.exe check gave no reason: $out" >&2
    exit 1
  }
  echo "fyl.exe check: plant.fyl passes, broken.fyl fails with its reason"
)
echo "release leg: packages ${built} s, archive and .deb in Debian 12 ${installed} s," \
  "zip under Wine $((SECONDS - start - built - installed)) s"
