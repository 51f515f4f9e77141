// The main window's design: its controls, menus, toolbar and status bar as one table.
#pragma once
#include "gui/resource_numbers.h"
#include "platform/form_design.h"

namespace nemuris::app {

const platform::FormSpec& FrmMainSpec();

}  // namespace nemuris::app
