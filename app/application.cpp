#include "app/application.h"

#include "app/frm_main_form.h"

namespace nemuris::app {

int RunNemuris(platform::Platform& platform) {
  platform::Form* mainForm = nullptr;
  platform::FormHandlers handlers;
  handlers.menu = [&](const std::string& menu) {
    if (menu == "MnuExit" && mainForm != nullptr) mainForm->RequestClose();
  };
  handlers.queryClose = [] { return true; };
  std::unique_ptr<platform::Form> form = platform.ui.CreateForm(FrmMainSpec(), handlers);
  mainForm = form.get();
  form->Show();
  platform.ui.Run(*form);
  return 0;
}

}  // namespace nemuris::app
