#include "tests/support/memory_platform.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

#include "core/paths.h"

namespace nemuris::testing {
namespace {

std::string LowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::optional<std::string> Convert(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(in.size() * 4 + 8, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || srcLeft != 0) return std::nullopt;
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace

std::string MemorySystem::TodayShortText() {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", today.year, today.month, today.day);
  return buf;
}

namespace {

// GetDriveType and GetDiskFreeSpace take a root with its backslash ("E:\\"); "E:" or a longer
// path is no root to them.
bool IsDriveRoot(const std::string& root) {
  if (root.size() != 3 || root[1] != ':' || root[2] != '\\') return false;
  const char letter = root[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

}  // namespace

uint32_t MemorySystem::DriveTypeOf(const std::string& root) {
  if (faults_.Hit("system.DriveTypeOf") || fs == nullptr || !IsDriveRoot(root)) return platform::kDriveNoRootDir;
  const char letter = root[0];
  if (!fs->FolderExists(std::string(1, letter) + ":")) return platform::kDriveNoRootDir;
  return fs->Drive(letter).type;
}

uint32_t MemorySystem::SetErrorMode(uint32_t mode) {
  if (fs == nullptr) return 0;
  const uint32_t before = fs->errorMode;
  fs->errorMode = mode;
  return before;
}

std::optional<platform::DiskFreeSpace> MemorySystem::FreeSpaceOf(const std::string& root) {
  if (faults_.Hit("system.FreeSpaceOf") || fs == nullptr || !IsDriveRoot(root)) return std::nullopt;
  if (!fs->FolderExists(std::string(1, root[0]) + ":")) return std::nullopt;
  const MemoryDrive& d = fs->Drive(root[0]);
  if (!fs->DriveReady(root)) return std::nullopt;
  // Clusters of 32 KiB, as a large FAT32 drive reports them; the remainder is lost as on a disk.
  platform::DiskFreeSpace s;
  s.sectorsPerCluster = 64;
  s.bytesPerSector = 512;
  s.freeClusters = static_cast<uint32_t>(d.freeBytes / (64 * 512));
  s.totalClusters = s.freeClusters + 1000;
  return s;
}

std::optional<std::string> MemoryRegistry::QueryValue(const std::string& keyPath, const std::string& valueName) {
  if (faults_.Hit("registry.QueryValue")) return std::nullopt;
  auto k = keys.find(LowerAscii(keyPath));
  if (k == keys.end()) return std::nullopt;
  auto v = k->second.find(LowerAscii(valueName));
  if (v == k->second.end()) return std::nullopt;
  return v->second;
}

std::optional<uint32_t> MemoryRegistry::QueryDwordValue(const std::string& keyPath, const std::string& valueName) {
  if (faults_.Hit("registry.QueryDwordValue")) return std::nullopt;
  auto k = dwords.find(LowerAscii(keyPath));
  if (k == dwords.end()) return std::nullopt;
  auto v = k->second.find(LowerAscii(valueName));
  if (v == k->second.end()) return std::nullopt;
  return v->second;
}

bool MemoryRegistry::SetStringValue(const std::string& keyPath, const std::string& valueName, const std::string& bytes) {
  if (faults_.Hit("registry.SetStringValue")) return false;
  // Creating a key creates the keys above it.
  std::string path = LowerAscii(keyPath);
  dwords[path].erase(LowerAscii(valueName));
  keys[path][LowerAscii(valueName)] = bytes + std::string(1, '\0');
  for (size_t pos = path.rfind('\\'); pos != std::string::npos; pos = path.rfind('\\', pos - 1)) {
    keys[path.substr(0, pos)];
    if (pos == 0) break;
  }
  return true;
}

bool MemoryRegistry::DeleteKeyTree(const std::string& keyPath) {
  if (faults_.Hit("registry.DeleteKeyTree")) return false;
  const std::string path = LowerAscii(keyPath);
  bool any = false;
  for (auto it = keys.begin(); it != keys.end();) {
    if (it->first == path || it->first.rfind(path + "\\", 0) == 0) {
      it = keys.erase(it);
      any = true;
    } else {
      ++it;
    }
  }
  for (auto it = dwords.begin(); it != dwords.end();) {
    it = it->first == path || it->first.rfind(path + "\\", 0) == 0 ? dwords.erase(it) : std::next(it);
  }
  return any;
}

bool MemoryRegistry::KeyExists(const std::string& keyPath) { return keys.count(LowerAscii(keyPath)) != 0; }

std::optional<std::string> MemoryRegistry::LegacyQuery(const std::string& application, const std::string& section,
                                                       const std::string& valueName) {
  if (faults_.Hit("registry.LegacyQuery")) return std::nullopt;
  auto it = legacy.find(LowerAscii(application + "\\" + section + "\\" + valueName));
  if (it == legacy.end()) return std::nullopt;
  return it->second;
}

void MemoryRegistry::LegacyDeleteApplication(const std::string& application) {
  if (faults_.Hit("registry.LegacyDeleteApplication")) return;
  const std::string prefix = LowerAscii(application) + "\\";
  for (auto it = legacy.begin(); it != legacy.end();) {
    it = it->first.rfind(prefix, 0) == 0 ? legacy.erase(it) : std::next(it);
  }
}

std::optional<std::string> MemoryRegistry::Text(const std::string& keyPath, const std::string& valueName) const {
  auto k = keys.find(LowerAscii(keyPath));
  if (k == keys.end()) return std::nullopt;
  auto v = k->second.find(LowerAscii(valueName));
  if (v == k->second.end()) return std::nullopt;
  std::string data = v->second;
  if (!data.empty() && data.back() == '\0') data.pop_back();
  return data;
}

void MemoryRegistry::SetRaw(const std::string& keyPath, const std::string& valueName, const std::string& data) {
  keys[LowerAscii(keyPath)][LowerAscii(valueName)] = data;
  dwords[LowerAscii(keyPath)].erase(LowerAscii(valueName));
}

void MemoryRegistry::SetDword(const std::string& keyPath, const std::string& valueName, uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  keys[LowerAscii(keyPath)][LowerAscii(valueName)] = bytes;
  dwords[LowerAscii(keyPath)][LowerAscii(valueName)] = value;
}

intptr_t MemoryShell::Execute(platform::WindowHandle, const std::string& verb, const std::string& file,
                              const std::string& parameters, const std::string& directory, int show) {
  calls.push_back({"execute", {verb, file, parameters, directory, std::to_string(show)}});
  return faults_.Hit("shell.Execute") ? 2 : 42;
}

int MemoryShell::MoveFiles(platform::WindowHandle, const std::vector<std::string>& files, const std::string& folder) {
  ShellCall call{"move", files};
  call.arguments.push_back(folder);
  calls.push_back(call);
  if (faults_.Hit("shell.MoveFiles")) return 1223;
  if (moveResult != 0) return moveResult;
  // Like the shell: the destination folder is made when missing.
  if (!fs_.FolderExists(folder)) fs_.AddFolder(folder);
  int64_t room = folder.empty() ? 0 : fs_.Drive(folder[0]).freeBytes;
  int result = 0;
  for (const std::string& f : files) {
    std::string target = folder;
    if (target.empty() || target.back() != '\\') target += '\\';
    target += paths::PathFilePart(f);
    const int64_t length = fs_.FileLength(f).value_or(0);
    if (replaceDeclined && fs_.Exists(target)) continue;
    if (roomCounts && length > room) {
      fs_.WriteWholeFile(target, "");
      result = fullDriveResult;
      continue;
    }
    room -= length;
    if (!fs_.Move(f, target)) return 1223;
  }
  return result;
}

int MemoryShell::RenameFile(platform::WindowHandle, const std::string& from, const std::string& to) {
  calls.push_back({"rename", {from, to}});
  if (faults_.Hit("shell.RenameFile")) return 1223;
  if (fs_.Exists(to)) return 183;  // already exists
  return fs_.Move(from, to) ? 0 : 2;
}

std::string MemoryShell::BrowseForFolder(platform::WindowHandle, const std::string& title) {
  calls.push_back({"browse", {title}});
  if (browseAnswers.empty()) return "";
  std::string answer = browseAnswers.front();
  browseAnswers.pop_front();
  return answer;
}

std::string MemoryShell::StartupFolder() {
  if (faults_.Hit("shell.StartupFolder")) return "";
  return startupFolder;
}

bool MemoryShell::CreateShortcut(const std::string& link, const std::string& target, const std::string& arguments,
                                 const std::string& workingFolder) {
  calls.push_back({"shortcut", {link, target, arguments, workingFolder}});
  if (faults_.Hit("shell.CreateShortcut")) return false;
  return fs_.WriteWholeFile(link, target + "\t" + arguments + "\t" + workingFolder);
}

std::optional<int> MemoryArchiver::GetVersion() {
  if (faults_.Hit("archiver.GetVersion") || !present) return std::nullopt;
  return 100;
}

int MemoryArchiver::Run(platform::WindowHandle, const std::string& commandLine) {
  commandLines.push_back(commandLine);
  if (faults_.Hit("archiver.Run") || !present) return 1;
  return behaviour ? behaviour(commandLine) : 0;
}

std::optional<std::string> IconvCodec::ToSystem(const std::string& utf8) { return Convert("CP932", "UTF-8", utf8); }

std::optional<std::string> IconvCodec::FromSystem(const std::string& bytes) { return Convert("UTF-8", "CP932", bytes); }

MemoryPlatform::MemoryPlatform()
    : fs(faults),
      system(faults),
      registry(faults),
      shell(faults, fs),
      archiver(faults),
      ui(faults),
      platform{fs, system, registry, shell, archiver, codec, ui} {
  system.fs = &fs;
  fs.AddFolder("C:\\WINDOWS\\TEMP");
  fs.AddFolder("C:\\Program Files\\Nemuris");
}

}  // namespace nemuris::testing
