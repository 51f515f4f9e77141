#include "app/frm_main_form.h"

namespace nemuris::app {
namespace {

using platform::ControlKind;
using platform::ControlSpec;
using platform::FontSpec;
using platform::FormSpec;
using platform::MenuSpec;
using platform::StatusPanelSpec;
using platform::ToolbarButtonSpec;

const FontSpec kPGothic{"ＭＳ Ｐゴシック", 9, false, false};

ControlSpec Make(const char* name, ControlKind kind, int left, int top, int width, int height, const char* text,
                 const char* tooltip, int tab) {
  ControlSpec c = platform::DesignControl(name, -1, kind, left, top, width, height, text, tab);
  c.tooltip = tooltip;
  return c;
}

MenuSpec Item(const char* name, const char* caption, const char* shortcut = "") {
  MenuSpec m;
  m.name = name;
  m.caption = caption;
  m.shortcut = shortcut;
  return m;
}

MenuSpec Separator(const char* name) { return Item(name, "-"); }

FormSpec Build() {
  FormSpec f;
  f.name = "FrmMain";
  f.caption = "ねむりす";
  f.clientWidth = 4530;
  f.clientHeight = 3705;
  f.left = 1650;
  f.top = 1980;
  f.border = platform::BorderStyle::FixedSingle;
  f.minButton = true;
  f.maxButton = false;
  f.acceptsDrops = true;
  f.iconResource = gui::kIconResource;
  f.font = kPGothic;

  ControlSpec toolbar = Make("Toolbar", ControlKind::Toolbar, 0, 0, 4530, 420, "", "", 6);
  const char* tips[] = {"バックアップ", "リストアイテムの追加", "リストアイテムの削除", nullptr,
                        "リストを開く", "リストの保存", "リストのクリア", "リストをシステムファイルにする",
                        nullptr, "すべて選択", "リストの正当性検査", nullptr, "設定", nullptr, "ヘルプ"};
  int image = 1;
  for (const char* tip : tips) {
    ToolbarButtonSpec b;
    if (tip == nullptr) {
      b.separator = true;
    } else {
      b.image = image++;
      b.tooltip = tip;
    }
    toolbar.buttons.push_back(b);
  }
  f.controls.push_back(toolbar);

  ControlSpec list = Make("LstBackUpFiles", ControlKind::ListBox, 120, 420, 4320, 1680, "", "バックアップするファイル", 4);
  list.foreColour = 0x0043030C;
  list.multiSelect = true;
  list.acceptsDrops = true;
  f.controls.push_back(list);

  ControlSpec label = Make("Lbl1", ControlKind::Label, 0, 2205, 0, 0, " バックアップ先(&D)", "", 0);
  label.autoSize = true;
  f.controls.push_back(label);

  f.controls.push_back(Make("TxtBackUpDir", ControlKind::TextBox, 120, 2400, 4005, 270, "", "バックアップ先フォルダ", 1));
  f.controls.push_back(Make("CmdBrowse", ControlKind::Button, 4200, 2415, 225, 270, "...", "フォルダ参照", 2));
  // PicProgress lies above TxtBackUpDir and LstBackUpFiles: declared after them.
  ControlSpec progress = Make("PicProgress", ControlKind::PictureBox, 210, 1680, 4005, 270, "", "", 8);
  progress.visible = false;
  progress.foreColour = 0x00C00000;
  progress.backColour = platform::kButtonFaceColour;
  progress.font = FontSpec{"ＭＳ Ｐゴシック", 9.75, false, false};
  f.controls.push_back(progress);

  f.controls.push_back(Make("chkBatchInFD", ControlKind::CheckBox, 1365, 2730, 3270, 225,
                            "全自動リストアフロッピー作成（要FD）", "詳細はヘルプをご覧ください", 9));

  // CmdCancel lies under CmdBackUp in the same rectangle; it is declared first so that
  // CmdBackUp starts on top.
  ControlSpec cancel = Make("CmdCancel", ControlKind::Button, 210, 3045, 4110, 330, "キャンセル(&C)", "", 7);
  cancel.isCancel = true;
  f.controls.push_back(cancel);
  ControlSpec backup = Make("CmdBackUp", ControlKind::Button, 210, 3045, 4110, 330, "バックアップ(&B)", "バックアップ開始", 3);
  backup.isDefault = true;
  f.controls.push_back(backup);

  ControlSpec status = Make("StatusBar", ControlKind::StatusBar, 0, 3450, 4530, 255, "", "", 5);
  status.panels = {StatusPanelSpec{1300, "", "", false},
                   StatusPanelSpec{1900, "", "ファイルサイズ (選択ファイル数)", false},
                   StatusPanelSpec{0, "", "日付", true}};
  f.controls.push_back(status);

  MenuSpec file = Item("MnuFile", "ファイル(&F)");
  file.items = {Item("MnuBackUp", "バックアップ(&B)", "Ctrl+B"), Separator("MnuLine0"),
                Item("MnuAddFiles", "追加(&A)", "Ctrl+A"),     Item("MnuDeleteFiles", "削除(&D)", "Shift+Del"),
                Separator("MnuLine1"),                         Item("MnuExit", "終了(&X)", "Ctrl+X")};
  MenuSpec listMenu = Item("MnuList", "リスト(&L)");
  listMenu.items = {Item("MnuListOpen", "開く(&O)", "Ctrl+O"),
                    Item("MnuListSave", "保存(&S)", "Ctrl+S"),
                    Separator("MnuLine2"),
                    Item("MnuListClear", "クリア(&C)"),
                    Item("MnuListSystemFile", "システムファイル(&S)"),
                    Separator("MnuLine3"),
                    Item("MnuAllSel", "すべて選択(&A)"),
                    Separator("MnuLine4"),
                    Item("MnuListTest", "正当性検査(&T)", "Ctrl+T")};
  MenuSpec setting = Item("MnuSetting", "設定(&S)");
  setting.items = {Item("MnuSettingOpen", "設定(&S)"), Separator("MnuLine5"), Item("MnuUnInstall", "アンインストール(&U)")};
  MenuSpec help = Item("MnuHelp", "ヘルプ(&H)");
  help.items = {Item("MnuHelpOpen", "ヘルプ(&H)", "F1"), Separator("MnuLine6"), Item("MnuAbout", "バージョン情報(&A)")};
  MenuSpec popup = Item("MnuPopUpMenu", "右クリックメニュー");
  popup.visible = false;
  popup.items = {Item("MnuAddFilesP", "追加(&A)"), Item("MnuDeleteFilesP", "削除(&D)"), Separator("MnuLine7"),
                 Item("MnuListClearP", "クリア(&C)"), Item("MnuAllSelP", "すべて選択(&S)")};
  f.menus = {file, listMenu, setting, help, popup};
  return f;
}

}  // namespace

const platform::FormSpec& FrmMainSpec() {
  static const platform::FormSpec design = Build();
  return design;
}

}  // namespace nemuris::app
