#include "list/list_files.h"

#include <algorithm>
#include <climits>

#include "core/files.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/text.h"

namespace nemuris::list {
namespace {

constexpr const char* kCannotReadTitle = "リストファイルを読み込めませんでした。";
constexpr const char* kCannotWriteTitle = "リストファイルを保存できませんでした。";

// Splits text at CR LF or at a lone CR; a LF on its own stays in the line. Works the same on
// UTF-8 and on Shift-JIS bytes, since neither CR nor LF occurs inside a character of either.
std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\r') continue;
    lines.push_back(s.substr(start, i - start));
    if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < s.size()) lines.push_back(s.substr(start));
  return lines;
}

void ShowError(ListContext& context, const std::string& text) {
  platform::ShowBox(context.platform.ui, &context.form, text, platform::MessageIcon::Error);
}

void AppendAll(BackupList& list, const std::vector<std::string>& entries) {
  platform::ListUpdate update(list.LstBackUpFiles);
  for (const std::string& e : entries) list.LstBackUpFiles.AddItem(e);
}

bool EndsWithListExtension(const std::string& path) { return text::CharRight(path, 7) == kListFileExtension; }

bool IsQuoted(const std::string& s) {
  return text::CharCount(s) >= 2 && s.front() == '"' && s.back() == '"';
}

}  // namespace

std::vector<std::string> SplitListFileLines(const std::string& bytes) { return SplitLines(bytes); }

ListFileResult ParseListFile(platform::Platform& platform, const std::string& path, std::vector<std::string>& entries,
                             int roomForEntries) {
  entries.clear();
  ListFileResult result;
  // Read piece by piece and only as far as the list has room: the first byte of a line past
  // the limit ends the reading, so a huge file costs no more memory than a full list.
  const size_t room = static_cast<size_t>(std::max(roomForEntries, 0));
  std::string kept;
  size_t ended = 0;  // lines ended so far; every CR ends one, the LF after it belongs to it
  size_t lineBytes = 0;  // bytes of the line being read so far
  bool inLine = false, afterCr = false, tooMany = false, tooLong = false;
  const bool read = platform.fs.ReadInPieces(path, [&](const std::string& piece) {
    for (const char b : piece) {
      if (afterCr && b == '\n') {
        afterCr = false;
        continue;
      }
      afterCr = false;
      if (!inLine && ended == room) {  // a line begins that the list has no room for
        tooMany = true;
        return false;
      }
      inLine = b != '\r';
      if (b == '\r') {
        ++ended;
        afterCr = true;
        lineBytes = 0;
      } else if (++lineBytes > paths::kMaxPathBytes) {
        // No path is that long; such a line ends the reading (the lines before it are kept for
        // the checks that come first in the file).
        tooLong = true;
        kept += piece;
        return false;
      }
    }
    kept += piece;
    return true;
  });
  if (!read) {
    result.problem = ListFileProblem::CannotRead;
    return result;
  }
  if (tooMany) {
    result.problem = ListFileProblem::TooManyEntries;
    result.lineCount = static_cast<int>(std::min<size_t>(room + 1, INT_MAX));
    return result;
  }
  const std::vector<std::string> lines = SplitLines(kept);
  result.lineCount = static_cast<int>(std::min<size_t>(lines.size(), INT_MAX));
  const size_t checked = tooLong ? std::min(lines.size(), ended) : lines.size();  // the lines before the long one
  for (size_t i = 0; i < checked; ++i) {
    if (lines[i].find('\0') != std::string::npos) {
      result.problem = ListFileProblem::HoldsNul;
      result.line = static_cast<int>(i + 1);
      return result;
    }
  }
  if (tooLong) {
    result.problem = ListFileProblem::LineTooLong;
    result.line = static_cast<int>(std::min<size_t>(ended + 1, INT_MAX));
    return result;
  }
  // One conversion for the whole file; only when it fails is the offending line looked for.
  const std::optional<std::string> text = platform.codec.FromSystem(kept);
  if (!text) {
    result.problem = ListFileProblem::NotSystemText;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!lines[i].empty() && !platform.codec.FromSystem(lines[i])) {
        result.line = static_cast<int>(i + 1);
        break;
      }
    }
    return result;
  }
  entries = SplitLines(*text);
  return result;
}

std::string ListFileProblemMessage(const std::string& path, const ListFileResult& result, bool writing,
                                   const std::string& entry) {
  std::string reason;
  switch (result.problem) {
    case ListFileProblem::None:
      return std::string();
    case ListFileProblem::CannotRead:
      reason = "ファイルを開けないか、読み取りに失敗しました。";
      break;
    case ListFileProblem::NotSystemText:
      reason = std::to_string(result.line) + " 行目に読み取れない文字があります。";
      break;
    case ListFileProblem::HoldsNul:
      reason = std::to_string(result.line) + " 行目に NUL 文字があります。";
      break;
    case ListFileProblem::LineTooLong:
      reason = std::to_string(result.line) + " 行目が長すぎます。" + text::kCrLf + "ファイルのパスは半角 " +
               std::to_string(paths::kMaxPathBytes) + " 文字（全角 " + std::to_string(paths::kMaxPathBytes / 2) +
               " 文字）までです。";
      break;
    case ListFileProblem::TooManyEntries:
      // The reading stopped at the first line past the room, so the file's own count is unknown.
      reason = "リストに登録できるファイルは " + numbers::FormatGrouped(kMaxEntries) + " 個までです。" + text::kCrLf +
               (result.lineCount > kMaxEntries
                    ? "（このファイルは " + numbers::FormatGrouped(kMaxEntries) + " 行を超えています）"
                    : std::string("（リストにあるファイルと合わせると超えます）"));
      break;
    case ListFileProblem::CannotEncode:
      reason = std::string("次のファイル名に、保存できない文字があります。") + text::kCrLf + entry + text::kCrLf +
               "既存のファイルは変更されていません。";
      break;
    case ListFileProblem::CannotWrite:
      reason = std::string("ファイルを作成または書き込みできませんでした。") + text::kCrLf +
               "既存のファイルは変更されていません。";
      break;
  }
  return std::string(writing ? kCannotWriteTitle : kCannotReadTitle) + text::kCrLf + path + text::kCrLf + text::kCrLf +
         reason;
}

void FitListScrollWidth(ListContext& context) {
  const platform::Control& box = context.list.LstBackUpFiles;
  double widest = 0;
  for (int i = 0; i < box.ListCount(); ++i) widest = std::max(widest, context.form.TextWidthTwips(box.List(i)));
  const double twipsPerPixel = context.platform.ui.TwipsPerPixelX();
  const int64_t pixels = (twipsPerPixel > 0 ? numbers::RoundHalfEven(widest / twipsPerPixel) : 0) + 5;
  context.list.LstBackUpFiles.SetHorizontalExtent(static_cast<int>(std::min<int64_t>(pixels, INT_MAX)));
}

void AddSystemFilePreset(ListContext& context) {
  const SharedState& s = context.state;
  const std::string entries[] = {s.SysDrive + "\\Autoexec.bat", s.SysDrive + "\\Config.sys",
                                 s.WinFolder + "\\Win.ini",     s.WinFolder + "\\System.ini",
                                 s.WinFolder + "\\System.dat",  s.WinFolder + "\\User.dat"};
  platform::ListUpdate update(context.list.LstBackUpFiles);
  for (const std::string& e : entries) {
    if (context.list.HasRoomFor(1)) context.list.LstBackUpFiles.AddItem(e);
  }
}

ListFileResult ReadListFile(ListContext& context, const std::string& path) {
  std::vector<std::string> entries;
  const ListFileResult result =
      ParseListFile(context.platform, path, entries, kMaxEntries - context.list.Count());
  if (!result) {
    ShowError(context, ListFileProblemMessage(path, result, false));
    return result;
  }
  AppendAll(context.list, entries);
  return result;
}

ListFileResult LoadListFile(ListContext& context, const std::string& path) {
  // Read first and replace afterwards: a file that turns out unreadable must not cost the user
  // the list on screen.
  std::vector<std::string> entries;
  const ListFileResult result = ParseListFile(context.platform, path, entries, kMaxEntries);
  if (!result) {
    ShowError(context, ListFileProblemMessage(path, result, false));
    return result;
  }
  // One repaint for the emptied and refilled list, not one per entry.
  platform::ListUpdate update(context.list.LstBackUpFiles);
  context.list.LstBackUpFiles.Clear();
  context.list.ListChanged = false;
  AppendAll(context.list, entries);
  context.list.ListFilePath = path;
  return result;
}

ListFileResult WriteListFile(ListContext& context, const std::string& path) {
  ListFileResult result;
  std::string text;
  for (int i = 0; i < context.list.Count(); ++i) text += context.list.Entry(i) + text::kCrLf;
  const std::optional<std::string> bytes = context.platform.codec.ToSystem(text);
  if (!bytes) {
    result.problem = ListFileProblem::CannotEncode;
    std::string entry;
    for (int i = 0; i < context.list.Count(); ++i) {
      if (!context.platform.codec.ToSystem(context.list.Entry(i))) {
        result.line = i + 1;
        entry = context.list.Entry(i);
        break;
      }
    }
    ShowError(context, ListFileProblemMessage(path, result, true, entry));
    return result;
  }
  if (!context.platform.fs.WriteWholeFile(path, *bytes)) {
    result.problem = ListFileProblem::CannotWrite;
    ShowError(context, ListFileProblemMessage(path, result, true));
  }
  return result;
}

std::string ExpandLongPath(platform::FileSystem& fs, const std::string& text) {
  const std::string s = text + "\\";
  std::string tail;
  // The backslash of a leading "C:\" is passed over: the search starts at the fourth character.
  // A backslash is one byte in UTF-8 and never part of another character, so byte offsets serve.
  size_t p = s.find('\\', text::ByteOffsetOfChar(s, 3));
  while (p != std::string::npos) {
    const std::string head = s.substr(0, p);
    // A wildcard would let the search answer with some other file.
    if (head.find_first_of("*?") != std::string::npos) return std::string();
    const std::vector<platform::DirEntry> found =
        fs.Find(head, platform::kHidden | platform::kSystem | platform::kDirectory);
    if (found.empty() || found.front().name.empty()) return std::string();
    tail += "\\" + found.front().name;
    p = s.find('\\', p + 1);
  }
  return text::CharLeft(s, 2) + tail;
}

void LoadInitialList(ListContext& context, const std::string& args) {
  platform::FileSystem& fs = context.platform.fs;
  bool loaded = false;
  if (!args.empty()) {
    std::string path = ExpandLongPath(fs, args);
    if (!CanOpenFile(fs, path)) {
      // A path with blanks arrives in double quotes, which have to go before its names can be
      // looked up; stripping them from the expanded (and so unquoted) text could never help.
      path = IsQuoted(args) ? ExpandLongPath(fs, text::CharMid(args, 1, text::CharCount(args) - 2))
                            : text::RemoveFirstChar(text::RemoveLastChar(path));
    }
    if (CanOpenFile(fs, path) && EndsWithListExtension(path)) loaded = static_cast<bool>(ReadListFile(context, path));
  }
  if (!loaded) {
    const std::string defaultList = context.state.AppFolder + "\\Default.baklst";
    if (!CanOpenFile(fs, defaultList) || !ReadListFile(context, defaultList)) AddSystemFilePreset(context);
  }
  FitListScrollWidth(context);
  context.list.ListChanged = false;
}

}  // namespace nemuris::list
