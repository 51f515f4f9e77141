// Unlha32.dll: the archiver as the program loads it (LoadLibrary / GetProcAddress).
//   int  WINAPI Unlha(HWND, LPCSTR commandLine, LPSTR output, DWORD outputSize)
//   WORD WINAPI UnlhaGetVersion(void)
// The command line is in the ANSI code page; see archiver/unlha.h for its grammar and the
// result codes. output, when given, receives the report, NUL-terminated and cut to fit
// (never in the middle of a double-byte character).
#include <windows.h>

#include <cstring>
#include <new>
#include <string>

#include "archiver/unlha.h"

namespace {

void CopyOut(const std::string& text, LPSTR output, DWORD size) {
  if (!output || size == 0) return;
  std::size_t n = 0;
  while (n < text.size()) {
    const std::size_t step = IsDBCSLeadByte(BYTE(text[n])) && n + 1 < text.size() ? 2 : 1;
    if (n + step > size - 1) break;
    n += step;
  }
  std::memcpy(output, text.data(), n);
  output[n] = '\0';
}

}  // namespace

extern "C" __declspec(dllexport) int WINAPI Unlha(HWND, LPCSTR commandLine, LPSTR output,
                                                  DWORD outputSize) {
  std::string message;
  int result;
  try {
    auto files = nemuris::lzh::MakeSystemFiles();
    // No room for the report: none is made (at 32,767 members it is 1.5 MB).
    result = nemuris::lzh::Run(commandLine ? commandLine : "", *files,
                               output && outputSize ? &message : nullptr);
  } catch (const std::bad_alloc&) {
    message = "out of memory";
    result = nemuris::lzh::kOutOfMemory;
  }
  CopyOut(message, output, outputSize);
  return result;
}

extern "C" __declspec(dllexport) WORD WINAPI UnlhaGetVersion(void) {
  return WORD(nemuris::lzh::kVersion);
}
