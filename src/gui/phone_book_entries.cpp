#include "gui/phone_book_entries.h"

#if __has_include("core/batch/nmcli_dialer.h")
#include "core/batch/nmcli_dialer.h"
#define KOVALT_GUI_NMCLI 1
#endif

namespace kovalt::gui {

DialEntries PhoneBookEntries() {
#ifdef KOVALT_GUI_NMCLI
  return ListDialEntries();
#else
  // No dial-up service in this build: nothing to offer.
  return {};
#endif
}

}  // namespace kovalt::gui
