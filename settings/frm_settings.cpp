#include "settings/frm_settings.h"

#include <memory>
#include <string>

#include "gui/filter_path_key.h"
#include "core/numbers.h"
#include "core/text.h"
#include "settings/auto_backup_settings.h"
#include "settings/mod_regist.h"

namespace nemuris::settings {
namespace {

constexpr int kPageCount = 3;
constexpr const char* kBrowseTitle = "バックアップ先フォルダ選択";
constexpr const char* kCannotOpen = "設定画面を開くことができませんでした。";
constexpr const char* kCannotStore = "Windows で使用できない文字が含まれているため、設定を保存できません。";
constexpr const char* kBadGenerations = "保存する世代数は 0 から 99 までの数で指定してください。(0 はすべて残します)";
constexpr const char* kShortcutNotMade = "スタートアップに自動バックアップのショートカットを作成できませんでした。";
constexpr const char* kShortcutNotRemoved = "スタートアップの自動バックアップのショートカットを削除できませんでした。";

// The option of a two-option group that a stored number names (1 or 2, read as a number, less
// one); -1 for every text the dialog never writes ("0", "7", "-1", "abc"), which selects nothing.
int OptionIndexOf(const std::string& stored) {
  const double n = numbers::ReadNumber(stored) - 1;
  if (!(n > -1 && n < 2)) return -1;  // also keeps RoundHalfEven away from huge numbers
  const int64_t i = numbers::RoundHalfEven(n);
  return i == 0 || i == 1 ? static_cast<int>(i) : -1;
}

class FrmSettings {
 public:
  explicit FrmSettings(gui::MainWindow& window) : w_(window) {}

  // Creates the window and runs its load step. False when the window could not be made; the
  // user has then been told.
  bool Load() {
    platform::FormHandlers h;
    h.click = [this](const std::string& name, int index) { Click(name, index); };
    h.keyPress = [this](const std::string& name, int, char32_t& key) {
      if (name == kTxtStartDirName) gui::FilterPathKey(C(kTxtStartDirName), key, w_.platform.ui);
    };
    // The close box leaves like Cancel: nothing is written.
    h.queryClose = [] { return true; };
    form_ = w_.platform.ui.CreateForm(FrmSettingsSpec(), std::move(h));
    if (!form_) {
      platform::ShowBox(w_.platform.ui, &w_.form, kCannotOpen, platform::MessageIcon::Error);
      return false;
    }
    StackPages();
    FillFromSettings();
    return true;
  }

  // What a caller does before showing the dialog.
  void SelectTab(int tab) {
    C(kTabStrip).SelectTab(tab);
    TabStrip_Click();
  }
  void SelectMachine(int index) {
    C(kOptMachine, index).SetValue(1);
    OptMachine_Click(index);
  }

  // The first control of the page in front takes the focus. On the machine page that is the
  // chosen machine, or the tab strip when none is chosen: focusing an unchosen option button
  // would choose it in the real window.
  void ShowModal() {
    if (C(kTabStrip).SelectedTab() == kMachineTab) {
      const int chosen = ChosenMachine();
      if (chosen >= 0) {
        C(kOptMachine, chosen).SetFocus();
      } else {
        C(kTabStrip).SetFocus();
      }
    } else if (C(kTabStrip).SelectedTab() == 0) {
      C(kTxtStartDirName).SetFocus();
    }
    form_->ShowModal();
  }

 private:
  platform::Control& C(const std::string& name, int index = -1) { return (*form_)(name, index); }

  int ChosenMachine() {
    for (int i = 0; i < 2; ++i) {
      if (C(kOptMachine, i).Value() != 0) return i;
    }
    return -1;
  }

  std::string Read(const char* section, const char* value, const std::string& defaultText) {
    return RegReadText(w_.platform, kApplication, section, value, defaultText);
  }
  void Write(const char* section, const char* value, const std::string& text) {
    // A value that cannot be written is lost without a word, as every settings write.
    RegWriteText(w_.platform, kApplication, section, value, text);
  }

  // Every page goes behind the tab strip at Pic(0)'s place; Pic(0) then comes to the front,
  // under the first tab, which is the one selected.
  void StackPages() {
    platform::Control& first = C(kPage, 0);
    const int left = first.Left(), top = first.Top();
    for (int i = 0; i < kPageCount; ++i) {
      platform::Control& page = C(kPage, i);
      page.ZOrderBottom();
      page.Move(left, top, page.Width(), page.Height());
      page.SetVisible(i == 0);
    }
    first.ZOrderTop();
  }

  void FillFromSettings() {
    C(kTxtStartDirName).SetText(Read("Settings", "DefaultDirName", w_.state.WinFolder + "\\Nemuris"));
    // A check box shows what the program's own reader of the value will do: the date is
    // appended and the program closes only for exactly 1, while any number but 0 skips the
    // duplicate check. Only "0" and "1" are ever written.
    C(kChkStartDirName).SetValue(numbers::ReadNumber(Read("Settings", "DefaultDirNameDate", "1")) == 1 ? 1 : 0);
    C(kChkBackupTest).SetValue(numbers::ReadNumber(Read("Settings", "BeforeBackupTest", "1")) != 0 ? 1 : 0);
    C(kChkAfterBackup).SetValue(numbers::ReadNumber(Read("Settings", "AfterBackup", "0")) == 1 ? 1 : 0);
    // The automatic backup is on exactly while its shortcut is in the StartUp folder, whoever
    // put it there or took it away.
    C(kChkAutoBackup).SetValue(AutoBackupShortcutExists(w_.platform) ? 1 : 0);
    C(kTxtGenerations).SetText(std::to_string(GenerationsSetting(w_.platform)));
    // The restore batch asks before overwriting for every text but exactly "False"; the page
    // says the same.
    if (Read("Settings", "ResFilesCopy", "False") != "False") C(kOptResFiles, 0).SetValue(1);
    const int machine = OptionIndexOf(Read("Machine", "Machine", "0"));
    if (machine >= 0) SelectMachine(machine);
    const int count = OptionIndexOf(Read("Machine", "FDDriveCount", "1"));
    if (count >= 0) C(kOptFDDCount, count).SetValue(1);
    // The box holds one character; a longer stored text shows (and is kept as) its first.
    C(kTxtFDDrive).SetText(text::CharLeft(Read("Machine", "FDDrive", "c"), 1));
  }

  void Click(const std::string& name, int index) {
    if (name == kCmdOk) {
      CmdOk_Click(index);
    } else if (name == kCmdCancel) {
      form_->Close();
    } else if (name == kCmdBrowse) {
      CmdBrowse_Click();
    } else if (name == kTabStrip) {
      TabStrip_Click();
    } else if (name == kOptMachine) {
      OptMachine_Click(index);
    }
  }

  // The page of the selected tab comes to the front. The pages behind it are hidden too: only
  // covered, their controls would still take the focus from Tab or an access key, and Space
  // would then change a setting the user cannot see.
  void TabStrip_Click() {
    const int page = C(kTabStrip).SelectedTab();
    if (page < 0 || page >= kPageCount) return;
    C(kPage, page).SetVisible(true);
    C(kPage, page).ZOrderTop();
    for (int i = 0; i < kPageCount; ++i) {
      if (i != page) C(kPage, i).SetVisible(false);
    }
  }

  void OptMachine_Click(int index) {
    const bool pc98 = index == 1;
    C(kFraFDDCount).SetVisible(pc98);
    C(kLblFDDrive).SetVisible(pc98);
    C(kTxtFDDrive).SetVisible(pc98);
  }

  // A text the system code page cannot hold could not be stored and its old value would stay
  // while the dialog looked saved. Such a text is refused before anything is written.
  bool StorableOrSaid(const char* box, int tab) {
    if (w_.platform.codec.ToSystem(C(box).Text())) return true;
    platform::ShowBox(w_.platform.ui, form_.get(), std::string(kCannotStore) + text::kCrLf + text::kCrLf + C(box).Text(),
                      platform::MessageIcon::Error);
    SelectTab(tab);
    C(box).SetFocus();
    return false;
  }

  // The generations box holds a number from 0 to 99; anything else is refused before any write.
  bool GenerationsOrSaid() {
    const std::string t = C(kTxtGenerations).Text();
    if (!t.empty() && t.size() <= 2 && t.find_first_not_of("0123456789") == std::string::npos) return true;
    platform::ShowBox(w_.platform.ui, form_.get(), kBadGenerations, platform::MessageIcon::Error);
    SelectTab(0);
    C(kTxtGenerations).SetFocus();
    return false;
  }

  // Ticked makes the StartUp shortcut, unticked removes it; nothing else in the folder is touched.
  void ApplyAutoBackup() {
    if (C(kChkAutoBackup).Value() != 0) {
      if (!MakeAutoBackupShortcut(w_.platform, w_.state.AppFolder)) {
        platform::ShowBox(w_.platform.ui, form_.get(), kShortcutNotMade, platform::MessageIcon::Error);
        C(kChkAutoBackup).SetValue(AutoBackupShortcutExists(w_.platform) ? 1 : 0);
      }
    } else if (!RemoveAutoBackupShortcut(w_.platform)) {
      platform::ShowBox(w_.platform.ui, form_.get(),
                        std::string(kShortcutNotRemoved) + text::kCrLf + AutoBackupShortcutPath(w_.platform),
                        platform::MessageIcon::Error);
      C(kChkAutoBackup).SetValue(1);
    }
  }

  void CmdOk_Click(int index) {
    if (!StorableOrSaid(kTxtStartDirName, 0) || !StorableOrSaid(kTxtFDDrive, kMachineTab)) return;
    if (!GenerationsOrSaid()) return;
    platform::Control& folder = C(kTxtStartDirName);
    if (text::EndsWith(folder.Text(), "\\")) folder.SetText(text::RemoveLastChar(folder.Text()));

    Write("Settings", "DefaultDirName", folder.Text());
    Write("Settings", "DefaultDirNameDate", C(kChkStartDirName).Value() != 0 ? "1" : "0");
    Write("Settings", "BeforeBackupTest", C(kChkBackupTest).Value() != 0 ? "1" : "0");
    Write("Settings", "AfterBackup", C(kChkAfterBackup).Value() != 0 ? "1" : "0");
    Write("Settings", "ResFilesCopy", C(kOptResFiles, 0).Value() != 0 ? "True" : "False");
    // With no machine chosen the PC-9800 series is stored, so the next start asks nothing.
    Write("Machine", "Machine", C(kOptMachine, 0).Value() != 0 ? "1" : "2");
    Write("Machine", "FDDriveCount", C(kOptFDDCount, 0).Value() != 0 ? "1" : "2");
    Write("Machine", "FDDrive", C(kTxtFDDrive).Text());
    // The eight values above are written at every OK and Apply, as ever; the automatic backup's
    // own value only when it changes, so the dialog's writes stay what they were for every other
    // setting.
    const int generations = std::stoi(C(kTxtGenerations).Text());
    if (generations != GenerationsSetting(w_.platform)) Write("Settings", "Generations", std::to_string(generations));
    ApplyAutoBackup();

    if (index == kOk) form_->Close();
  }

  void CmdBrowse_Click() {
    const std::string path = w_.platform.shell.BrowseForFolder(form_->Handle(), kBrowseTitle);
    if (path.empty()) return;  // cancelled, or no file-system folder
    platform::Control& box = C(kTxtStartDirName);
    box.SetText(path);
    box.SetSelStart(static_cast<int>(text::CharCount(path)));
    box.SetSelLength(0);
    box.SetFocus();
  }

  gui::MainWindow& w_;
  std::unique_ptr<platform::Form> form_;
};

void ShowOnMachinePage(gui::MainWindow& window, int optMachineIndex) {
  FrmSettings dialog(window);
  if (!dialog.Load()) return;
  dialog.SelectTab(kMachineTab);
  if (optMachineIndex == 0 || optMachineIndex == 1) dialog.SelectMachine(optMachineIndex);
  dialog.ShowModal();
}

}  // namespace

void ShowSettingsDialog(gui::MainWindow& window) {
  FrmSettings dialog(window);
  if (!dialog.Load()) return;
  dialog.ShowModal();
}

void ShowSettingsOnMachinePage(gui::MainWindow& window, int optMachineIndex) { ShowOnMachinePage(window, optMachineIndex); }

void ShowSettingsOnMachinePage(gui::MainWindow& window) { ShowOnMachinePage(window, -1); }

}  // namespace nemuris::settings
