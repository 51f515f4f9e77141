// FrmFuseiFiles: the report of the entries the list validation removed.
#pragma once
#include <string>

#include "platform/platform.h"

namespace nemuris::backup {

const platform::FormSpec& FrmFuseiFilesSpec();

// Shows the report modally with the summary in LblMain and the removed entries in
// TxtFuseiFiles, and returns when OK (Enter or Esc) has closed it.
void ShowFuseiFiles(platform::Platform& platform, const std::string& summary, const std::string& report);

}  // namespace nemuris::backup
