#!/usr/bin/env bash
# Builds, once per machine, the cross compilers that make what ships: GCC (C, C++, libgcc,
# libstdc++) for i686-w64-mingw32 from Debian's gcc-12-source package and the mingw-w64 runtime
# from Debian's mingw-w64 source package, all of it built for the i486 and tuned for the
# Pentium. Debian's own mingw compilers target the Pentium Pro, and their runtime libraries hold
# conditional moves and fcomi that an i486, a Pentium, a K6 or a 6x86 cannot execute.
#
# Prints the toolchain's folder (its bin/ holds i686-w64-mingw32-gcc and -g++). The folder lives
# outside the source tree, in ${NEMURIS_TOOLCHAIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/nemuris},
# named by a key made from the source package versions and the build flags, so a fresh clone or
# `rm -rf build` reuses it. It is built beside its final name and renamed into place only once it
# compiles and links a test program: a folder under the final name is always a finished one.
#   tools/toolchain.sh
set -euo pipefail
target=i686-w64-mingw32
arch_flags="-march=i486 -mtune=pentium"
# Raise when the way of building changes, so that machines build the new one.
recipe=2

cache=${NEMURIS_TOOLCHAIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/nemuris}
version() { dpkg-query -W -f="\${$1}" "$2"; }
gcc_version=$(version Version gcc-12-source)
crt_version=$(version source:Version mingw-w64-common)
binutils_version=$(version Version binutils-mingw-w64-i686)
key=$(printf '%s\n' "$recipe" "$gcc_version" "$crt_version" "$binutils_version" "$arch_flags" |
      sha256sum | cut -c1-12)
final=$cache/toolchain-$key
finished() { [ -x "$final/bin/$target-g++" ] && [ -f "$final/.finished" ]; }
if finished; then echo "$final"; exit 0; fi

mkdir -p "$cache"
# One build per machine at a time; whoever waited takes the finished one.
exec 9>"$cache/toolchain-$key.lock"
if ! flock -n 9; then
  echo "toolchain: waiting for another build of $final" >&2
  flock 9
fi
if finished; then echo "$final"; exit 0; fi

jobs=${NEMURIS_TOOLCHAIN_JOBS:-$(nproc)}
partial=$final.partial
work=$final.work
rm -rf "$partial" "$work"
mkdir -p "$partial" "$work"
log=$work/build.log
started=$(date +%s)
say() { echo "toolchain: $*" >&2; }
elapsed() { local s=$(( $(date +%s) - started )); printf '%dm%02ds' $((s / 60)) $((s % 60)); }
# Runs one step with its output in the log, telling every 30 s how far it is. A step runs in
# its own process group (job control on), which is stopped whole when this script ends before
# it (interrupted).
set -m
step_pid=""
trap '[ -z "$step_pid" ] || kill -- "-$step_pid" 2>/dev/null || true' EXIT
step() {
  local name=$1; shift
  say "$name ($(elapsed) so far)"
  echo "=== $name" >>"$log"
  "$@" >>"$log" 2>&1 &
  step_pid=$!
  local pid=$step_pid rc=0 ticks=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    ticks=$((ticks + 1))
    if [ $((ticks % 30)) -eq 0 ] && kill -0 "$pid" 2>/dev/null; then
      say "  $name: $(elapsed), $(grep -c '' "$log") log lines"
    fi
  done
  wait "$pid" || rc=$?
  step_pid=""
  if [ "$rc" -ne 0 ]; then
    say "$name failed (exit $rc); the last lines of $log:"
    tail -n 30 "$log" >&2
    exit "$rc"
  fi
}
say "building the i486 cross compilers into $final (once per machine; $jobs jobs)"

# The mingw-w64 runtime's source, fetched with apt from deb-src entries derived from the
# system's own apt sources, kept in a private apt state folder: the system's lists stay as
# they are.
apt_dir=$work/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
: >"$apt_dir/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/sources.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk 'tolower($1) == "types:" { print "Types: deb-src"; next } { print }' "$f" \
    >"$apt_dir/sources.list.d/$(basename "$f")"
done
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
          -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State::Lists=$apt_dir/lists"
          -o "Dir::Cache=$apt_dir/cache"
          -o "APT::Sandbox::User=$(id -un)")
# A source without source packages only warns here; the fetch below says whether it was found.
step "reading the source package lists" sh -c 'apt-get "$@" update || true' sh "${apt_opts[@]}"
mkdir -p "$work/crt-src"
step "fetching mingw-w64 $crt_version" sh -c 'cd "$1" && shift && apt-get "$@"' sh "$work/crt-src" \
  "${apt_opts[@]}" source --download-only "mingw-w64=$crt_version"
step "unpacking mingw-w64" sh -c 'cd "$1" && dpkg-source -x ./*.dsc src' sh "$work/crt-src"

# The test suites, other languages' runtime libraries and Ada's front end stay in the archive.
step "unpacking gcc $gcc_version" tar -C "$work" -xf /usr/src/gcc-12/gcc-*-dfsg.tar.xz \
  --exclude='*/gcc/testsuite' --exclude='*/libstdc++-v3/testsuite/[0-9]*' --exclude='*/libgo' \
  --exclude='*/libphobos' --exclude='*/gcc/ada' --exclude='*/libada' --exclude='*/gnattools' \
  --exclude='*/libgfortran' --exclude='*/libsanitizer'
gcc_src=$(echo "$work"/gcc-*/)
# Debian's source leaves out the target macros' manual; Debian's own patch builds without it.
patch -d "$gcc_src" -p2 -s </usr/src/gcc-12/debian/patches/gcc-gfdl-build.diff
# GCC's own self-tests need the test suite.
sed -i 's/^SELFTEST_TARGETS = @selftest_languages@$/SELFTEST_TARGETS =/' "$gcc_src/gcc/Makefile.in"

# Debian's mingw headers, copied so that the toolchain stands on its own; the sysroot's mingw
# folder is where GCC looks for a mingw target's headers and libraries.
mkdir -p "$partial/$target/lib"
cp -rL /usr/$target/include "$partial/$target/include"
ln -s "$target" "$partial/mingw"

# Configured as Debian's cross compiler is (win32 threads, DWARF-2 unwinding, the same
# libstdc++ choices), but for the i486, and with only what our build links: static libraries,
# C and C++, no plugin, no LTO, no languages' or tools' extra libraries, no translations.
# The verbose terminate handler would link the demangler into every program. The old string ABI
# is left out: the exception classes then hold the one std::string that programs use, and no
# second string implementation is linked in for them. libstdc++ is built for size: the linker
# keeps each of its objects whole (the unwind tables of an object refer to all its functions).
target_flags="-ffunction-sections -fdata-sections"
mkdir -p "$work/gcc-build"
step "configuring gcc" sh -c 'cd "$1" && shift && "$@"' sh "$work/gcc-build" \
  "$gcc_src/configure" --build=x86_64-linux-gnu --host=x86_64-linux-gnu --target=$target \
  --prefix="$partial" --with-sysroot="$partial" \
  --with-as=/usr/bin/$target-as --with-ld=/usr/bin/$target-ld \
  --with-arch=i486 --with-tune=pentium \
  --enable-languages=c,c++ --enable-threads=win32 --disable-sjlj-exceptions --with-dwarf2 \
  --disable-shared --enable-static --disable-multilib --disable-nls --disable-lto \
  --disable-plugin --disable-libcc1 --disable-libgomp --disable-libquadmath --disable-libssp \
  --disable-libatomic --disable-libvtv --disable-libsanitizer --disable-libstdcxx-pch \
  --disable-libstdcxx-verbose --disable-libstdcxx-dual-abi --enable-libstdcxx-time=yes \
  --enable-fully-dynamic-string \
  --disable-win32-registry --with-system-zlib --without-isl --disable-werror \
  CFLAGS=-O2 CXXFLAGS=-O2 \
  CFLAGS_FOR_TARGET="-O2 $target_flags" CXXFLAGS_FOR_TARGET="-Os $target_flags"
step "building gcc's compilers" make -C "$work/gcc-build" -j"$jobs" all-gcc
step "installing gcc's compilers" make -C "$work/gcc-build" install-gcc

# The runtime, built by the new compiler for the i486.
export PATH=$partial/bin:$PATH
mkdir -p "$work/crt-build"
step "configuring the mingw-w64 runtime" sh -c 'cd "$1" && shift && "$@"' sh "$work/crt-build" \
  "$work/crt-src/src/mingw-w64-crt/configure" --host=$target --prefix="$partial/$target" \
  --with-sysroot="$partial" --enable-lib32 --disable-lib64 --disable-libarm32 --disable-libarm64 \
  CFLAGS="-O2 $arch_flags $target_flags" CXXFLAGS="-O2 $arch_flags $target_flags"
step "building the mingw-w64 runtime" make -C "$work/crt-build" -j"$jobs"
step "installing the mingw-w64 runtime" make -C "$work/crt-build" install

# std::random_device would try RDRAND and RDSEED (behind a CPUID test) before the system's
# generator: told that the assembler lacks them, libstdc++ leaves them out.
step "building libgcc and libstdc++" env ac_cv_x86_rdrand=no ac_cv_x86_rdseed=no \
  make -C "$work/gcc-build" -j"$jobs"
step "installing libgcc and libstdc++" make -C "$work/gcc-build" install

# Renamed into place only once it makes a program; the compilers find their libraries and
# sysroot relative to themselves, so the new name holds.
cat >"$work/probe.cpp" <<'EOF'
#include <string>
#include <stdexcept>
int main(int argc, char **) {
  try { if (argc > 5) throw std::runtime_error("x"); } catch (const std::exception &) { return 1; }
  return static_cast<int>(std::string("probe").size()) - 5;
}
EOF
probe() { "$1/bin/$target-g++" -static -O2 -o "$work/probe.exe" "$work/probe.cpp"; }
step "checking the new compilers" probe "$partial"
echo "$recipe $gcc_version $crt_version $binutils_version $arch_flags" >"$partial/.finished"
mv "$partial" "$final"
if ! probe "$final" 2>>"$log"; then
  say "the moved toolchain does not link; see $log"
  mv "$final" "$partial"
  exit 1
fi
rm -rf "$work"
say "done in $(elapsed): $final"
echo "$final"
