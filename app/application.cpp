#include "platform/program.h"

#include "app/auto_backup.h"
#include "app/frm_main.h"

namespace nemuris {

int RunNemuris(platform::Platform& platform) {
  if (const auto listPath = app::AutoBackupArguments(platform.system.CommandLineArguments())) {
    return app::RunAutoBackup(platform, *listPath);
  }
  app::FrmMain main(platform);
  if (!main.Created()) return 1;
  // A second instance or a missing archiver library ends the process before the window shows.
  if (!main.Load()) return 0;
  if (!main.Ended()) platform.ui.Run(main.Form());
  return 0;
}

}  // namespace nemuris
