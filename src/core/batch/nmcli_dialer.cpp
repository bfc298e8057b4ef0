/*
 * Runs nmcli as a child process with an argument vector to bring NetworkManager connections up and
 * down for the batch runner, and to list the connections a connect row may name. Dial first turns
 * the entry into selector words (Selector). It then reads the connection's settings to choose the
 * longer time limit when a secret may be asked for (MaySecretBeAsked), runs "connection up", and
 * keeps the name and selector. HangUp and the destructor pass the kept selector to TakeDown, which
 * forgets it before running "connection down". Terse output is split into lines by ForEachLine and
 * into fields by TerseFields.
 */
#include "core/batch/nmcli_dialer.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#include "core/batch/batch_front_end.h"
#include "core/batch/batch_sleeper.h"
#include "core/batch/dial_texts.h"
#include "platform/proc/child_process.h"

namespace kovalt {
namespace {

// The connection types a connect row may name. A bluetooth connection may be a dial-up (DUN)
// or a network (PAN) one; telling them apart takes a query per connection, so both are offered.
constexpr std::string_view kDialTypes[] = {"vpn",  "wireguard", "gsm",      "cdma",
                                           "pppoe", "adsl",      "bluetooth"};

// Strips spaces, tabs, CR and LF from both ends; empty or all-blank text gives an empty view. For
// example, " ab\n" has first 1 and last non-blank 2, so the length is 2 - 1 + 1 = 2, giving "ab".
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// The fields of one line of nmcli's terse output: split at each ':' that is not escaped, with
// "\:" and "\\" undone.
std::vector<std::string> TerseFields(std::string_view line) {
  // Starts with one empty field, so an empty line yields one empty field and a trailing ':' yields
  // a final empty one; "a\:b:c" gives "a:b" and "c".
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A backslash takes the next character literally; a backslash that is the line's last
    // character fails this test and is kept as itself by the final branch.
    if (line[i] == '\\' && i + 1 < line.size()) {
      fields.back() += line[++i];
    } else if (line[i] == ':') {
      fields.emplace_back();
    } else {
      fields.back() += line[i];
    }
  }
  return fields;
}

template <typename Each>
void ForEachLine(std::string_view text, Each each) {
  while (!text.empty()) {
    // find gives npos on a last line without '\n'; min turns that into the text's size.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // Dropping a trailing CR makes CRLF output yield the same lines as LF output.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    each(line);
    // On the last line end + 1 can pass the size, so min empties the text and ends the loop; "a\n"
    // yields only "a", with no empty line after it.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

// Secret flags 1 (agent-owned) and 2 (not saved) leave the secret to an agent, which may ask.
bool FlagsMayAsk(std::string_view value) {
  // Only leading decimal digits are read, so "1 (agent-owned)" reads as 1; text with no leading
  // digit reads as 0, which never asks.
  value = Trimmed(value);
  unsigned flags = 0;
  for (std::size_t i = 0; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    flags = flags * 10 + static_cast<unsigned>(value[i] - '0');
    // Stopping once the value passes 0xFFFF keeps a long digit run from overflowing; the test
    // below then uses the value reached so far.
    if (flags > 0xFFFF) break;
  }
  // For example, 1 or 3 may ask, while 4 alone gives 4 & 3 = 0 and does not.
  return (flags & 3U) != 0;
}

// Matching is by suffix, so any setting key ending in one of these names counts.
bool IsSecretFlagsName(std::string_view name) {
  for (std::string_view suffix : {"password-flags", "key-flags", "pin-flags", "psk-flags"}) {
    if (name.ends_with(suffix)) return true;
  }
  return false;
}

// nmcli's own errors take a line or two; a program that floods its output is cut short, so
// that the status line and the box stay readable. The cut keeps UTF-8 sequences whole.
constexpr std::size_t kMaxSaidText = 1000;

// Text of at most 1000 bytes is returned unchanged.
std::string Shortened(std::string_view text) {
  if (text.size() <= kMaxSaidText) return std::string(text);
  std::size_t cut = kMaxSaidText;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "…";
}

std::string ErrnoText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// What to show for a failed nmcli: what it said, else how it ended.
std::string FailureText(const proc::RunResult& r, std::string_view program) {
  // When nmcli could not be started, the text names the program and gives the library's message
  // for the errno.
  if (r.end == proc::RunEnd::kNotStarted) {
    return std::string(kNmcliNotStartedText) + std::string(program) + " (" +
           ErrnoText(r.start_error) + ")";
  }
  // stderr comes before stdout; both are trimmed, so output that is only blanks falls through to
  // the end status.
  if (const std::string_view err = Trimmed(r.err); !err.empty()) return Shortened(err);
  if (const std::string_view out = Trimmed(r.out); !out.empty()) return Shortened(out);
  // When nmcli said nothing, the way it ended picks the text: exit status, signal number (carried
  // in exit_status), or, for any other end, the last text.
  switch (r.end) {
    case proc::RunEnd::kExited:
      return std::string(kNmcliFailedText) + "（終了コード " + std::to_string(r.exit_status) + "）";
    case proc::RunEnd::kSignalled:
      return std::string(kNmcliFailedText) + "（シグナル " + std::to_string(r.exit_status) + "）";
    default:
      return std::string(kNmcliFailedText) + "（時間切れ）";
  }
}

proc::RunLimits Limits(std::chrono::milliseconds limit, std::chrono::milliseconds grace) {
  proc::RunLimits limits;
  limits.limit = limit;
  limits.grace = grace;
  return limits;
}

}  // namespace

NmcliDialer::NmcliDialer(std::string program, BatchSleeper* sleeper, NmcliLimits limits)
    : program_(std::move(program)), sleeper_(sleeper), limits_(limits) {}

// A connection still held when the dialer is destroyed is taken down; any exception is swallowed
// so the destructor never throws.
NmcliDialer::~NmcliDialer() {
  try {
    if (connected_) TakeDown();
  } catch (...) {
    // Nothing more can be done for the connection when the dialer goes away.
  }
}

bool NmcliDialer::Dial(std::string_view entry, int confirm, BatchFrontEnd& front_end,
                       std::stop_token stop) {
  const std::string name(entry);
  front_end.ClearStatus();
  // A non-zero confirm lets the user decline, and declining returns false without running nmcli.
  if (confirm != 0 && !front_end.Ask(kDialQuestion, name)) return false;
  front_end.ShowStatus(kDialingStatus);

  std::string text;
  // For a name beginning with '-', this runs nmcli to find the UUID; on failure the selector is
  // empty and text holds the message, shown both as status and in a box.
  const std::vector<std::string> selector = Selector(name, text, stop);
  if (selector.empty()) {
    front_end.ShowStatus(text);
    front_end.ShowMessage(text, kDialErrorCaption);
    return false;
  }
  // The settings are read before "connection up" so that a connection whose secret may be asked
  // for gets dial_with_secret (60 s by default) instead of dial (20 s); a failed read gives the
  // shorter limit.
  const std::chrono::milliseconds limit =
      MaySecretBeAsked(selector, stop) ? limits_.dial_with_secret : limits_.dial;
  std::vector<std::string> up = {"connection", "up"};
  up.insert(up.end(), selector.begin(), selector.end());
  const proc::RunResult r = proc::RunProcess(program_, up, Limits(limit, limits_.grace), stop);
  if (r.Succeeded()) {
    // Only a successful up records the connection, and HangUp and the destructor act only while
    // connected_ holds a value.
    connected_ = name;
    connected_selector_ = selector;
    front_end.ShowStatus(kConnectedStatus);
    return true;
  }

  // A timed-out or stopped up gets the time-out text; the down below runs only when a process id
  // was recorded.
  if (r.end == proc::RunEnd::kTimedOut || r.end == proc::RunEnd::kStopped) {
    text = kDialTimeoutText;
    // Ending nmcli does not end the activation it asked NetworkManager for.
    if (r.pid > 0) {
      std::vector<std::string> down = {"connection", "down"};
      down.insert(down.end(), selector.begin(), selector.end());
      // The down runs with the query limit and no stop token, so the stop that ended the up does
      // not also cut this cleanup short; its result is ignored.
      proc::RunProcess(program_, down, Limits(limits_.query, limits_.grace));
    }
  } else {
    text = FailureText(r, program_);
  }
  front_end.ShowStatus(text);
  front_end.ShowMessage(text, kDialErrorCaption);
  return false;
}

bool NmcliDialer::HangUp(int confirm, BatchFrontEnd& front_end) {
  // With nothing connected the hang-up counts as done; a declined confirmation also returns true
  // and keeps the connection.
  if (!connected_) return true;
  if (confirm != 0 && !front_end.Ask(kHangUpQuestion, kConfirmCaption)) return true;
  const std::string failure = TakeDown();
  front_end.ShowStatus(failure.empty() ? std::string(kHungUpStatus) : failure);
  // The pause follows the down whether or not it succeeded; the sleeper gets a fresh stop token,
  // so the pause always runs in full.
  if (sleeper_ != nullptr) {
    sleeper_->SleepFor(limits_.hang_up_pause, std::stop_token());
  } else {
    std::this_thread::sleep_for(limits_.hang_up_pause);
  }
  return failure.empty();
}

std::string NmcliDialer::TakeDown() {
  // The connection is forgotten before nmcli runs, so a failed down is not tried again by the
  // destructor.
  connected_.reset();
  std::vector<std::string> down = {"connection", "down"};
  const std::vector<std::string> selector = std::exchange(connected_selector_, {});
  down.insert(down.end(), selector.begin(), selector.end());
  const proc::RunResult r = proc::RunProcess(program_, down, Limits(limits_.query, limits_.grace));
  return r.Succeeded() ? std::string() : FailureText(r, program_);
}

std::vector<std::string> NmcliDialer::Selector(const std::string& entry, std::string& error,
                                               std::stop_token stop) const {
  // A name that does not begin with '-' becomes "id NAME" without running nmcli.
  if (!entry.starts_with('-')) return {"id", entry};
  const std::vector<std::string> list = {"-t", "-f", "NAME,UUID", "connection", "show"};
  const proc::RunResult r =
      proc::RunProcess(program_, list, Limits(limits_.query, limits_.grace), std::move(stop));
  if (!r.Succeeded()) {
    error = FailureText(r, program_);
    return {};
  }
  std::vector<std::string> selector;
  ForEachLine(r.out, [&](std::string_view line) {
    std::vector<std::string> fields = TerseFields(line);
    // The first line whose name matches exactly wins. A UUID that is empty or begins with '-' is
    // refused, so it too cannot be read as an option.
    if (selector.empty() && fields.size() == 2 && fields[0] == entry && !fields[1].empty() &&
        !fields[1].starts_with('-')) {
      selector = {"uuid", std::move(fields[1])};
    }
  });
  if (selector.empty()) error = std::string(kUnknownConnectionText) + entry;
  return selector;
}

bool NmcliDialer::MaySecretBeAsked(const std::vector<std::string>& selector,
                                   std::stop_token stop) const {
  // Lists every setting of the connection as terse key:value lines for SecretMayBeAsked.
  std::vector<std::string> show = {"-t", "connection", "show"};
  show.insert(show.end(), selector.begin(), selector.end());
  const proc::RunResult r =
      proc::RunProcess(program_, show, Limits(limits_.query, limits_.grace), std::move(stop));
  // Any failure to read the settings, a stop included, counts as no secret.
  return r.Succeeded() && SecretMayBeAsked(r.out);
}

DialEntries ListDialEntries(std::string_view nmcli_program, std::chrono::milliseconds limit) {
  const std::vector<std::string> list = {"-t", "-f", "NAME,TYPE", "connection", "show"};
  const proc::RunResult r =
      proc::RunProcess(std::string(nmcli_program), list, Limits(limit, NmcliLimits{}.grace));
  DialEntries entries;
  if (r.Succeeded()) {
    entries.names = ParseDialEntries(r.out);
  } else if (const std::string_view err = Trimmed(r.err);
             r.end != proc::RunEnd::kNotStarted && !err.empty()) {
    entries.error = Shortened(err);
  } else {
    entries.error = kUndefinedEntriesError;
  }
  return entries;
}

std::vector<std::string> ParseDialEntries(std::string_view terse_listing) {
  std::vector<std::string> names;
  ForEachLine(terse_listing, [&](std::string_view line) {
    std::vector<std::string> fields = TerseFields(line);
    // Lines without exactly two fields, or with an empty name, are skipped.
    if (fields.size() != 2 || fields[0].empty()) return;
    if (std::find(std::begin(kDialTypes), std::end(kDialTypes), fields[1]) ==
        std::end(kDialTypes)) {
      return;
    }
    // A name shared by two connections appears once, at its first place; the linear search keeps
    // nmcli's order.
    if (std::find(names.begin(), names.end(), fields[0]) == names.end()) {
      names.push_back(std::move(fields[0]));
    }
  });
  return names;
}

bool SecretMayBeAsked(std::string_view terse_settings) {
  bool may_ask = false;
  ForEachLine(terse_settings, [&](std::string_view line) {
    // Only the first ':' separates key from value; TerseFields then undoes the value's escapes,
    // and its first field is the value up to the next unescaped ':'.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view key = line.substr(0, colon);
    const std::string value = TerseFields(line.substr(colon + 1)).front();
    if (key == "vpn.data") {
      // "name = value" items separated by ", "; the plugin's secrets have "<secret>-flags".
      std::string_view items = value;
      while (!items.empty()) {
        // For example, "user = a, password-flags = 1" splits into "user = a" and " password-flags
        // = 1"; the second item's trimmed key ends in "-flags", and its value 1 may ask.
        const std::size_t comma = std::min(items.find(','), items.size());
        const std::string_view item = items.substr(0, comma);
        const std::size_t equals = item.find('=');
        if (equals != std::string_view::npos &&
            Trimmed(item.substr(0, equals)).ends_with("-flags") &&
            FlagsMayAsk(item.substr(equals + 1))) {
          may_ask = true;
        }
        items.remove_prefix(std::min(comma + 1, items.size()));
      }
    } else if (IsSecretFlagsName(key) && FlagsMayAsk(value)) {
      may_ask = true;
    }
  });
  // Every line is scanned even after a match; the result is true when any line may ask.
  return may_ask;
}

}  // namespace kovalt
