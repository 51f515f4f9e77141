// The progress display: a picture box turned into a bar with a centred caption. The bar is
// drawn after the caption in the NOT-XOR pen, so the part of the caption it covers shows
// inverted and stays readable.
#pragma once
#include <cstdint>
#include <string>

#include "platform/toolkit.h"

namespace nemuris::gui {

class clsProgressBar {
 public:
  // Binds the display to its surface. Draws nothing.
  void Target(platform::Control& PicBox);

  // Steps of a full bar; writing it sets the surface's scale but leaves CurrentValue alone, so
  // every use must have ended with Unload. A value of 0 or less leaves the display idle.
  int32_t MaxValue() const { return MaxValue_; }
  void MaxValue(int32_t Value);

  // The two caption modes; writing one sets the other to its complement.
  bool Percent() const { return Percent_; }
  void Percent(bool Value);
  bool Infomation() const { return Infomation_; }
  void Infomation(bool Value);

  // Advances by Value steps and redraws with InfoStr as the caption (information mode). Does
  // nothing once the bar is full, so a caption change on a full bar is lost.
  void Plus(int32_t Value, const std::string& InfoStr);
  // Fills the bar and redraws, even when it is already full.
  void Max(const std::string& InfoStr);
  // Clears the surface and resets every count; the surface, the bar colour and the scale stay.
  void Unload();

  // Read-outs of the state.
  int32_t CurrentValue() const { return CurrentValue_; }
  int32_t BarHeight() const { return BarHeight_; }
  int32_t BarWidth() const { return BarWidth_; }
  int32_t PercentFactor() const { return PercentFactor_; }
  int32_t ShownPercent() const { return ShownPercent_; }
  platform::Colour BarColor() const { return BarColor_; }

 private:
  // finalState: the full bar, which always shows at once.
  void Redraw(int32_t barEnd, const std::string& InfoStr, bool finalState);

  platform::Control* target_ = nullptr;
  int32_t MaxValue_ = 0;
  int32_t CurrentValue_ = 0;
  int32_t BarHeight_ = 0;
  int32_t BarWidth_ = 0;
  bool Percent_ = false;
  int32_t PercentFactor_ = 0;
  bool Infomation_ = false;
  int32_t ShownPercent_ = 0;
  platform::Colour BarColor_ = 0;
  // The caption of the last redraw since the last Unload, to tell a new stage from a count.
  bool drawn_ = false;
  std::string drawnCaption_;
};

}  // namespace nemuris::gui
