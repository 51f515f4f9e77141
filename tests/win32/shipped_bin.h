// The folder of the binaries that ship (the win32 build folder), not of the test's own build:
// the Wine tests copy the program and the library from there.
#pragma once

#include <algorithm>
#include <string>

inline std::wstring ShippedBin() {
  const std::string narrow = NEMURIS_SHIPPED_BIN;
  std::wstring p(narrow.begin(), narrow.end());  // a path of the build machine, plain ASCII here
  std::replace(p.begin(), p.end(), L'/', L'\\');
  return p;
}
