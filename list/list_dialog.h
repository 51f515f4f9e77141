// The one file dialog the main window shares between adding files, opening a list and saving
// it. Like the window's common dialog control it keeps what it was last given: the Add dialog
// sets no initial folder, so it opens where the last Open or Save dialog was started.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolkit.h"

namespace nemuris::list {

// OFN_LONGNAMES | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY.
inline constexpr uint32_t kAddDialogFlags = 0x281204;
// The same without OFN_ALLOWMULTISELECT.
inline constexpr uint32_t kOpenDialogFlags = 0x281004;
// OFN_LONGNAMES | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT. With these flags
// the Save dialog still takes a name that does not exist yet (checked under Wine 8), so the
// first save of a new list goes through.
inline constexpr uint32_t kSaveDialogFlags = 0x201006;
// Characters the Add dialog's result may take: folder and every chosen name.
inline constexpr int kAddDialogBufferSize = 8192;

// The numbers under which the dialog's failures are known to the user.
inline constexpr int kDialogCancelledNumber = 32755;
inline constexpr int kDialogBufferTooSmallNumber = 20476;

class CommonDialog {
 public:
  // What the dialog was last given. A command changes only the settings it gives.
  platform::FileDialogRequest settings;

  // Adding files: several files at once, every kind of file, no file name preset.
  void PresetAddFiles();
  // Opening a list: the file last loaded, in its folder; with none, the program folder.
  void PresetOpenList(const std::string& listFilePath, const std::string& appFolder);
  // Saving the list: the file last loaded, else Default.baklst, in the same folders as Open.
  void PresetSaveList(const std::string& listFilePath, const std::string& appFolder);

  platform::FileDialogResult Show(platform::Toolkit& ui, platform::Form& owner) const;
};

// The number a failed dialog is reported under. The toolkit hands over the common dialog's
// extended error code; it is numbered down from 32767, so a result too large for the buffer
// (FNERR_BUFFERTOOSMALL, 0x3003) is 20476 and a general failure (CDERR_DIALOGFAILURE,
// 0xFFFF) is -32768.
int DialogFailureNumber(const platform::FileDialogResult& result);

// "Error Number : " + number + CR LF + "予期せぬエラーが発生しました。"
std::string DialogFailureMessage(int number);

// The full paths a multiple-selection result names. Without a NUL the text is the path of the
// one chosen file; otherwise it is the folder, then each name after a NUL, in the dialog's
// order. The folder gets a backslash unless it ends in one already (a drive root).
std::vector<std::string> SplitDialogSelection(const std::string& text);

}  // namespace nemuris::list
