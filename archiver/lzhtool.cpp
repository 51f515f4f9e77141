// Native command-line tool over the same front end as Unlha32.dll:
//   lzhtool a ARCHIVE PATTERN...
//   lzhtool s -gu1 ARCHIVE FOLDER -grNAME.exe
//   lzhtool t ARCHIVE
// The arguments are joined into one command line (arguments holding blanks are quoted) and
// run through nemuris::lzh::Run(); the exit code is its result (see archiver/unlha.h).
#include <cstdio>
#include <new>
#include <string>

#include "archiver/unlha.h"

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (!line.empty()) line += ' ';
    const bool quote = a.empty() || a.find_first_of(" \t") != std::string::npos;
    line += quote ? "\"" + a + "\"" : a;
  }
  std::string message;
  int r;
  try {
    auto files = nemuris::lzh::MakeSystemFiles();
    r = nemuris::lzh::Run(line, *files, &message);
  } catch (const std::bad_alloc&) {
    message = "out of memory\r\n";
    r = nemuris::lzh::kOutOfMemory;
  }
  for (char c : message)
    if (c != '\r') std::fputc(c, r ? stderr : stdout);
  return r;
}
