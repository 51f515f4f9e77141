// Fuzz target: the input is a list file's bytes, read through the in-memory platform with the
// real CP932 codec. Checks that the split and the reader agree with each other and that a file
// that cannot be read leaves the list on screen as it was. Built by tools/fuzz.sh.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/paths.h"
#include "list/list_files.h"
#include "tests/support/memory_platform.h"

namespace {

using namespace nemuris;

// The bytes with every CR LF turned into a lone CR: the lines joined by CR must give them back.
std::string LoneCrs(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    out += bytes[i];
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
  }
  return out;
}

platform::FormSpec ListForm() {
  platform::FormSpec design;
  design.name = "FrmMain";
  platform::ControlSpec box;
  box.name = "LstBackUpFiles";
  box.kind = platform::ControlKind::ListBox;
  box.multiSelect = true;
  design.controls.push_back(box);
  return design;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string> lines = list::SplitListFileLines(bytes);
  std::string joined;
  for (const std::string& line : lines) {
    Check(line.find('\r') == std::string::npos);
    joined += line + "\r";
  }
  const std::string lone = LoneCrs(bytes);
  Check(joined == lone || joined == lone + "\r");

  testing::MemoryPlatform p;
  const std::string path = "C:\\LIST\\fuzz.baklst";
  p.fs.AddFolder("C:\\LIST");
  p.fs.AddFile(path, bytes);

  std::vector<std::string> entries{"left over"};
  const list::ListFileResult result = list::ParseListFile(p.platform, path, entries, list::kMaxEntries);
  // The first line no path can be, among those the list has room for: the reading stops there.
  size_t firstTooLong = lines.size();
  for (size_t i = 0; i < std::min<size_t>(lines.size(), list::kMaxEntries); ++i) {
    if (lines[i].size() > paths::kMaxPathBytes) {
      firstTooLong = i;
      break;
    }
  }
  // A file too long for the list is read only to the first line past it.
  if (firstTooLong == lines.size()) {
    Check(result.lineCount == static_cast<int>(std::min<size_t>(lines.size(), list::kMaxEntries + 1)));
  } else {
    Check(result.problem == list::ListFileProblem::HoldsNul || result.problem == list::ListFileProblem::LineTooLong);
  }
  switch (result.problem) {
    case list::ListFileProblem::None:
      Check(entries.size() == lines.size());
      for (size_t i = 0; i < lines.size(); ++i) Check(p.codec.FromSystem(lines[i]) == entries[i]);
      break;
    case list::ListFileProblem::TooManyEntries:
      Check(entries.empty() && lines.size() > static_cast<size_t>(list::kMaxEntries));
      break;
    case list::ListFileProblem::HoldsNul:
      Check(entries.empty() && result.line >= 1 && static_cast<size_t>(result.line) <= std::min(lines.size(), firstTooLong + 1));
      Check(lines[result.line - 1].find('\0') != std::string::npos);
      break;
    case list::ListFileProblem::LineTooLong:
      Check(entries.empty() && static_cast<size_t>(result.line) == firstTooLong + 1);
      for (size_t i = 0; i < firstTooLong; ++i) Check(lines[i].find('\0') == std::string::npos);
      break;
    case list::ListFileProblem::NotSystemText:
      // The message names the line, so there must be one that does not convert.
      Check(entries.empty() && result.line >= 1 && result.line <= static_cast<int>(lines.size()));
      Check(!p.codec.FromSystem(lines[result.line - 1]));
      break;
    default:
      Check(false);  // the file is there and readable
  }
  if (!result) Check(!list::ListFileProblemMessage(path, result, false).empty());

  // Loading it over a list on screen: all of the file or nothing of it.
  p.ui.acceptUnexpectedMessages = true;
  std::unique_ptr<platform::Form> form = p.ui.CreateForm(ListForm(), {});
  list::BackupList backupList((*form)("LstBackUpFiles"));
  backupList.LstBackUpFiles.AddItem("C:\\before.txt");
  backupList.ListChanged = true;
  backupList.ListFilePath = "C:\\LIST\\old.baklst";
  SharedState state;
  list::ListContext context{p.platform, *form, state, backupList};
  const list::ListFileResult loaded = list::LoadListFile(context, path);
  Check(loaded.problem == result.problem);
  if (loaded) {
    Check(backupList.Count() == static_cast<int>(entries.size()) && !backupList.ListChanged &&
          backupList.ListFilePath == path);
    for (size_t i = 0; i < entries.size(); ++i) Check(backupList.Entry(static_cast<int>(i)) == entries[i]);
    Check(p.ui.shownMessages.empty());
  } else {
    Check(backupList.Count() == 1 && backupList.Entry(0) == "C:\\before.txt" && backupList.ListChanged &&
          backupList.ListFilePath == "C:\\LIST\\old.baklst");
    Check(p.ui.shownMessages.size() == 1 && p.ui.shownMessages[0].icon == platform::MessageIcon::Error);
  }
  return 0;
}
