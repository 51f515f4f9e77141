// The key filter of the folder text boxes: keeps a typed path in the X:\folder\folder form.
#pragma once
#include "platform/toolkit.h"

namespace nemuris::gui {

// Runs before `key` reaches `textBox`; sets it to 0 to swallow it, and may edit the text.
void FilterPathKey(platform::Control& textBox, char32_t& key, platform::Toolkit& ui);

}  // namespace nemuris::gui
