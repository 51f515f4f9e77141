#include "gui/cls_progress_bar.h"

#include <algorithm>

#include "core/numbers.h"

namespace nemuris::gui {
namespace {

// True when the two captions are the same but for their digits: a count that moved on.
bool OnlyTheDigitsDiffer(const std::string& a, const std::string& b) {
  auto words = [](const std::string& s) {
    std::string out;
    for (const char c : s) {
      if (c < '0' || c > '9') out += c;
    }
    return out;
  };
  return words(a) == words(b);
}

}  // namespace

void clsProgressBar::Target(platform::Control& PicBox) {
  // The pen mode, solid fill, user scale and persistent image belong to the surface itself:
  // FillBoxNotXor draws in the NOT-XOR pen, and the toolkit keeps the picture's image.
  target_ = &PicBox;
  BarColor_ = PicBox.ForeColour();
}

void clsProgressBar::MaxValue(int32_t Value) {
  // Nothing ever asks for an empty or negative bar; treat it as "no steps" so that Plus stays
  // idle and no division by zero can happen.
  MaxValue_ = std::max<int32_t>(Value, 0);
  BarHeight_ = MaxValue_;
  BarWidth_ = MaxValue_;
  if (MaxValue_ == 0) {
    PercentFactor_ = 0;
    return;
  }
  if (target_ != nullptr) target_->SetScale(MaxValue_, MaxValue_);
  PercentFactor_ = static_cast<int32_t>(numbers::RoundHalfEven(10000.0 / MaxValue_));
}

void clsProgressBar::Percent(bool Value) {
  Percent_ = Value;
  Infomation_ = !Value;
}

void clsProgressBar::Infomation(bool Value) {
  Infomation_ = Value;
  Percent_ = !Value;
}

void clsProgressBar::Plus(int32_t Value, const std::string& InfoStr) {
  if (CurrentValue_ >= MaxValue_) return;
  if (target_ != nullptr) target_->ClearSurface();
  // Wider arithmetic, and a floor at 0 for a negative increment, keep 0 <= CurrentValue <= MaxValue.
  const int64_t reached = std::clamp<int64_t>(int64_t{CurrentValue_} + Value, 0, MaxValue_);
  CurrentValue_ = static_cast<int32_t>(reached);
  if (Percent_) {
    ShownPercent_ = CurrentValue_ == MaxValue_
                        ? 100
                        : static_cast<int32_t>(numbers::RoundHalfEven(int64_t{PercentFactor_} * CurrentValue_ / 100.0));
  }
  Redraw(CurrentValue_, InfoStr, CurrentValue_ == MaxValue_);
}

void clsProgressBar::Max(const std::string& InfoStr) {
  CurrentValue_ = MaxValue_;
  if (target_ != nullptr) target_->ClearSurface();
  if (Percent_) ShownPercent_ = 100;
  Redraw(MaxValue_, InfoStr, true);
}

void clsProgressBar::Unload() {
  if (target_ != nullptr) target_->ClearSurface();
  MaxValue_ = CurrentValue_ = BarHeight_ = BarWidth_ = PercentFactor_ = ShownPercent_ = 0;
  Percent_ = Infomation_ = false;
  drawn_ = false;
  drawnCaption_.clear();
}

void clsProgressBar::Redraw(int32_t barEnd, const std::string& InfoStr, bool finalState) {
  if (target_ == nullptr) return;
  platform::Control& s = *target_;
  std::string caption;
  if (Percent_) {
    // The number is centred on its own width; the percent sign stands to its right.
    const std::string digits = std::to_string(ShownPercent_);
    const double x = MaxValue_ / 2.0 - s.TextWidth(digits) / 2.0;
    const double y = (BarHeight_ - s.TextHeight(digits)) / 2.0;
    caption = digits + "%";
    s.DrawText(x, y, caption);
  } else if (Infomation_) {
    const double x = MaxValue_ / 2.0 - s.TextWidth(InfoStr) / 2.0;
    const double y = (BarHeight_ - s.TextHeight(InfoStr)) / 2.0;
    caption = InfoStr;
    s.DrawText(x, y, caption);
  }
  s.FillBoxNotXor(0, 0, barEnd, BarHeight_, BarColor_);
  // Show the new image without waiting for the event loop: the callers keep the thread busy
  // between their yields, and a new stage ("圧縮中...") may be followed by a call that blocks
  // for seconds, so it shows at once. Only a count moving on (the same words, other digits, or
  // the bar alone) may wait a few milliseconds for the screen's next frame; the full bar does not.
  const bool counting = drawn_ && !finalState && OnlyTheDigitsDiffer(caption, drawnCaption_);
  drawn_ = true;
  drawnCaption_ = caption;
  if (counting) {
    s.RefreshSoon();
  } else {
    s.Refresh();
  }
}

}  // namespace nemuris::gui
