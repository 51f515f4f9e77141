#include "app/startup.h"

#include <algorithm>
#include <exception>

#include "gui/cls_progress_bar.h"
#include "app/main_commands.h"
#include "core/files.h"
#include "core/numbers.h"
#include "core/text.h"
#include "list/list_commands.h"
#include "list/list_files.h"
#include "settings/auto_backup_settings.h"
#include "settings/mod_regist.h"

namespace nemuris::app {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using text::kCrLf;

const std::string kHSwitchMessage =
    std::string("「ぺたぽん」は諸都合により廃止されました。") + kCrLf + "スタートアップから削除します。";
const std::string kShortcutNotDeletedMessage =
    std::string("スタートアップの「ぺたぽん」を削除できませんでした。") + kCrLf + "次のファイルを手動で削除してください。";
const std::string kSecondInstanceMessage = "「ねむりす」はすでに起動されています。";
const std::string kArchiverMissingMessage = std::string("「Unlha32.dll」が見つかりません。") + kCrLf +
                                            "今すぐ入手先へジャンプしますか？" + kCrLf + kCrLf +
                                            "※ インターネットに接続できる環境が必要";
const std::string kRenameOldListMessage =
    std::string("仕様変更により「Start.baklst」は「Default.baklst」にファイル名を変更する必要があります。") + kCrLf +
    "変更しますか？";
const std::string kRenameFailedMessage = "名前の変更に失敗しました。手動で変更してください。";
const std::string kMachineNotSetMessage = "はじめに機種設定を行ってください。";
const std::string kDriveLetterMessage = "ドライブレターの設定を行ってください。";
const std::string kListChangedMessage = "リストの内容は変更されています。保存しますか？";
const std::string kUninstallQuestion = std::string("ねむりす に関するレジストリ情報を削除してもよろしいですか。") +
                                       kCrLf + kCrLf +
                                       "※アンインストール前 もしくは 設定を初期化したいとき のみ実行してください。";
const std::string kUninstallDone =
    std::string("アンインストールしました。") + kCrLf + "ダウンロードしたファイルを削除してください。";
const std::string kBirthdayNote = "Kumotobi誕生";
// The Startup folder of a Japanese Windows 9x, in half-width katakana.
const std::string kShortcutPath = "\\ｽﾀｰﾄ ﾒﾆｭｰ\\ﾌﾟﾛｸﾞﾗﾑ\\ｽﾀｰﾄｱｯﾌﾟ\\ぺたぽん.lnk";

constexpr uint32_t kToolbarFlatStyle = 0x0800;
constexpr int kPc98SubtypeFirst = 0x0D01;
constexpr int kPc98SubtypeLast = 0x0D04;

MessageAnswer Ask(gui::MainWindow& w, const std::string& text, MessageIcon icon, MessageButtons buttons,
                  int defaultButton = 0) {
  return platform::ShowBox(w.platform.ui, &w.form, text, icon, buttons, defaultButton);
}

void Tell(gui::MainWindow& w, const std::string& text, MessageIcon icon) { Ask(w, text, icon, MessageButtons::Ok); }

std::string Read(gui::MainWindow& w, const char* section, const char* value, const std::string& defaultText) {
  return settings::RegReadText(w.platform, settings::kApplication, section, value, defaultText);
}

void Write(gui::MainWindow& w, const char* section, const char* value, const std::string& text) {
  settings::RegWriteText(w.platform, settings::kApplication, section, value, text);
}

// A step that fails is skipped and start-up goes on with the next one.
template <typename Step>
void Skipping(Step step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

std::string BeforeFirstNul(const std::string& s) { return s.substr(0, s.find('\0')); }

// The "/H" switch: the companion program is gone, so its Startup shortcut is removed.
void HandleHSwitch(gui::MainWindow& w, const std::string& args) {
  if (text::UpperAscii(args) != "/H") return;
  Tell(w, kHSwitchMessage, MessageIcon::Information);
  const std::string shortcut = w.state.WinFolder + kShortcutPath;
  if (!CanOpenFile(w.platform.fs, shortcut)) return;
  if (w.platform.fs.DeleteFile(shortcut)) return;
  // A read-only shortcut refuses deletion; one more try without the attribute, then the user
  // is told where it is. Start-up goes on either way.
  const platform::AttributeQuery q = w.platform.fs.GetAttributes(shortcut);
  if (q.ok && (q.attributes & platform::kReadOnly) &&
      w.platform.fs.SetAttributes(shortcut, q.attributes & ~static_cast<uint32_t>(platform::kReadOnly)) &&
      w.platform.fs.DeleteFile(shortcut)) {
    return;
  }
  Tell(w, kShortcutNotDeletedMessage + kCrLf + shortcut, MessageIcon::Warning);
}

void OfferOldListRename(gui::MainWindow& w) {
  const std::string from = w.state.AppFolder + "\\Start.baklst";
  if (!CanOpenFile(w.platform.fs, from)) return;
  if (Ask(w, kRenameOldListMessage, MessageIcon::Warning, MessageButtons::YesNo) != MessageAnswer::Yes) return;
  if (w.platform.shell.RenameFile(w.form.Handle(), from, w.state.AppFolder + "\\Default.baklst") != 0) {
    Tell(w, kRenameFailedMessage, MessageIcon::Error);
  }
}

void ProposeDestination(gui::MainWindow& w, const std::string& today) {
  // Under the Windows folder's Nemuris the date is always added; under a folder of the settings,
  // as the settings say.
  const bool set = Read(w, "Settings", "DefaultDirName", "Nothing") != "Nothing";
  std::string s = DefaultDestinationParent(w) + "\\";
  if (!set || numbers::ReadNumber(Read(w, "Settings", "DefaultDirNameDate", "1")) == 1) s += today;
  w.form("TxtBackUpDir").SetText(s);
  gui::SelectDestinationText(w, false);
}

void RestoreFloppyOption(gui::MainWindow& w) {
  // Only 1 ticks the box; any other stored text leaves it unticked.
  w.form("chkBatchInFD").SetValue(numbers::ReadNumber(Read(w, "Settings", "FdBackup", "0")) == 1 ? 1 : 0);
}

int StoredEdge(gui::MainWindow& w, const char* value, int current) {
  const std::optional<int16_t> stored = numbers::ParseInt16(Read(w, "WindowPos", value, std::to_string(current)));
  const int edge = stored ? *stored : 0;
  return edge < 0 ? current : edge;
}

// One edge brought into the work area: the window lies wholly inside where it fits, and its
// top or left edge at the area's edge where it does not.
int IntoArea(int edge, int size, int areaStart, int areaSize) {
  return std::max(areaStart, std::min(edge, areaStart + areaSize - size));
}

void PlaceAndShowWindow(gui::MainWindow& w) {
  int top = StoredEdge(w, "Top", w.form.Top());
  int left = StoredEdge(w, "Left", w.form.Left());
  // A position stored on a larger screen would open the window where nobody can reach it.
  const platform::ScreenArea area = w.platform.ui.WorkArea();
  if (area.width > 0 && area.height > 0) {
    top = IntoArea(top, w.form.Height(), area.top, area.height);
    left = IntoArea(left, w.form.Width(), area.left, area.width);
  }
  w.form.MoveTo(left, top);
  w.form.Show();
  w.platform.ui.DoEvents();
}

void CheckMachineSettings(gui::MainWindow& w) {
  const double machine = numbers::ReadNumber(Read(w, "Machine", "Machine", "0"));
  if (machine == 0) {
    Tell(w, kMachineNotSetMessage, MessageIcon::Information);
  } else if (machine == 2 && Read(w, "Machine", "FDDrive", "").empty()) {
    Tell(w, kDriveLetterMessage, MessageIcon::Information);
  } else {
    return;
  }
  OpenSettingsOnMachinePage(w, KeyboardMachineIndex(w.platform.system));
}

}  // namespace

std::string DefaultDestinationParent(gui::MainWindow& w) {
  std::string folder = Read(w, "Settings", "DefaultDirName", "Nothing");
  if (folder == "Nothing") return w.state.WinFolder + "\\Nemuris";
  // The dialog stores the folder without a trailing backslash, but a value written by hand or by
  // an older version may end in one ("D:\Auto\"): every path made from it adds its own.
  while (text::EndsWith(folder, "\\")) folder = text::RemoveLastChar(folder);
  return folder;
}

std::string DateText(const platform::Date& d, bool withYear) {
  // Digits by hand: a printf here would bring the C runtime's whole formatter into the program.
  std::string text;
  const auto digits = [&text](int value, size_t width) {  // at least width digits, zeros in front
    std::string part;
    do {
      part.insert(part.begin(), static_cast<char>('0' + value % 10));
      value /= 10;
    } while (value > 0);
    if (part.size() < width) part.insert(0, width - part.size(), '0');
    text += part;
  };
  if (withYear) digits(d.year, 4);
  digits(d.month, 2);
  digits(d.day, 2);
  return text;
}

void DiscoverSystemFolders(gui::MainWindow& w) {
  w.state.WinFolder = BeforeFirstNul(w.platform.system.WindowsDirectory());
  std::string temp = BeforeFirstNul(w.platform.system.TempPath());
  if (!temp.empty() && temp.back() == '\\') temp.pop_back();
  w.state.TempFolder = temp;
}

void DiscoverProgramFolder(gui::MainWindow& w) {
  std::string app = w.platform.system.ProgramFolder();
  if (!app.empty() && app.back() == '\\') app.pop_back();
  w.state.AppFolder = app;
  w.state.SysDrive = text::CharLeft(w.state.WinFolder, 2);
}


int KeyboardMachineIndex(platform::System& system) {
  const int subtype = system.KeyboardSubtype();
  return subtype >= kPc98SubtypeFirst && subtype <= kPc98SubtypeLast ? 1 : 0;
}

void FlattenToolbar(platform::Control& toolbar) {
  toolbar.SetToolbarStyle(toolbar.ToolbarStyle() ^ kToolbarFlatStyle);
  toolbar.Refresh();
}

StartUpOutcome StartUp(gui::MainWindow& w) {
  DiscoverSystemFolders(w);
  w.progress.Target(w.form("PicProgress"));
  const std::string args = w.platform.system.CommandLineArguments();
  HandleHSwitch(w, args);
  // Nothing of the settings is read before this point: a second instance leaves them alone.
  if (!w.platform.system.ClaimSingleInstance()) {
    Tell(w, kSecondInstanceMessage, MessageIcon::Error);
    return StartUpOutcome::EndProcess;
  }
  if (!w.platform.archiver.GetVersion()) {
    if (Ask(w, kArchiverMissingMessage, MessageIcon::Error, MessageButtons::YesNo) == MessageAnswer::Yes) {
      w.platform.shell.Execute(0, "open", kArchiverDownloadAddress, "", "", platform::kShowNormal);
    }
    return StartUpOutcome::EndProcess;
  }
  Skipping([&] { DiscoverProgramFolder(w); });
  Skipping([&] { OfferOldListRename(w); });
  Skipping([&] {
    list::ListContext context{w.platform, w.form, w.state, w.list};
    list::LoadInitialList(context, args);
  });
  w.list.ListChanged = false;
  const platform::Date today = w.platform.system.Today();
  Skipping([&] { ProposeDestination(w, DateText(today, true)); });
  Skipping([&] { RestoreFloppyOption(w); });
  Skipping([&] { FlattenToolbar(w.form("Toolbar")); });
  Skipping([&] { PlaceAndShowWindow(w); });
  Skipping([&] { CheckMachineSettings(w); });
  Skipping([&] {
    if (DateText(today, false) == "0430") w.form("StatusBar").SetPanelText(0, kBirthdayNote);
  });
  Skipping([&] { settings::ClearLegacySettings(w.platform); });
  return StartUpOutcome::WindowShown;
}

bool CloseRequest(gui::MainWindow& w) {
  if (w.state.BackupRunning) return false;
  // A check of the list runs inside the command that started it, and Save is refused until it
  // ends: the changed-list question could only lose the list. Refused as every other command is.
  if (w.state.LongOperationRunning) {
    w.platform.ui.Beep();
    return false;
  }
  if (w.list.Count() > 0 && w.list.ListChanged) {
    const MessageAnswer answer = Ask(w, kListChangedMessage, MessageIcon::Warning, MessageButtons::YesNoCancel);
    // A save that failed (its error was shown) must not end the program: the list would be lost,
    // since it lives nowhere else. A cancelled Save dialog closes, as No does.
    const bool keepOpen =
        answer == MessageAnswer::Cancel ||
        (answer == MessageAnswer::Yes && list::SaveListCommand(w) == list::SaveOutcome::Failed);
    if (keepOpen) {
      gui::SelectDestinationText(w, true);
      return false;
    }
  }
  Write(w, "Settings", "Version", kVersionText);
  Write(w, "Directory", "InstallDir", w.state.AppFolder);
  Write(w, "WindowPos", "Top", std::to_string(w.form.Top()));
  Write(w, "WindowPos", "Left", std::to_string(w.form.Left()));
  Write(w, "Settings", "FdBackup", w.form("chkBatchInFD").Value() == 1 ? "1" : "0");
  return true;
}

void UninstallCommand(gui::MainWindow& w, const std::function<void()>& endProcess) {
  // Ending the process under a running backup would leave its staged copies behind.
  if (w.state.BackupRunning || w.state.LongOperationRunning) {
    w.platform.ui.Beep();
    return;
  }
  if (Ask(w, kUninstallQuestion, MessageIcon::Warning, MessageButtons::YesNo, 1) != MessageAnswer::Yes) return;
  settings::RemoveProgramKey(w.platform, settings::kApplication);
  // The automatic backup would otherwise go on starting a program whose settings are gone.
  settings::RemoveAutoBackupShortcut(w.platform);
  Tell(w, kUninstallDone, MessageIcon::Information);
  endProcess();
}

}  // namespace nemuris::app
