// FrmSettings, the settings dialog: three pages behind a tab strip (backup folder and behaviour,
// overwrite question at restore, machine type with the PC-9800 floppy drive). Every opening
// creates it afresh and fills it from the registry; OK and Apply write all its values, Cancel
// and the close box write nothing.
#pragma once
#include "gui/main_window.h"
#include "platform/form_design.h"

namespace nemuris::settings {

// Names of the form and of the controls its code addresses.
inline constexpr const char* kFormName = "FrmSettings";
inline constexpr const char* kTabStrip = "TabStrip";
inline constexpr const char* kPage = "Pic";  // Pic(0) to Pic(2), one page per tab
inline constexpr const char* kTxtStartDirName = "TxtStartDirName";
inline constexpr const char* kCmdBrowse = "CmdBrowse";
inline constexpr const char* kChkStartDirName = "ChkStartDirName";
inline constexpr const char* kChkBackupTest = "ChkBackupTest";
inline constexpr const char* kChkAfterBackup = "chkAfterBackup";
inline constexpr const char* kChkAutoBackup = "ChkAutoBackup";
inline constexpr const char* kTxtGenerations = "TxtGenerations";
inline constexpr const char* kLblGenerations = "LblGenerations";
inline constexpr const char* kOptResFiles = "OptResFiles";
inline constexpr const char* kOptMachine = "OptMachine";
inline constexpr const char* kFraFDDCount = "FraFDDCount";
inline constexpr const char* kOptFDDCount = "OptFDDCount";
inline constexpr const char* kLblFDDrive = "LblFDDrive";
inline constexpr const char* kTxtFDDrive = "TxtFDDrive";
inline constexpr const char* kCmdOk = "CmdOk";  // CmdOk(0) OK, CmdOk(1) Apply
inline constexpr const char* kCmdCancel = "CmdCancel";
inline constexpr int kOk = 0;
inline constexpr int kApply = 1;
inline constexpr int kMachineTab = 2;  // " 機種設定 ", which shows Pic(2)

const platform::FormSpec& FrmSettingsSpec();

// The Settings command (MnuSettingOpen, toolbar button 13): the dialog on its backup page.
// Returns when the dialog has closed.
void ShowSettingsDialog(gui::MainWindow& window);

// The dialog opened on its machine page with OptMachine(optMachineIndex) selected, which shows
// or hides the PC-9800 controls: start-up's first-run prompt passes KeyboardMachineIndex.
// An index other than 0 or 1 selects nothing and leaves the machine choice as stored.
void ShowSettingsOnMachinePage(gui::MainWindow& window, int optMachineIndex);

// The dialog opened on its machine page with the machine choice as stored, for the floppy
// checks of the backup run (machine type or floppy drive not set).
void ShowSettingsOnMachinePage(gui::MainWindow& window);

}  // namespace nemuris::settings
