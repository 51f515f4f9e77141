#include "app/frm_about.h"

#include "app/frm_main_form.h"

namespace nemuris::app {
namespace {

using platform::ControlKind;
using platform::ControlSpec;
using platform::FontSpec;

constexpr platform::Colour kRed = 0x000000FF;
constexpr platform::Colour kBlue = 0x00FF0000;
constexpr const char* kMailAddress = "kumotobi@pelorin.example";
constexpr const char* kHomePage = "http://www.pelorin.example/";

ControlSpec Label(const char* name, int left, int top, const char* text) {
  ControlSpec c = platform::DesignControl(name, -1, ControlKind::Label, left, top, 0, 0, text);
  c.autoSize = true;
  return c;
}

ControlSpec Link(const char* name, int top, const char* text, const char* tooltip) {
  ControlSpec c = Label(name, 480, top, text);
  c.tooltip = tooltip;
  c.foreColour = kBlue;
  c.font = FontSpec{"ＭＳ Ｐゴシック", 9, true, false};
  c.resource = gui::kHandCursorResource;
  return c;
}

platform::FormSpec Build() {
  platform::FormSpec f;
  f.name = "FrmAbout";
  f.caption = "バージョン情報";
  f.clientWidth = 3900;
  f.clientHeight = 2595;
  f.left = 4485;
  f.top = 2070;
  f.clientPosition = true;
  f.border = platform::BorderStyle::FixedToolWindow;
  f.showInTaskbar = false;

  ControlSpec icon = platform::DesignControl("ImgIcon", -1, ControlKind::Image, 180, 180, 480, 480);
  icon.resource = gui::kIconResource;
  f.controls.push_back(icon);
  ControlSpec title = Label("LblTitle", 840, 240, "ねむりす");
  title.font = FontSpec{"ＭＳ Ｐゴシック", 20.25, false, false};
  f.controls.push_back(title);
  f.controls.push_back(Label("LblVersion", 1575, 720, "その 2.44"));
  ControlSpec credit = Label("LblCredit", 525, 1050, "(C) Kumotobi / Pelorin Studio");
  credit.font = FontSpec{"ＭＳ Ｐゴシック", 9.75, false, false};
  f.controls.push_back(credit);
  f.controls.push_back(Link("LblEmail", 1545, kMailAddress, "バグや要望、感想などお気軽に"));
  f.controls.push_back(Link("LblHpa", 1785, kHomePage, "ぜひ来てください"));
  ControlSpec ok = platform::DesignControl("CmdOK", -1, ControlKind::Button, 1365, 2205, 1170, 300, "&OK", 0);
  ok.isDefault = true;
  ok.isCancel = true;
  f.controls.push_back(ok);
  return f;
}

bool Ask(gui::MainWindow& w, platform::Form& box, const std::string& text, const std::string& title) {
  platform::MessageRequest q;
  q.text = text;
  q.title = title;
  q.icon = platform::MessageIcon::Question;
  q.buttons = platform::MessageButtons::YesNo;
  return w.platform.ui.ShowMessage(&box, q) == platform::MessageAnswer::Yes;
}

}  // namespace

const platform::FormSpec& FrmAboutSpec() {
  static const platform::FormSpec design = Build();
  return design;
}

void ShowAboutBox(gui::MainWindow& w) {
  std::unique_ptr<platform::Form> box;
  platform::FormHandlers h;
  // The link under the mouse turns red, the other blue; the box's background makes both blue.
  h.mouseMove = [&](const std::string& name, int, double, double) {
    (*box)("LblHpa").SetForeColour(name == "LblHpa" ? kRed : kBlue);
    (*box)("LblEmail").SetForeColour(name == "LblEmail" ? kRed : kBlue);
  };
  h.click = [&](const std::string& name, int) {
    if (name == "CmdOK") {
      box->Close();
    } else if (name == "LblHpa") {
      if (Ask(w, *box, "Pelorin Studio\r\nにジャンプしますか？", "Pelorin Studio")) {
        w.platform.shell.Execute(0, "open", (*box)("LblHpa").Text(), "", "", platform::kShowNormal);
      }
    } else if (name == "LblEmail") {
      if (Ask(w, *box, "作者にメールを書きますか？", "メール")) {
        w.platform.shell.Execute(0, "open", "mailto:" + (*box)("LblEmail").Text(), "", "", platform::kShowNormal);
      }
    }
  };
  box = w.platform.ui.CreateForm(FrmAboutSpec(), h);
  if (box == nullptr) return;
  box->ShowModal();
}

}  // namespace nemuris::app
