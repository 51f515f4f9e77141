// What every list operation shares: fitting the list's sideways scroll extent, the system-file
// preset, the .baklst reader and writer, the long-name expansion of a command-line path and the
// choice of the list shown at start-up.
//
// A .baklst file is the entries in the system code page, each followed by CR LF. Reading splits
// at CR LF or at a CR that no LF follows; a LF on its own belongs to the line, the last line
// needs no line end, an empty line is an empty entry.
#pragma once
#include <string>
#include <vector>

#include "core/shared_state.h"
#include "list/backup_list.h"
#include "platform/platform.h"

namespace nemuris::list {

inline constexpr const char* kListFileExtension = ".baklst";

// The pieces of the main window the list operations work on.
struct ListContext {
  platform::Platform& platform;
  platform::Form& form;  // holds LstBackUpFiles; measures text and owns the messages
  const SharedState& state;
  BackupList& list;
};

// Why a list file could not be read or written. The file on disk is never changed by a failed
// read, and a failed write leaves the old file as it was.
enum class ListFileProblem {
  None,
  CannotRead,       // could not be opened or read
  NotSystemText,    // bytes that are not text in the system code page
  HoldsNul,         // a NUL byte in a line: no path can hold it
  LineTooLong,      // a line longer than any path the system takes
  TooManyEntries,   // more lines than the list can hold (with what it holds already)
  CannotEncode,     // an entry holds a character that the system code page cannot hold
  CannotWrite,      // the file could not be created or written
};

struct ListFileResult {
  ListFileProblem problem = ListFileProblem::None;
  int line = 0;        // 1-based line or entry the problem lies in, 0 when none
  int lineCount = 0;   // lines in the file; with TooManyEntries, the lines read: one past the room
  explicit operator bool() const { return problem == ListFileProblem::None; }
};

// The lines of a list file's bytes, still in the system code page.
std::vector<std::string> SplitListFileLines(const std::string& bytes);

// Reads and decodes a whole list file without touching the list. A file with more lines than
// `roomForEntries` is read no further than the first line past it.
ListFileResult ParseListFile(platform::Platform& platform, const std::string& path, std::vector<std::string>& entries,
                             int roomForEntries);

// The message shown when reading or writing `path` failed.
std::string ListFileProblemMessage(const std::string& path, const ListFileResult& result, bool writing,
                                   const std::string& entry = std::string());

// Sets the horizontal scroll extent of LstBackUpFiles from its widest entry, in pixels, plus 5.
void FitListScrollWidth(ListContext& context);

// Appends the six system-file entries.
void AddSystemFilePreset(ListContext& context);

// Appends the file's lines as entries. A file that cannot be read as a whole adds nothing: the
// reason is shown in an error box and the result says what it was.
ListFileResult ReadListFile(ListContext& context, const std::string& path);

// Replaces the list by the file's lines and remembers the path. When the file cannot be read
// the list, ListChanged and ListFilePath stay as they were (after the error box).
ListFileResult LoadListFile(ListContext& context, const std::string& path);

// Creates or replaces the file with the list in .baklst form. The platform writes under a
// temporary name and then replaces, so a failure never leaves a half-written file; it is shown
// in an error box and the result says what it was.
ListFileResult WriteListFile(ListContext& context, const std::string& path);

// The same path with every component in its long form as stored in its folder, or the empty
// text when a component is not found (or holds a wildcard, which could match another file).
std::string ExpandLongPath(platform::FileSystem& fs, const std::string& text);

// Chooses and loads the list shown at start-up from the command-line argument text: a list file
// named there, else Default.baklst in the program folder, else the system-file preset. Leaves
// ListChanged false and ListFilePath as it was (empty).
void LoadInitialList(ListContext& context, const std::string& args);

}  // namespace nemuris::list
