#include "backup/dos_paths.h"

#include <vector>

#include "core/paths.h"

namespace nemuris::backup {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A lead byte of a Shift-JIS double-byte character.
bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Bytes DOS refuses in a name (the dot is handled apart, as the separator of the extension).
bool IsForbidden(unsigned char b) {
  static const std::string forbidden = "\"*+,/:;<=>?[\\]| ";
  return b < 0x20 || b == 0x7F || forbidden.find(static_cast<char>(b)) != std::string::npos;
}

}  // namespace

RestoreMachine RestoreMachineOf(platform::System& system, const std::string& floppyDrive, int floppyDriveCount) {
  RestoreMachine machine{floppyDrive, floppyDriveCount};
  if (floppyDriveCount != 2 || floppyDrive.size() < 2 || !IsLetter(floppyDrive[0])) return machine;
  const char letter = Upper(floppyDrive[0]);
  auto removable = [&](char l) { return system.DriveTypeOf(std::string(1, l) + ":\\") == platform::kDriveRemovable; };
  if (letter > 'A' && removable(static_cast<char>(letter - 1)) && (letter == 'Z' || !removable(static_cast<char>(letter + 1)))) {
    machine.floppyDrive = std::string(1, static_cast<char>(floppyDrive[0] - 1)) + floppyDrive.substr(1);
  }
  return machine;
}

DriveAtRestore LetterAtRestore(char letter, const RestoreMachine& machine, char* moved) {
  *moved = letter;
  const int k = machine.floppyDriveCount;
  if ((k != 1 && k != 2) || machine.floppyDrive.empty() || !IsLetter(letter)) return DriveAtRestore::kSame;
  const char floppy = Upper(machine.floppyDrive[0]);
  const char x = Upper(letter);
  int to = x;
  if (floppy == 'A') {
    // Floppy drives on A: and B:, hard disks from C:: after the boot the hard disks follow the
    // floppy drives there are.
    if (x <= 'B') return DriveAtRestore::kOnFloppy;
    to = x - 2 + k;
  } else {
    // Hard disks first, then the floppy drives: the boot puts the floppy drives in front.
    if (x >= floppy && x < floppy + k) return DriveAtRestore::kOnFloppy;
    if (x < floppy) to = x + k;
  }
  if (to > 'Z') return DriveAtRestore::kPastZ;
  if (to == x) return DriveAtRestore::kSame;  // the letter as given, case and all
  *moved = static_cast<char>(to);
  return DriveAtRestore::kMoved;
}

std::optional<std::string> PathAtRestore(const std::string& path, const RestoreMachine& machine) {
  if (path.size() < 2 || path[1] != ':') return path;
  char moved = 0;
  const DriveAtRestore how = LetterAtRestore(path[0], machine, &moved);
  if (how == DriveAtRestore::kOnFloppy || how == DriveAtRestore::kPastZ) return std::nullopt;
  return std::string(1, moved) + path.substr(1);
}

bool IsDosName(platform::TextCodec& codec, const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  const auto bytes = codec.ToSystem(name);
  if (!bytes || bytes->empty()) return false;
  size_t base = 0, extension = 0;
  bool dot = false;
  for (size_t i = 0; i < bytes->size(); ++i) {
    const auto b = static_cast<unsigned char>((*bytes)[i]);
    size_t width = 1;
    if (b == '.') {
      if (dot || base == 0) return false;
      dot = true;
      continue;
    }
    if (IsLeadByte(b)) {
      // The trail byte may be 0x5C or any other: it belongs to the character.
      if (i + 1 >= bytes->size()) return false;
      width = 2;
      ++i;
    } else if (IsForbidden(b) || b == 0x80 || b == 0xA0 || b >= 0xFD) {
      return false;
    }
    (dot ? extension : base) += width;
  }
  return base >= 1 && base <= 8 && extension <= 3 && !(dot && extension == 0);
}

bool IsDosPath(platform::TextCodec& codec, const std::string& path) {
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return false;
  size_t from = 3;
  while (from < path.size()) {
    const size_t at = path.find('\\', from);
    const std::string part = path.substr(from, at == std::string::npos ? std::string::npos : at - from);
    // A trailing backslash (a folder) leaves an empty last part, which is no name to check.
    if (!(part.empty() && at == std::string::npos) && !IsDosName(codec, part)) return false;
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return true;
}

std::optional<DosPathSize> MeasureDosPath(platform::TextCodec& codec, const std::string& path, bool isFolder) {
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return std::nullopt;
  const std::string bare = path.size() > 3 && path.back() == '\\' ? path.substr(0, path.size() - 1) : path;
  const auto bytes = codec.ToSystem(bare);
  if (!bytes) return std::nullopt;
  DosPathSize size;
  size.whole = bytes->size();
  // The folder of a file ends at its last backslash, which codec bytes cannot show safely (a
  // trail byte may be 0x5C): it is measured as text first.
  const std::string folder = isFolder ? bare : bare.substr(0, bare.rfind('\\'));
  const auto folderBytes = codec.ToSystem(folder.size() <= 2 ? folder + "\\" : folder);
  if (!folderBytes) return std::nullopt;
  size.folderPart = folderBytes->size() - 2;
  return size;
}

std::optional<std::string> DosSpelling(platform::FileSystem& fs, platform::TextCodec& codec, const std::string& path) {
  if (IsDosPath(codec, path)) return path;
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return std::nullopt;
  const bool folder = path.back() == '\\';
  const std::string bare = folder ? path.substr(0, path.size() - 1) : path;
  if (bare.size() <= 3) return std::nullopt;
  const auto alias = fs.ShortPath(bare);
  if (alias && IsDosPath(codec, *alias)) return *alias + (folder ? "\\" : "");
  // What does not exist yet has no alias: then it must be a DOS name below a reachable parent.
  const std::string name = paths::PathFilePart(bare);
  const std::string parent = paths::PathFolderPart(bare);
  if (!IsDosName(codec, name)) return std::nullopt;
  const auto above = DosSpelling(fs, codec, parent);
  if (!above) return std::nullopt;
  return *above + name + (folder ? "\\" : "");
}

}  // namespace nemuris::backup
