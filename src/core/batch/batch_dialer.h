// Dial-up and VPN connections of connect and disconnect rows. On Linux they are
// NetworkManager connections (NmcliDialer); tests put a recorder in its place.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace kovalt {

class BatchFrontEnd;

class BatchDialer {
 public:
  // Hangs up, without asking, a connection this dialer brought up and still holds.
  virtual ~BatchDialer() = default;

  // Brings the entry up. With confirm not 0 the user is asked first (through front_end);
  // Cancel fails the dial without a message. Status texts go to front_end. Returns true when
  // the entry is up; otherwise the failure has been shown (its own box, then the caller shows
  // "Connect Modem/VPN Error!").
  virtual bool Dial(std::string_view entry, int confirm, BatchFrontEnd& front_end,
                    std::stop_token stop) = 0;

  // Takes down the connection the last successful Dial brought up; nothing when there is
  // none. With confirm not 0 the user is asked first. Returns false when the connection could
  // not be taken down (the failure has been shown); a "No" keeps the connection and is no
  // failure.
  virtual bool HangUp(int confirm, BatchFrontEnd& front_end) = 0;
};

// The entries the phone-book dialog offers, or the failure text to show.
struct DialEntries {
  std::vector<std::string> names;
  std::string error;  // empty on success
};

}  // namespace kovalt
