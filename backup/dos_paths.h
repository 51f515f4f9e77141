// Paths as the restore batch must spell them for DOS: each path keeps its own drive letter,
// moved as the machine moves it when it boots from the restore floppy, and a name DOS cannot
// open is written by its short alias.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/system.h"
#include "platform/text_codec.h"

namespace nemuris::backup {

// Where the batch runs: the floppy drive ("a:", the PC-9800's floppy letter with its colon, or
// empty for the plain batch) and the number of PC-9800 floppy drives (1 or 2; 0 otherwise).
struct RestoreMachine {
  std::string floppyDrive;
  int floppyDriveCount = 0;
};

// The machine a restore floppy is made for, from the floppy drive setting and the number of
// floppy drives. A PC-9800 with two floppy drives may have the setting on either: when the drive
// just before it is a floppy drive too and the one just after it is not, the setting names the
// second drive, and the first floppy letter (from which the boot counts) is the one before it.
RestoreMachine RestoreMachineOf(platform::System& system, const std::string& floppyDrive, int floppyDriveCount);

// Why a drive has no letter when the restore floppy has booted.
enum class DriveAtRestore { kSame, kMoved, kOnFloppy, kPastZ };

// The letter a drive has when the batch runs, as an upper-case letter (or, unmoved, the letter
// as given). Only a PC-9800 booted from its floppy moves letters: its floppy drives take the
// first letters and the hard disks follow in their Windows order. With Windows on A: and the
// floppy drives after the hard disks (the usual set-up) every letter below the floppy drives
// moves up by the number of floppy drives and the letters after them stay; with the floppy
// drives on A: and B: (the PC/AT-like set-up) the hard disks from C: follow the floppy drives.
// A path on a floppy drive itself, or one that would move past Z:, cannot be reached.
DriveAtRestore LetterAtRestore(char letter, const RestoreMachine& machine, char* moved);

// The path with its drive letter moved; nothing when the drive cannot be reached.
std::optional<std::string> PathAtRestore(const std::string& path, const RestoreMachine& machine);

// True for a name DOS can open: a base of 1 to 8 and an extension of up to 3 bytes of the
// system code page, no blank and no character DOS forbids. Letter case does not matter to DOS.
bool IsDosName(platform::TextCodec& codec, const std::string& name);
// True when every folder and file name after the drive ("X:\") is a DOS name.
bool IsDosPath(platform::TextCodec& codec, const std::string& path);

// MS-DOS's limits on what the batch names, in bytes of the system code page (a double-byte
// character counts two), as MS-DOS 5 to 7 (the DOS of Windows 95/98) enforce them:
// - the folder part, from the backslash after the drive's colon to the end of the last folder
//   name, holds at most 64 bytes: DOS keeps a drive's current folder as the drive, the folder
//   part and a NUL in 67 bytes, and neither makes, enters nor opens anything in a deeper folder
//   ("Invalid directory", "Illegal Path");
// - the whole path, drive and file name included, holds at most 79 bytes: DOS takes a path in a
//   buffer of 80 bytes with its NUL (a folder part of 64 bytes and an 8.3 name make 79);
// - a line of a batch holds at most 127 characters: COMMAND.COM reads a command line into 128
//   bytes with its CR, and drops what does not fit.
inline constexpr size_t kDosFolderPartLimit = 64;
inline constexpr size_t kDosPathLimit = 79;
inline constexpr size_t kDosCommandLineLimit = 127;

// The sizes of a path as DOS counts them: the folder part (for a folder, given with or without
// its trailing backslash, the folder itself; for a file, the folder that holds it) and the whole
// path (a folder without its trailing backslash). Nothing when the path is not in the form
// "X:\..." or not in the system code page.
struct DosPathSize {
  size_t folderPart = 0;
  size_t whole = 0;
  bool Fits() const { return folderPart <= kDosFolderPartLimit && whole <= kDosPathLimit; }
};
std::optional<DosPathSize> MeasureDosPath(platform::TextCodec& codec, const std::string& path, bool isFolder);

// The path as DOS can reach it: itself when it is a DOS path; otherwise by its short alias
// (for as much of it as exists; a part that does not exist yet must be a DOS name). Nothing
// when a part DOS cannot open has no alias.
std::optional<std::string> DosSpelling(platform::FileSystem& fs, platform::TextCodec& codec, const std::string& path);

}  // namespace nemuris::backup
