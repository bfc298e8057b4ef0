// The dial-up and VPN entries the phone-book dialog offers.
#pragma once

#include "core/batch/batch_dialer.h"

namespace kovalt::gui {

// Lists the entries now; a failure comes back as the text to show.
DialEntries PhoneBookEntries();

}  // namespace kovalt::gui
