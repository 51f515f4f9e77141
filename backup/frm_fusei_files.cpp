#include "backup/frm_fusei_files.h"

#include "app/frm_main_form.h"
#include "core/text.h"

namespace nemuris::backup {
namespace {

using platform::ControlKind;
using platform::ControlSpec;

platform::FormSpec Build() {
  platform::FormSpec f;
  f.name = "FrmFuseiFiles";
  f.caption = "不正なファイル";
  f.clientWidth = 4425;
  f.clientHeight = 3135;
  f.systemPosition = true;
  f.border = platform::BorderStyle::FixedToolWindow;
  f.minButton = false;
  f.maxButton = false;
  f.showInTaskbar = false;
  f.iconResource = app::kIconResource;  // the main window's icon

  ControlSpec label;
  label.name = "LblMain";
  label.kind = ControlKind::Label;
  label.left = 210;
  label.top = 105;
  label.autoSize = true;
  label.tabIndex = 0;
  f.controls.push_back(label);

  ControlSpec box;
  box.name = "TxtFuseiFiles";
  box.kind = ControlKind::TextBox;
  box.left = 105;
  box.top = 525;
  box.width = 4215;
  box.height = 2115;
  box.multiLine = true;
  box.scrollBars = 3;
  box.readOnly = true;
  box.backColour = platform::kButtonFaceColour;
  box.tabIndex = 1;
  f.controls.push_back(box);

  ControlSpec ok;
  ok.name = "CmdOk";
  ok.kind = ControlKind::Button;
  ok.left = 1575;
  ok.top = 2730;
  ok.width = 1380;
  ok.height = 330;
  ok.text = "&OK";
  ok.isDefault = true;
  ok.isCancel = true;
  ok.tabIndex = 2;
  f.controls.push_back(ok);
  return f;
}

}  // namespace

const platform::FormSpec& FrmFuseiFilesSpec() {
  static const platform::FormSpec form = Build();
  return form;
}

void ShowFuseiFiles(platform::Platform& platform, const std::string& summary, const std::string& report) {
  platform::Form* self = nullptr;
  platform::FormHandlers handlers;
  handlers.click = [&self](const std::string& name, int) {
    if (name == "CmdOk" && self != nullptr) self->Close();
  };
  std::unique_ptr<platform::Form> form = platform.ui.CreateForm(FrmFuseiFilesSpec(), std::move(handlers));
  platform.ui.SetPointer(platform::Pointer::Default);
  if (!form) {
    // The entries are gone from the list either way; the user must still learn which.
    platform::MessageRequest m;
    m.text = summary + text::kCrLf + report;
    m.icon = platform::MessageIcon::Information;
    platform.ui.ShowMessage(nullptr, m);
    return;
  }
  self = form.get();
  (*form)("LblMain").SetText(summary);
  (*form)("TxtFuseiFiles").SetText(text::kCrLf + report);
  form->ShowModal();
}

}  // namespace nemuris::backup
