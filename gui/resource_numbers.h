// Resource numbers the program carries, shared by every window that shows them.
#pragma once

namespace nemuris::gui {

inline constexpr int kIconResource = 1;
inline constexpr int kHandCursorResource = 201;
inline constexpr int kToolbarImagesResource = 300;  // 300 + image number (1 to 11)

}  // namespace nemuris::gui
