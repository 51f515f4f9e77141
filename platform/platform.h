// Every platform operation the logic uses, handed down as one bundle.
#pragma once
#include "platform/archiver_library.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/text_codec.h"
#include "platform/toolkit.h"

namespace nemuris::platform {

struct Platform {
  FileSystem& fs;
  System& system;
  Registry& registry;
  Shell& shell;
  ArchiverLibrary& archiver;
  TextCodec& codec;
  Toolkit& ui;
};

}  // namespace nemuris::platform
