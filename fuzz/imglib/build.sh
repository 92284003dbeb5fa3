#!/usr/bin/env bash
# Builds the image decoders' fuzz target: fuzz/imglib/build.sh OUTPUT
# The picture limit is lowered so the fuzzer spends its time on structure
# rather than on decoding huge (valid) pictures.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/fuzz
mkdir -p "$out/obj-imglib" "$out/stb-include"
[ -e "$out/stb-include/stb" ] || ln -s /usr/include/stb "$out/stb-include/stb"

flags=(-g -O1 -std=c++17 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
       -Isrc -isystem "$out/stb-include" -DIMGLIB_BUILD "-DIMGLIB_MAX_PICTURE_PIXELS=(int64_t(1) << 22)")
sources=(fuzz/imglib/ImglibDecodersFuzz.cpp src/imaging/ImgrwFormats.cpp src/base/ByteStream.cpp
         src/base/AlignedAlloc.cpp src/base/TextConv.cpp)
for f in src/imglib/*.cpp; do [[ $f == *_win32.cpp ]] || sources+=("$f"); done

objects=()
for src in "${sources[@]}"; do
  obj="$out/obj-imglib/$(basename "${src%.cpp}").o"
  extra=()
  # stb's own code: its warnings are not ours (the sanitizers still check it).
  [[ $src == *StbImplementation.cpp ]] && extra=(-w)
  clang++ "${flags[@]}" "${extra[@]}" -c "$src" -o "$obj"
  objects+=("$obj")
done
clang++ -fsanitize=fuzzer,address,undefined "${objects[@]}" -lz -o "$1"
