#include "tests/support/memory_file_system.h"

#include "core/paths.h"
#include "core/text.h"

namespace nemuris::testing {
namespace {

std::string LowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string StripTrailingBackslash(std::string s) {
  while (!s.empty() && s.back() == '\\') s.pop_back();
  return s;
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  const std::string p = LowerAscii(pattern), n = LowerAscii(name);
  size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

MemoryFileSystem::MemoryFileSystem(Faults& faults) : faults_(faults) { AddDrive('C'); }

std::string MemoryFileSystem::Key(const std::string& path) { return LowerAscii(StripTrailingBackslash(path)); }

void MemoryFileSystem::AddDrive(char letter, MemoryDrive drive) {
  const char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
  drives_[upper] = drive;
  const std::string root = std::string(1, upper) + ":";
  folders_[Key(root)] = root;
}

MemoryDrive& MemoryFileSystem::Drive(char letter) {
  const char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
  return drives_[upper];
}

void MemoryFileSystem::AddFolder(const std::string& path) {
  std::string p = StripTrailingBackslash(path);
  while (!p.empty() && folders_.count(Key(p)) == 0) {
    folders_[Key(p)] = p;
    const std::string parent = paths::PathFolderPart(p);
    p = StripTrailingBackslash(parent);
  }
}

void MemoryFileSystem::AddFile(const std::string& path, const std::string& bytes, uint32_t attributes) {
  AddFolder(paths::PathFolderPart(path));
  files_[Key(path)] = Entry{path, MemoryFile{bytes, attributes, false}};
}

bool MemoryFileSystem::Exists(const std::string& path) const { return files_.count(Key(path)) != 0; }
bool MemoryFileSystem::FolderExists(const std::string& path) const { return folders_.count(Key(path)) != 0; }

MemoryFile* MemoryFileSystem::File(const std::string& path) {
  auto it = files_.find(Key(path));
  return it == files_.end() ? nullptr : &it->second.file;
}

std::set<std::string> MemoryFileSystem::Files() const {
  std::set<std::string> out;
  for (const auto& [key, entry] : files_) out.insert(entry.spelling);
  return out;
}

std::set<std::string> MemoryFileSystem::FilesIn(const std::string& folder) const {
  std::set<std::string> out;
  const std::string want = Key(folder);
  for (const auto& [key, entry] : files_) {
    if (Key(paths::PathFolderPart(entry.spelling)) == want) out.insert(paths::PathFilePart(entry.spelling));
  }
  return out;
}

void MemoryFileSystem::SetAlias(const std::string& path, const std::string& alias) { aliases_[Key(path)] = alias; }

std::optional<std::string> MemoryFileSystem::ShortPath(const std::string& path) {
  if (faults_.Hit("fs.ShortPath")) return std::nullopt;
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\' || !DriveReady(path)) return std::nullopt;
  const std::string bare = StripTrailingBackslash(path);
  if (files_.count(Key(bare)) == 0 && folders_.count(Key(bare)) == 0) return std::nullopt;
  std::string out = bare.substr(0, 2);
  size_t from = 3;
  while (from < bare.size()) {
    const size_t at = bare.find('\\', from);
    const size_t end = at == std::string::npos ? bare.size() : at;
    const std::string prefix = bare.substr(0, end);
    auto alias = aliases_.find(Key(prefix));
    out += "\\" + (alias != aliases_.end() ? alias->second : bare.substr(from, end - from));
    from = end + 1;
  }
  if (path.back() == '\\') out += "\\";
  return out;
}

bool MemoryFileSystem::SearchMatches(const std::string& mask, const std::string& path) const {
  // As the system's directory search: the pattern matches the long name or its short alias.
  if (WildcardMatch(mask, paths::PathFilePart(path))) return true;
  const auto alias = aliases_.find(Key(path));
  return alias != aliases_.end() && WildcardMatch(mask, alias->second);
}

bool MemoryFileSystem::ParentExists(const std::string& path) const {
  return folders_.count(Key(paths::PathFolderPart(path))) != 0;
}

bool MemoryFileSystem::DriveReady(const std::string& path) const {
  if (path.size() < 2 || path[1] != ':') return false;
  char letter = path[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  auto it = drives_.find(letter);
  if (it == drives_.end()) return false;
  if (it->second.rootError != 0 && (errorMode & platform::kFailCriticalErrors) == 0) ++criticalErrorBoxes;
  return it->second.rootError == 0;
}

bool MemoryFileSystem::CanOpenForRead(const std::string& path) {
  if (faults_.Hit("fs.CanOpenForRead")) return false;
  auto it = files_.find(Key(path));
  return !path.empty() && DriveReady(path) && it != files_.end() && !it->second.file.locked;
}

bool MemoryFileSystem::OpensAlone(const std::string& path) {
  if (faults_.Hit("fs.OpensAlone")) return false;
  auto it = files_.find(Key(path));
  return DriveReady(path) && it != files_.end() && !it->second.file.locked && !it->second.file.inUse;
}

bool MemoryFileSystem::CopyFileWithAttributes(const std::string& from, const std::string& to) {
  if (faults_.Hit("fs.CopyFile")) return false;
  auto it = files_.find(Key(from));
  if (it == files_.end() || it->second.file.locked || !DriveReady(from) || !DriveReady(to) || !ParentExists(to)) {
    return false;
  }
  auto target = files_.find(Key(to));
  if (target != files_.end() && (target->second.file.attributes & platform::kReadOnly)) return false;
  MemoryFile copy = it->second.file;
  files_[Key(to)] = Entry{to, copy};
  return true;
}

bool MemoryFileSystem::DeleteFile(const std::string& path) {
  if (faults_.Hit("fs.DeleteFile")) return false;
  auto it = files_.find(Key(path));
  if (it == files_.end() || (it->second.file.attributes & platform::kReadOnly)) return false;
  files_.erase(it);
  return true;
}

bool MemoryFileSystem::DeleteMatching(const std::string& pattern) {
  if (faults_.Hit("fs.DeleteMatching")) return false;
  const std::string folder = Key(paths::PathFolderPart(pattern));
  const std::string mask = paths::PathFilePart(pattern);
  bool all = true;
  for (auto it = files_.begin(); it != files_.end();) {
    const std::string& spelling = it->second.spelling;
    if (Key(paths::PathFolderPart(spelling)) == folder && SearchMatches(mask, spelling)) {
      if (it->second.file.attributes & platform::kReadOnly) {
        all = false;
        ++it;
      } else {
        it = files_.erase(it);
      }
    } else {
      ++it;
    }
  }
  return all;
}

std::optional<int64_t> MemoryFileSystem::FileLength(const std::string& path) {
  if (faults_.Hit("fs.FileLength")) return std::nullopt;
  auto it = files_.find(Key(path));
  if (it == files_.end()) return std::nullopt;
  return static_cast<int64_t>(it->second.file.bytes.size());
}

platform::AttributeQuery MemoryFileSystem::GetAttributes(const std::string& path) {
  platform::AttributeQuery q;
  if (faults_.Hit("fs.GetAttributes")) {
    q.lastError = 5;  // access denied
    return q;
  }
  if (path.size() >= 2 && path[1] == ':') {
    const MemoryDrive* drive = nullptr;
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    auto d = drives_.find(letter);
    if (d != drives_.end()) drive = &d->second;
    if (drive == nullptr) {
      q.lastError = 3;  // path not found
      return q;
    }
    if (!DriveReady(path)) {
      q.lastError = drive->rootError;
      return q;
    }
  }
  auto it = files_.find(Key(path));
  if (it != files_.end()) {
    q.ok = true;
    q.attributes = it->second.file.attributes;
    return q;
  }
  if (folders_.count(Key(path)) != 0) {
    q.ok = true;
    q.attributes = platform::kDirectory;
    return q;
  }
  q.lastError = 2;  // file not found
  return q;
}

bool MemoryFileSystem::SetAttributes(const std::string& path, uint32_t attributes) {
  if (faults_.Hit("fs.SetAttributes")) return false;
  auto it = files_.find(Key(path));
  if (it == files_.end()) return false;
  it->second.file.attributes = attributes;
  return true;
}

std::vector<platform::DirEntry> MemoryFileSystem::Find(const std::string& pattern, uint32_t include) {
  std::vector<platform::DirEntry> out;
  if (faults_.Hit("fs.Find")) return out;
  const std::string folder = Key(paths::PathFolderPart(pattern));
  const std::string mask = paths::PathFilePart(pattern);
  const uint32_t special = platform::kHidden | platform::kSystem | platform::kDirectory;
  for (const auto& [key, entry] : files_) {
    if (Key(paths::PathFolderPart(entry.spelling)) != folder) continue;
    const std::string name = paths::PathFilePart(entry.spelling);
    if (!SearchMatches(mask, entry.spelling)) continue;
    if ((entry.file.attributes & special & ~include) != 0) continue;
    out.push_back({name, entry.file.attributes, static_cast<int64_t>(entry.file.bytes.size())});
  }
  if (include & platform::kDirectory) {
    for (const auto& [key, spelling] : folders_) {
      if (spelling.size() <= 2) continue;  // drive roots are not entries of anything
      if (Key(paths::PathFolderPart(spelling)) != folder) continue;
      const std::string name = paths::PathFilePart(spelling);
      if (WildcardMatch(mask, name)) out.push_back({name, platform::kDirectory, 0});
    }
  }
  return out;
}

bool MemoryFileSystem::ReadInPieces(const std::string& path, const std::function<bool(const std::string& piece)>& take) {
  if (faults_.Hit("fs.ReadInPieces")) return false;
  auto it = files_.find(Key(path));
  if (it == files_.end() || it->second.file.locked) return false;
  const std::string& bytes = it->second.file.bytes;
  for (size_t at = 0; at < bytes.size(); at += readPieceSize) {
    const std::string piece = bytes.substr(at, readPieceSize);
    bytesHandedOut += piece.size();
    if (!take(piece)) break;
  }
  return true;
}

std::optional<std::string> MemoryFileSystem::ReadWholeFile(const std::string& path) {
  if (faults_.Hit("fs.ReadWholeFile")) return std::nullopt;
  auto it = files_.find(Key(path));
  if (it == files_.end() || it->second.file.locked) return std::nullopt;
  bytesHandedOut += it->second.file.bytes.size();
  return it->second.file.bytes;
}

bool MemoryFileSystem::WriteWholeFile(const std::string& path, const std::string& bytes) {
  if (faults_.Hit("fs.WriteWholeFile")) return false;
  if (!DriveReady(path) || !ParentExists(path)) return false;
  auto it = files_.find(Key(path));
  if (it != files_.end()) {
    if (it->second.file.attributes & platform::kReadOnly) return false;
    it->second.file.bytes = bytes;
    return true;
  }
  files_[Key(path)] = Entry{path, MemoryFile{bytes, platform::kArchive, false}};
  return true;
}

bool MemoryFileSystem::CreateFolder(const std::string& path) {
  if (faults_.Hit("fs.CreateFolder")) return false;
  if (!DriveReady(path) || !ParentExists(StripTrailingBackslash(path))) return false;
  AddFolder(path);
  return true;
}

bool MemoryFileSystem::RemoveFolder(const std::string& path) {
  if (faults_.Hit("fs.RemoveFolder")) return false;
  const std::string key = Key(StripTrailingBackslash(path));
  if (folders_.count(key) == 0 || key.size() <= 2) return false;
  for (const auto& [k, entry] : files_) {
    if (Key(paths::PathFolderPart(entry.spelling)) == key) return false;
  }
  for (const auto& [k, spelling] : folders_) {
    if (Key(paths::PathFolderPart(spelling)) == key) return false;
  }
  folders_.erase(key);
  return true;
}

bool MemoryFileSystem::Move(const std::string& from, const std::string& to) {
  auto it = files_.find(Key(from));
  if (it == files_.end() || !DriveReady(to) || !ParentExists(to)) return false;
  Entry moved{to, it->second.file};
  files_.erase(it);
  files_[Key(to)] = moved;
  return true;
}

}  // namespace nemuris::testing
