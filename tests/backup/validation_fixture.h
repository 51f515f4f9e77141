// What the list validation and batch builder tests share besides the main window.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "gui/cls_progress_bar.h"
#include "app/frm_main_form.h"
#include "gui/main_window.h"
#include "tests/support/main_window_fixture.h"

namespace nemuris::testing {

inline ExpectedMessage Msg(const std::string& text, platform::MessageIcon icon,
                           platform::MessageButtons buttons = platform::MessageButtons::Ok) {
  ExpectedMessage m;
  m.text = text;
  m.icon = icon;
  m.buttons = buttons;
  return m;
}


}  // namespace nemuris::testing
