#!/usr/bin/env bash
# Builds the request-parser fuzz target: fuzz/http/build.sh OUTPUT
set -euo pipefail
cd "$(dirname "$0")/../.."
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Isrc \
  fuzz/http/HttpRequestFuzz.cpp src/host/HttpRequestParser.cpp src/host/HttpRequest.cpp src/base/StrUtil.cpp \
  -o "$1"
