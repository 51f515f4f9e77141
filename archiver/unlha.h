// The archiver's command-line front end: the text that Unlha() in Unlha32.dll receives, and
// that the native lzhtool takes as its arguments.
//
// Command line
//   Arguments are separated by blanks (space or tab) outside double quotes. A double quote
//   starts or ends a quoted part, which may hold blanks; the quotes themselves are removed,
//   so "C:\My Files\"*.ast is one argument. An unclosed quote is an error.
//   The first argument is the command letter (either case). After it, an argument whose first
//   character is an unquoted '-' is a switch (-gr"my name.exe" is one; "-x" is not);
//   switches may appear anywhere. The remaining arguments are, in order, the archive path
//   and then file patterns or a folder.
//
// Commands
//   a ARCHIVE PATTERN...
//       Creates ARCHIVE (replacing an existing file) holding every file that matches a
//       PATTERN. A pattern is a path whose file-name part may hold * and ?, matched without
//       regard to case; folders are not searched recursively and sub-folders are skipped.
//       Members are stored under their plain file names, sorted so that runs of digits
//       compare by value and the rest without regard to ASCII case (0.ast, 1.ast, 2.ast, ...,
//       10.ast); equal keys fall back to plain byte order.
//       -zf (either case) chooses speed over size: a shorter match search (8 candidates a
//       position, not 24, and a match of 16 bytes taken at once, not 96). Measured on system
//       files, small files and one large file: 0.71 to 0.95 of the CPU time on one CPU (the
//       least gain on many small files), 0.72 to 0.92 of the cycles on a model of a Pentium,
//       for archives 0.1% to 2.5% larger (the most on registry-like system files). Without
//       it, a favours size (what the backup run uses).
//   s -gu1 ARCHIVE FOLDER -grNAME
//       Writes FOLDER\NAME: the 16-bit DOS self-extractor followed by ARCHIVE. -gu1 selects
//       that extractor (the only kind there is); -gr is required. FOLDER may end in a path
//       separator or not. ARCHIVE is read once, copied as it is: the check of what s wrote
//       decodes every member and must find the very bytes copied; a damaged ARCHIVE is then
//       read again only to say where it is damaged.
//   t ARCHIVE
//       Decodes every member and checks its CRC.
//   Both a and s decode what they wrote and check every CRC before reporting success.
//   Nothing is half written: output goes to a temporary file in the target folder that
//   replaces the target only when complete and checked (on Windows 9x, which cannot replace a
//   file in one step, the old target is renamed aside and renamed back if the move fails).
//   Files are read, encoded, written and checked piece by piece: memory stays at a few MiB
//   whatever the size of the inputs.
//
// Results (also the return value of Unlha()):
//   0 success; the Result values below otherwise. When an output buffer is given it gets a
//   short English message (one line per member for a and s on success); without one no
//   report is made.
//
// Paths are bytes of the system code page. On Windows the file access converts them with
// the ANSI code page (so a Shift-JIS trail byte 0x5C is never taken for a separator);
// elsewhere they are plain POSIX paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archiver/archive_files.h"

namespace nemuris::lzh {

// UnlhaGetVersion(): 100 means 1.00.
constexpr int kVersion = 100;

enum Result : int {
  kOk = 0,
  kBadCommand = 1,       // empty command line, unknown command letter, unclosed quote
  kBadSwitch = 2,        // switch unknown to the command
  kMissingArgument = 3,  // archive, pattern, folder or -gr missing, or arguments left over
  kNoMatchingFile = 4,   // a pattern matched no file (or its folder cannot be read)
  kReadError = 5,        // an input file or the archive cannot be read
  kWriteError = 6,       // the output cannot be written or put in place
  kBadArchive = 7,       // the archive is damaged, or what was written did not decode
  kTooLarge = 8,         // a file over 2 GiB - 1 bytes, or a name too long for the header
  kOutOfMemory = 9,
};

struct CommandLine {
  char command = 0;                   // lower case
  std::vector<std::string> switches;  // as given, '-' included
  std::vector<std::string> args;      // archive, then patterns or folder
};

// Splits and classifies a command line. Returns kOk, kBadCommand or kMissingArgument (no
// archive); switches and the argument count of the command are checked by Run().
Result ParseCommandLine(const std::string& text, CommandLine* out);

// Runs one command line against the given file access. *message gets a short report.
Result Run(const std::string& text, ArchiveFiles& files, std::string* message);

// Member order of the a command: true when a sorts before b.
bool NameLess(const std::string& a, const std::string& b);

}  // namespace nemuris::lzh
