#include "backup/frm_fusei_files.h"

#include "gui/resource_numbers.h"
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
  f.iconResource = gui::kIconResource;  // the main window's icon

  ControlSpec label = platform::DesignControl("LblMain", -1, ControlKind::Label, 210, 105, 0, 0, "", 0);
  label.autoSize = true;
  f.controls.push_back(label);

  ControlSpec box = platform::DesignControl("TxtFuseiFiles", -1, ControlKind::TextBox, 105, 525, 4215, 2115, "", 1);
  box.multiLine = true;
  box.scrollBars = 3;
  box.readOnly = true;
  box.backColour = platform::kButtonFaceColour;
  f.controls.push_back(box);

  ControlSpec ok = platform::DesignControl("CmdOk", -1, ControlKind::Button, 1575, 2730, 1380, 330, "&OK", 2);
  ok.isDefault = true;
  ok.isCancel = true;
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
    platform::ShowBox(platform.ui, nullptr, summary + text::kCrLf + report, platform::MessageIcon::Information);
    return;
  }
  self = form.get();
  (*form)("LblMain").SetText(summary);
  (*form)("TxtFuseiFiles").SetText(text::kCrLf + report);
  form->ShowModal();
}

}  // namespace nemuris::backup
