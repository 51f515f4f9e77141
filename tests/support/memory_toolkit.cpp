#include "tests/support/memory_toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/text.h"

namespace nemuris::testing {
namespace {

// Character cell of the in-memory font, in twips: wide enough to make widths differ by text.
constexpr double kCharWidthTwips = 120;
constexpr double kCharHeightTwips = 180;

std::string Num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

const char* IconName(platform::MessageIcon icon) {
  switch (icon) {
    case platform::MessageIcon::Error: return "error";
    case platform::MessageIcon::Warning: return "warning";
    case platform::MessageIcon::Question: return "question";
    case platform::MessageIcon::Information: return "information";
    default: return "none";
  }
}

}  // namespace

MemoryControl::MemoryControl(MemoryForm& form, const platform::ControlSpec& design)
    : form_(form),
      design_(design),
      text_(design.text),
      visible_(design.visible),
      enabled_(design.enabled),
      left_(design.left),
      top_(design.top),
      width_(design.width),
      height_(design.height),
      foreColour_(design.foreColour),
      value_(design.value) {
  for (const auto& p : design.panels) panels_.push_back(p.text);
  if (design.kind == platform::ControlKind::Label && design.autoSize) {
    width_ = static_cast<int>(text::CharCount(text_) * kCharWidthTwips);
    height_ = static_cast<int>(kCharHeightTwips);
  }
  zOrder_ = form.NextZ();
}

void MemoryControl::SetText(const std::string& text) {
  text_ = design_.maxLength > 0 ? text::CharLeft(text, design_.maxLength) : text;
  selStart_ = std::min<int>(selStart_, static_cast<int>(text::CharCount(text_)));
  selLength_ = 0;
}

void MemoryControl::Move(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void MemoryControl::ZOrderTop() { zOrder_ = form_.NextZ(); }

void MemoryControl::ZOrderBottom() { zOrder_ = form_.NextBottomZ(); }

void MemoryControl::SetFocus() { form_.SetFocusName(design_.index >= 0 ? design_.name + "(" + std::to_string(design_.index) + ")" : design_.name); }

bool MemoryControl::HasFocus() const {
  return form_.FocusName() == (design_.index >= 0 ? design_.name + "(" + std::to_string(design_.index) + ")" : design_.name);
}

void MemoryControl::SetSelStart(int start) {
  const int len = static_cast<int>(text::CharCount(text_));
  selStart_ = std::clamp(start, 0, len);
  selLength_ = 0;
}

void MemoryControl::SetSelLength(int length) {
  const int len = static_cast<int>(text::CharCount(text_));
  selLength_ = std::clamp(length, 0, len - selStart_);
}

void MemoryControl::SetValue(int value) {
  value_ = value;
  // Selecting an option button clears the others of its group in the same container.
  if (design_.kind == platform::ControlKind::OptionButton && value != 0) {
    for (const auto& c : form_.Design().controls) {
      if (c.kind == platform::ControlKind::OptionButton && c.name == design_.name && c.index != design_.index &&
          c.container == design_.container && c.containerIndex == design_.containerIndex) {
        static_cast<MemoryControl&>(form_(c.name, c.index)).value_ = 0;
      }
    }
  }
}

std::string MemoryControl::List(int index) const {
  return index >= 0 && index < ListCount() ? items_[static_cast<size_t>(index)] : std::string();
}

void MemoryControl::AddItem(const std::string& text) {
  items_.push_back(text);
  selected_.push_back(false);
  ListChanged();
}

void MemoryControl::RemoveItem(int index) {
  if (index < 0 || index >= ListCount()) return;
  items_.erase(items_.begin() + index);
  selected_.erase(selected_.begin() + index);
  if (listIndex_ >= ListCount()) listIndex_ = ListCount() - 1;
  ListChanged();
}

void MemoryControl::Clear() {
  items_.clear();
  selected_.clear();
  listIndex_ = -1;
  ListChanged();
}

void MemoryControl::ListChanged() {
  if (updateDepth_ == 0) ++listRepaints_;
}

void MemoryControl::BeginUpdate() { ++updateDepth_; }

void MemoryControl::EndUpdate() {
  if (updateDepth_ == 0) throw std::logic_error(design_.name + ": EndUpdate without BeginUpdate");
  if (--updateDepth_ == 0) ++listRepaints_;
}

bool MemoryControl::Selected(int index) const {
  return index >= 0 && index < ListCount() && selected_[static_cast<size_t>(index)];
}

void MemoryControl::SetSelected(int index, bool selected) {
  if (index == -1) {
    std::fill(selected_.begin(), selected_.end(), selected);
  } else if (index >= 0 && index < ListCount()) {
    selected_[static_cast<size_t>(index)] = selected;
  }
  ListChanged();
}

void MemoryControl::SetListIndex(int index) { listIndex_ = std::clamp(index, -1, ListCount() - 1); }

void MemoryControl::SelectTab(int index) { tab_ = index; }

std::string MemoryControl::PanelText(int panel) const {
  return panel >= 0 && panel < static_cast<int>(panels_.size()) ? panels_[static_cast<size_t>(panel)] : std::string();
}

void MemoryControl::SetPanelText(int panel, const std::string& text) {
  if (panel >= 0 && panel < static_cast<int>(panels_.size())) panels_[static_cast<size_t>(panel)] = text;
}

void MemoryControl::SetScale(double width, double height) {
  scaleWidth_ = width;
  scaleHeight_ = height;
}

void MemoryControl::ClearSurface() {
  drawing_.clear();
  drawLog_.push_back("cls");
}

double MemoryControl::TextWidth(const std::string& text) const {
  const double units = scaleWidth_ > 0 && width_ > 0 ? scaleWidth_ / width_ : 1;
  return text::CharCount(text) * kCharWidthTwips * units;
}

double MemoryControl::TextHeight(const std::string&) const {
  const double units = scaleHeight_ > 0 && height_ > 0 ? scaleHeight_ / height_ : 1;
  return kCharHeightTwips * units;
}

void MemoryControl::DrawText(double x, double y, const std::string& text) {
  const std::string op = "text " + Num(x) + " " + Num(y) + " " + text;
  drawing_.push_back(op);
  drawLog_.push_back(op);
}

void MemoryControl::FillBoxNotXor(double x1, double y1, double x2, double y2, platform::Colour colour) {
  std::ostringstream s;
  s << "box " << Num(x1) << " " << Num(y1) << " " << Num(x2) << " " << Num(y2) << " 0x" << std::hex << colour;
  drawing_.push_back(s.str());
  drawLog_.push_back(s.str());
}

void MemoryControl::Refresh() { drawLog_.push_back("refresh"); }
void MemoryControl::RefreshSoon() { drawLog_.push_back("refresh soon"); }

MemoryForm::MemoryForm(MemoryToolkit& toolkit, const platform::FormSpec& design, platform::FormHandlers handlers)
    : toolkit_(toolkit), design_(design), handlers_(std::move(handlers)), left_(design.left), top_(design.top) {
  for (const auto& c : design_.controls) controls_[Key(c.name, c.index)] = std::make_unique<MemoryControl>(*this, c);
  std::function<void(const std::vector<platform::MenuSpec>&)> walk = [&](const std::vector<platform::MenuSpec>& menus) {
    for (const auto& m : menus) {
      menuVisible_[m.name] = m.visible;
      walk(m.items);
    }
  };
  walk(design_.menus);
  toolkit_.openForms.push_back(this);
}

MemoryForm::~MemoryForm() {
  auto& forms = toolkit_.openForms;
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

std::string MemoryForm::Key(const std::string& name, int index) {
  return index >= 0 ? name + "(" + std::to_string(index) + ")" : name;
}

platform::Control& MemoryForm::operator()(const std::string& name, int index) { return Get(name, index); }

MemoryControl& MemoryForm::Get(const std::string& name, int index) {
  auto it = controls_.find(Key(name, index));
  if (it == controls_.end()) {
    ADD_FAILURE() << design_.name << " has no control " << Key(name, index);
    throw std::out_of_range("no control " + Key(name, index));
  }
  return *it->second;
}

void MemoryForm::ShowModal() {
  shown_ = true;
  toolkit_.modalForms.push_back(design_.name);
  auto it = toolkit_.onModal.find(design_.name);
  if (it == toolkit_.onModal.end()) {
    ADD_FAILURE() << "form " << design_.name << " was shown modally with no script for it";
  } else {
    it->second(*this);
  }
  open_ = false;
}

bool MemoryForm::RequestClose() {
  if (handlers_.queryClose && !handlers_.queryClose()) return false;
  open_ = false;
  return true;
}

bool MemoryForm::MenuVisible(const std::string& menu) const {
  auto it = menuVisible_.find(menu);
  return it != menuVisible_.end() && it->second;
}

double MemoryForm::TextWidthTwips(const std::string& text) const { return text::CharCount(text) * kCharWidthTwips; }

void MemoryForm::Click(const std::string& name, int index) {
  MemoryControl& c = Get(name, index);
  if (!c.Enabled()) return;
  if (c.Design().kind == platform::ControlKind::CheckBox) c.SetValue(c.Value() ? 0 : 1);
  if (c.Design().kind == platform::ControlKind::OptionButton) c.SetValue(1);
  if (handlers_.click) handlers_.click(name, index);
}

void MemoryForm::ChooseMenu(const std::string& menu) {
  if (handlers_.menu) handlers_.menu(menu);
}

void MemoryForm::ClickToolbar(int button) {
  if (handlers_.toolbarButton) handlers_.toolbarButton(button);
}

void MemoryForm::Type(const std::string& name, char32_t key) {
  MemoryControl& c = Get(name);
  if (handlers_.keyPress) handlers_.keyPress(name, -1, key);
  if (key == 0) return;
  const std::string text = c.Text();
  const int start = c.SelStart(), length = c.SelLength();
  if (key == 8) {  // Backspace
    if (length > 0) {
      c.SetText(text::CharLeft(text, start) + text::CharMid(text, start + length));
      c.SetSelStart(start);
    } else if (start > 0) {
      c.SetText(text::CharLeft(text, start - 1) + text::CharMid(text, start));
      c.SetSelStart(start - 1);
    }
    return;
  }
  if (key < 32) return;
  std::string ch;
  if (key < 0x80) {
    ch = std::string(1, static_cast<char>(key));
  } else if (key < 0x800) {
    ch = {static_cast<char>(0xC0 | (key >> 6)), static_cast<char>(0x80 | (key & 0x3F))};
  } else {
    ch = {static_cast<char>(0xE0 | (key >> 12)), static_cast<char>(0x80 | ((key >> 6) & 0x3F)),
          static_cast<char>(0x80 | (key & 0x3F))};
  }
  const std::string edited = text::CharLeft(text, start) + ch + text::CharMid(text, start + length);
  if (c.Design().maxLength > 0 && static_cast<int>(text::CharCount(edited)) > c.Design().maxLength) return;
  c.SetText(edited);
  c.SetSelStart(start + 1);
}

void MemoryForm::PressEnter() {
  for (const auto& design : design_.controls) {
    if (design.isDefault) {
      MemoryControl& c = Get(design.name, design.index);
      if (c.Visible() && c.Enabled()) Click(design.name, design.index);
      return;
    }
  }
}

void MemoryForm::PressEsc() {
  // The cancel button answers Esc even while another control covers it.
  for (const auto& design : design_.controls) {
    if (design.isCancel) {
      if (Get(design.name, design.index).Enabled()) Click(design.name, design.index);
      return;
    }
  }
}

void MemoryForm::PressTab(bool backwards) {
  using platform::ControlKind;
  auto shown = [this](const platform::ControlSpec& c) {
    for (const platform::ControlSpec* at = &c;;) {
      const MemoryControl& control = Get(at->name, at->index);
      if (!control.Visible()) return false;
      if (at->container.empty()) return true;
      at = &Get(at->container, at->containerIndex).Design();
    }
  };
  std::vector<const platform::ControlSpec*> stops;
  for (const auto& c : design_.controls) {
    if (c.tabIndex < 0 || c.kind == ControlKind::Label || c.kind == ControlKind::Frame ||
        c.kind == ControlKind::PictureBox || c.kind == ControlKind::StatusBar || c.kind == ControlKind::Toolbar ||
        c.kind == ControlKind::Image) {
      continue;
    }
    if (!Get(c.name, c.index).Enabled() || !shown(c)) continue;
    stops.push_back(&c);
  }
  if (stops.empty()) return;
  std::stable_sort(stops.begin(), stops.end(),
                   [](const platform::ControlSpec* a, const platform::ControlSpec* b) { return a->tabIndex < b->tabIndex; });
  size_t at = stops.size();
  for (size_t i = 0; i < stops.size(); ++i) {
    if (Get(stops[i]->name, stops[i]->index).HasFocus()) at = i;
  }
  const size_t n = stops.size();
  const size_t next = at == n ? (backwards ? n - 1 : 0) : (backwards ? (at + n - 1) % n : (at + 1) % n);
  Get(stops[next]->name, stops[next]->index).SetFocus();
}

void MemoryForm::Drop(const std::string& name, const std::vector<std::string>& files) {
  if (handlers_.drop) handlers_.drop(name, files);
}

void MemoryForm::MouseDown(const std::string& name, platform::MouseButton button, double x, double y) {
  if (handlers_.mouseDown) handlers_.mouseDown(name, -1, button, x, y);
}

void MemoryForm::MouseMove(const std::string& name, double x, double y) {
  if (handlers_.mouseMove) handlers_.mouseMove(name, -1, x, y);
}

void MemoryForm::SelectEntries(const std::string& name, const std::vector<int>& entries, int current) {
  MemoryControl& c = Get(name);
  c.SetSelected(-1, false);
  for (int e : entries) c.SetSelected(e, true);
  c.SetListIndex(current);
  if (handlers_.selectionChange) handlers_.selectionChange(name, -1);
}

MemoryToolkit::~MemoryToolkit() {
  for (const auto& m : expected_) ADD_FAILURE() << "message box never shown: " << m.text;
}

std::unique_ptr<platform::Form> MemoryToolkit::CreateForm(const platform::FormSpec& design, platform::FormHandlers handlers) {
  if (faults_.Hit("ui.CreateForm")) return nullptr;
  return std::make_unique<MemoryForm>(*this, design, std::move(handlers));
}

platform::MessageAnswer MemoryToolkit::ShowMessage(platform::Form*, const platform::MessageRequest& request) {
  shownMessages.push_back(request);
  if (expected_.empty()) {
    if (acceptUnexpectedMessages) {
      return request.buttons == platform::MessageButtons::Ok || request.buttons == platform::MessageButtons::OkCancel
                 ? platform::MessageAnswer::Ok
                 : platform::MessageAnswer::Yes;
    }
    ADD_FAILURE() << "unexpected message box: " << request.text << " [" << IconName(request.icon) << "]";
    return request.buttons == platform::MessageButtons::Ok ? platform::MessageAnswer::Ok : platform::MessageAnswer::Cancel;
  }
  ExpectedMessage want = expected_.front();
  expected_.pop_front();
  EXPECT_EQ(want.text, request.text);
  EXPECT_EQ(IconName(want.icon), std::string(IconName(request.icon))) << request.text;
  EXPECT_EQ(static_cast<int>(want.buttons), static_cast<int>(request.buttons)) << request.text;
  EXPECT_EQ(want.defaultButton, request.defaultButton) << request.text;
  if (!want.title.empty()) {
    EXPECT_EQ(want.title, request.title) << request.text;
  }
  if (want.then) want.then();
  return want.answer;
}

platform::FileDialogResult MemoryToolkit::ShowFileDialog(platform::Form*, const platform::FileDialogRequest& request) {
  fileDialogRequests.push_back(request);
  if (faults_.Hit("ui.ShowFileDialog")) {
    // The dialog could not be created (CDERR_INITIALIZATION); the user never saw it, so the
    // scripted answer stays for the next one.
    platform::FileDialogResult failed;
    failed.outcome = platform::FileDialogResult::Outcome::Failed;
    failed.errorCode = 2;
    return failed;
  }
  if (fileDialogAnswers.empty()) {
    if (acceptUnexpectedMessages) return {};
    ADD_FAILURE() << "unexpected file dialog: " << request.title;
    return {};
  }
  platform::FileDialogResult r = fileDialogAnswers.front();
  fileDialogAnswers.pop_front();
  return r;
}

void MemoryToolkit::DoEvents() {
  ++yields;
  if (onDoEvents) onDoEvents(yields);
}

void MemoryToolkit::Run(platform::Form& mainForm) {
  if (onRun) onRun(static_cast<MemoryForm&>(mainForm));
}

}  // namespace nemuris::testing
