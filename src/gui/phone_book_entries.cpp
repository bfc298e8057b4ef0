/*
 * Forwards the phone-book listing to ListDialEntries unchanged, failures included.
 */
#include "gui/phone_book_entries.h"

#include "core/batch/nmcli_dialer.h"

namespace kovalt::gui {

DialEntries PhoneBookEntries() { return ListDialEntries(); }

}  // namespace kovalt::gui
