#include "list/list_dialog.h"

#include "core/paths.h"
#include "core/text.h"

namespace nemuris::list {
namespace {

constexpr const char* kAllFilesFilter = "すべてのファイル(*.*)|*.*";
constexpr const char* kListFileFilter = "バックアップリストファイル(*.baklst)|*.baklst";

}  // namespace

void CommonDialog::PresetAddFiles() {
  settings.save = false;
  settings.fileName.clear();
  settings.title = "バックアップファイルの追加";
  settings.filter = kAllFilesFilter;
  settings.flags = kAddDialogFlags;
  settings.maxFileSize = kAddDialogBufferSize;
}

void CommonDialog::PresetOpenList(const std::string& listFilePath, const std::string& appFolder) {
  settings.save = false;
  settings.fileName = listFilePath.empty() ? std::string() : paths::PathFilePart(listFilePath);
  settings.initialFolder = listFilePath.empty() ? appFolder : paths::PathFolderPart(listFilePath);
  settings.title = "リストファイルを開く";
  settings.filter = kListFileFilter;
  settings.flags = kOpenDialogFlags;
}

void CommonDialog::PresetSaveList(const std::string& listFilePath, const std::string& appFolder) {
  settings.save = true;
  settings.fileName = listFilePath.empty() ? std::string("Default.baklst") : paths::PathFilePart(listFilePath);
  settings.initialFolder = listFilePath.empty() ? appFolder : paths::PathFolderPart(listFilePath);
  settings.title = "リストファイルの保存";
  settings.filter = kListFileFilter;
  settings.flags = kSaveDialogFlags;
}

platform::FileDialogResult CommonDialog::Show(platform::Toolkit& ui, platform::Form& owner) const {
  return ui.ShowFileDialog(&owner, settings);
}

int DialogFailureNumber(const platform::FileDialogResult& result) {
  using Outcome = platform::FileDialogResult::Outcome;
  switch (result.outcome) {
    case Outcome::Ok: return 0;
    case Outcome::Cancelled: return kDialogCancelledNumber;
    case Outcome::BufferTooSmall: return kDialogBufferTooSmallNumber;
    case Outcome::Failed: break;
  }
  return static_cast<int>(32767 - static_cast<int64_t>(result.errorCode));
}

std::string DialogFailureMessage(int number) {
  return "Error Number : " + std::to_string(number) + text::kCrLf + "予期せぬエラーが発生しました。";
}

std::vector<std::string> SplitDialogSelection(const std::string& text) {
  const size_t firstNul = text.find('\0');
  if (firstNul == std::string::npos) return {text};
  std::string folder = text.substr(0, firstNul);
  if (!text::EndsWith(folder, "\\")) folder += "\\";
  std::vector<std::string> paths;
  size_t start = firstNul + 1;
  while (start <= text.size()) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    // An empty part (a result closed by its terminator) names no file.
    if (end > start) paths.push_back(folder + text.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

}  // namespace nemuris::list
