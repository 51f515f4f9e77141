// The main window's design: its controls, menus, toolbar and status bar as one table.
#pragma once
#include "platform/form_design.h"

namespace nemuris::app {

// Resource numbers the program carries.
inline constexpr int kIconResource = 1;
inline constexpr int kHandCursorResource = 201;
inline constexpr int kToolbarImagesResource = 300;  // 300 + image number (1 to 11)

const platform::FormSpec& FrmMainSpec();

}  // namespace nemuris::app
