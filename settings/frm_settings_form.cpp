// FrmSettings as designed: the tab strip, its three pages and every control on them.
#include "settings/frm_settings.h"

namespace nemuris::settings {
namespace {

using platform::ControlKind;
using platform::ControlSpec;
using platform::FormSpec;

// Keyboard order: the backup page, the restore page, the machine page, the three buttons and
// last the tab strip, so that Tab walks the pages in the order of their tabs.
enum TabStop {
  kTabTxtStartDirName,
  kTabCmdBrowse,
  kTabChkStartDirName,
  kTabChkBackupTest,
  kTabChkAfterBackup,
  kTabChkAutoBackup,
  kTabLblGenerations,  // its access key moves the focus to the box after it
  kTabTxtGenerations,
  kTabOptResFiles0,
  kTabOptResFiles1,
  kTabOptMachine0,
  kTabOptMachine1,
  kTabOptFDDCount0,
  kTabOptFDDCount1,
  kTabTxtFDDrive,
  kTabCmdOk,
  kTabCmdCancel,
  kTabCmdApply,
  kTabTabStrip,
};

struct Place {
  int left, top, width, height;
};

ControlSpec Make(const char* name, int index, ControlKind kind, Place at, const char* text, int tab = -1) {
  return platform::DesignControl(name, index, kind, at.left, at.top, at.width, at.height, text, tab);
}

ControlSpec In(ControlSpec c, const char* container, int containerIndex = -1) {
  c.container = container;
  c.containerIndex = containerIndex;
  return c;
}

// The pages are borderless picture boxes: the tab strip draws the only edge around them.
ControlSpec Page(int index, Place at) { return Make(kPage, index, ControlKind::PictureBox, at, ""); }

FormSpec Build() {
  FormSpec f;
  f.name = kFormName;
  f.caption = "オプション";
  f.clientWidth = 5100;
  f.clientHeight = 3885;
  f.left = 3180;
  f.top = 2325;
  f.border = platform::BorderStyle::FixedToolWindow;
  f.minButton = false;
  f.maxButton = false;
  f.showInTaskbar = false;

  // Declared before the pages so that, as designed, the pages lie on top of it until the
  // load step stacks them.
  ControlSpec tabs = Make(kTabStrip, -1, ControlKind::TabStrip, {105, 105, 4875, 3270}, "", kTabTabStrip);
  tabs.tabs = {"バックアップ", " リストア ", " 機種設定 "};
  f.controls.push_back(tabs);

  f.controls.push_back(Page(0, {210, 420, 4560, 2850}));
  f.controls.push_back(Page(1, {315, 525, 4560, 2850}));
  f.controls.push_back(Page(2, {420, 630, 4560, 2850}));

  // The backup page.
  f.controls.push_back(In(Make("FraStartDirName", 0, ControlKind::Frame, {105, 105, 4320, 1020},
                               "バックアップファルダ 初期値"),
                          kPage, 0));
  f.controls.push_back(In(Make(kTxtStartDirName, -1, ControlKind::TextBox, {210, 315, 3690, 270}, "",
                               kTabTxtStartDirName),
                          "FraStartDirName", 0));
  f.controls.push_back(
      In(Make(kCmdBrowse, -1, ControlKind::Button, {3990, 315, 225, 225}, "...", kTabCmdBrowse), "FraStartDirName", 0));
  f.controls.push_back(In(Make(kChkStartDirName, -1, ControlKind::CheckBox, {315, 630, 3795, 225},
                               "末尾に日付をつける(&D)", kTabChkStartDirName),
                          "FraStartDirName", 0));
  ControlSpec test = In(Make(kChkBackupTest, -1, ControlKind::CheckBox, {105, 1365, 4425, 225},
                             "バックアップ前に重複ファイルのチェックを行わない(&W)", kTabChkBackupTest),
                        kPage, 0);
  test.value = 1;
  test.tooltip = "バックアップファイル数が多く処理の遅い場合はチェックを入れてください";
  f.controls.push_back(test);
  ControlSpec after = In(Make(kChkAfterBackup, -1, ControlKind::CheckBox, {105, 1680, 4335, 255},
                              "バックアップ終了と同時にプログラムを終了する(&A)", kTabChkAfterBackup),
                         kPage, 0);
  after.tooltip = "バックアップ終了後 自動でプログラムを終了します";
  f.controls.push_back(after);
  ControlSpec automatic = In(Make(kChkAutoBackup, -1, ControlKind::CheckBox, {105, 2010, 4335, 255},
                                  "Windows の起動時に自動バックアップ(1日1回)(&S)", kTabChkAutoBackup),
                             kPage, 0);
  automatic.tooltip = "Windows の起動時に、初期値のフォルダへその日のバックアップを作ります";
  f.controls.push_back(automatic);
  // The caption fills the line, so the number it goes with stands just below it.
  f.controls.push_back(
      In(Make(kLblGenerations, -1, ControlKind::Label, {420, 2400, 1680, 180}, "保存する世代数(&G)：", kTabLblGenerations), kPage, 0));
  ControlSpec generations =
      In(Make(kTxtGenerations, -1, ControlKind::TextBox, {2100, 2340, 375, 270}, "5", kTabTxtGenerations), kPage, 0);
  generations.maxLength = 2;
  generations.tooltip = "自動バックアップが残す日付のフォルダの数 (0 はすべて残す)";
  f.controls.push_back(generations);

  // The restore page.
  f.controls.push_back(In(Make("FraResFiles", -1, ControlKind::Frame, {105, 105, 4320, 1065}, "ファイルの復元"), kPage, 1));
  f.controls.push_back(In(Make(kOptResFiles, 0, ControlKind::OptionButton, {210, 315, 4005, 225},
                               "リストア時 上書きの確認を取る(&C)", kTabOptResFiles0),
                          "FraResFiles"));
  ControlSpec noAsk = In(Make(kOptResFiles, 1, ControlKind::OptionButton, {210, 630, 4005, 225},
                              "リストア時 上書きの確認を取らない(&N)", kTabOptResFiles1),
                         "FraResFiles");
  noAsk.value = 1;
  f.controls.push_back(noAsk);

  // The machine page.
  f.controls.push_back(In(Make("FraMachine", -1, ControlKind::Frame, {105, 105, 4320, 2220}, "機種設定"), kPage, 2));
  f.controls.push_back(In(Make(kOptMachine, 0, ControlKind::OptionButton, {210, 315, 3375, 225},
                               "PC/&AT互換機 (含 PC-98NXシリーズ)", kTabOptMachine0),
                          "FraMachine"));
  f.controls.push_back(In(Make(kOptMachine, 1, ControlKind::OptionButton, {210, 630, 1800, 225}, "PC-&9800シリーズ",
                               kTabOptMachine1),
                          "FraMachine"));
  ControlSpec count = In(Make(kFraFDDCount, -1, ControlKind::Frame, {420, 945, 2430, 645}, "フロッピーディスクドライブ数"),
                         "FraMachine");
  count.visible = false;
  f.controls.push_back(count);
  ControlSpec one =
      In(Make(kOptFDDCount, 0, ControlKind::OptionButton, {315, 210, 750, 330}, "&1つ", kTabOptFDDCount0), kFraFDDCount);
  one.value = 1;
  f.controls.push_back(one);
  f.controls.push_back(
      In(Make(kOptFDDCount, 1, ControlKind::OptionButton, {1260, 210, 750, 330}, "&2つ", kTabOptFDDCount1), kFraFDDCount));
  ControlSpec label = In(Make(kLblFDDrive, -1, ControlKind::Label, {420, 1785, 2745, 180},
                              "使用するフロッピーディスクドライブ："),
                         "FraMachine");
  label.autoSize = true;
  label.visible = false;
  f.controls.push_back(label);
  ControlSpec drive =
      In(Make(kTxtFDDrive, -1, ControlKind::TextBox, {3255, 1680, 330, 330}, "c", kTabTxtFDDrive), "FraMachine");
  drive.maxLength = 1;
  drive.visible = false;
  f.controls.push_back(drive);

  // The buttons under the tab strip.
  ControlSpec ok = Make(kCmdOk, kOk, ControlKind::Button, {945, 3465, 1300, 330}, "&OK", kTabCmdOk);
  ok.isDefault = true;
  f.controls.push_back(ok);
  ControlSpec cancel = Make(kCmdCancel, -1, ControlKind::Button, {2310, 3465, 1300, 330}, "キャンセル", kTabCmdCancel);
  cancel.isCancel = true;
  f.controls.push_back(cancel);
  f.controls.push_back(Make(kCmdOk, kApply, ControlKind::Button, {3675, 3465, 1300, 330}, "適用(&A)", kTabCmdApply));
  return f;
}

}  // namespace

const platform::FormSpec& FrmSettingsSpec() {
  static const platform::FormSpec design = Build();
  return design;
}

}  // namespace nemuris::settings
