// NmcliDialer: the dial-up and VPN connections of connect and disconnect rows are
// NetworkManager connections, brought up and down by nmcli started with an argument vector.
// ListDialEntries gives the phone-book dialog the connections a connect row may name.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/batch/batch_dialer.h"

namespace kovalt {

class BatchSleeper;

// Kovalt's own limits on nmcli (nmcli's --wait is left at its default).
struct NmcliLimits {
  // "connection up": the connection's secrets are stored ...
  std::chrono::milliseconds dial{20000};
  // ... or NetworkManager may have to ask for one (an agent-owned or unsaved secret).
  std::chrono::milliseconds dial_with_secret{60000};
  // "connection show" and "connection down".
  std::chrono::milliseconds query{20000};
  // From SIGTERM to SIGKILL when nmcli is ended.
  std::chrono::milliseconds grace{2000};
  // After a hang-up.
  std::chrono::milliseconds hang_up_pause{1000};
};

class NmcliDialer final : public BatchDialer {
 public:
  // program: nmcli's file name, looked up on PATH when it holds no '/'. sleeper, when given,
  // makes the pause after a hang-up (else a plain sleep); it must outlive the dialer.
  explicit NmcliDialer(std::string program = "nmcli", BatchSleeper* sleeper = nullptr,
                       NmcliLimits limits = {});
  ~NmcliDialer() override;
  NmcliDialer(const NmcliDialer&) = delete;
  NmcliDialer& operator=(const NmcliDialer&) = delete;

  bool Dial(std::string_view entry, int confirm, BatchFrontEnd& front_end,
            std::stop_token stop) override;
  bool HangUp(int confirm, BatchFrontEnd& front_end) override;

  // The connection the last successful Dial brought up and no hang-up has taken down yet.
  const std::optional<std::string>& Connected() const { return connected_; }

 private:
  // Runs "connection down" for the held connection and forgets it; the failure text, or empty.
  std::string TakeDown();
  bool MaySecretBeAsked(const std::vector<std::string>& selector, std::stop_token stop) const;
  // The words that name the connection to nmcli: "id NAME"; or "uuid UUID" for a name that
  // begins with '-', which nmcli could take for one of its options. Empty when no connection
  // has that name (error then holds what to show).
  std::vector<std::string> Selector(const std::string& entry, std::string& error,
                                    std::stop_token stop) const;

  std::string program_;
  BatchSleeper* sleeper_;
  NmcliLimits limits_;
  std::optional<std::string> connected_;
  std::vector<std::string> connected_selector_;
};

// Returns the VPN and dial-up connections NetworkManager knows (types vpn, wireguard, gsm,
// cdma, pppoe, adsl and bluetooth), in nmcli's order without repeats; or the failure text:
// nmcli's own, else kUndefinedEntriesError (nmcli missing, or failing without a word).
DialEntries ListDialEntries(std::string_view nmcli_program = "nmcli",
                            std::chrono::milliseconds limit = std::chrono::milliseconds{20000});

// Returns the dial-up and VPN connection names of "nmcli -t -f NAME,TYPE connection show"
// output, its '\:' and '\\' escapes undone.
std::vector<std::string> ParseDialEntries(std::string_view terse_listing);

// Returns whether "nmcli -t connection show id NAME" output shows a secret NetworkManager may
// have to ask for: a password, key, PIN or VPN secret whose flags say agent-owned or not saved.
bool SecretMayBeAsked(std::string_view terse_settings);

}  // namespace kovalt
