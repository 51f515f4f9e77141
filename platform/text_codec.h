// Conversion between the program's UTF-8 and the system code page (932 on a Japanese system),
// in which list files, the restore batch, registry texts and archiver command lines live.
#pragma once
#include <optional>
#include <string>

namespace nemuris::platform {

class TextCodec {
 public:
  virtual ~TextCodec() = default;

  // Nothing when a character has no place in the code page: such a text is an error the
  // user sees, never a silent '?'.
  virtual std::optional<std::string> ToSystem(const std::string& utf8) = 0;
  // Nothing when the bytes are not valid in the code page.
  virtual std::optional<std::string> FromSystem(const std::string& bytes) = 0;
};

}  // namespace nemuris::platform
