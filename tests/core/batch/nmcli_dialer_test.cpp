/*
 * Tests NmcliDialer and the listing helpers by pointing them at a generated shell script that
 * plays nmcli: the script logs each call's arguments and answers each kind of call with a shell
 * command taken from FakeBehaviour. FakeFrontEnd records everything shown or asked as tagged
 * strings. RecordingSleeper records each requested pause without waiting. Together they let a test
 * compare the exact sequence the user would see, the argument vectors nmcli received, and the
 * pauses taken. ShortLimits keeps the dial limit under a second, so timeout cases finish quickly.
 * The last two tests call ParseDialEntries and SecretMayBeAsked directly on text.
 */
#include "core/batch/nmcli_dialer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/batch/batch_front_end.h"
#include "core/batch/batch_sleeper.h"
#include "core/batch/dial_texts.h"
#include "platform/fs/user_folders.h"

namespace kovalt {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Calls = std::vector<std::vector<std::string>>;
namespace stdfs = std::filesystem;

// Records what the dialer shows and asks, in order, as "status:", "message:", "ask:" and
// "clear" lines; every question gets `answer`.
class FakeFrontEnd : public BatchFrontEnd {
 public:
  // The value every Ask returns; a test sets it to false to act as a user who declines the
  // question.
  bool answer = true;
  // Tests compare this whole vector, so an extra ClearStatus, status line or message anywhere in
  // the sequence fails the expectation.
  std::vector<std::string> shown;

  // The batch-table operations get fixed answers and are not recorded; only status, message and
  // question calls leave a trace in shown.
  bool OpenSettings(std::size_t, const BatchRow&) override { return false; }
  std::shared_ptr<BatchRunEvent> StartRun(std::size_t, const BatchRow&) override { return {}; }
  bool WriteCsv(std::size_t, const BatchRow&) override { return false; }
  void SelectRow(std::size_t) override {}
  void ShowStatus(std::string_view text) override { shown.push_back("status:" + S(text)); }
  void ShowStatusLine(std::string_view text) override { shown.push_back("line:" + S(text)); }
  void ClearStatus() override { shown.push_back("clear"); }
  void ShowMessage(std::string_view text, std::string_view caption) override {
    shown.push_back("message:" + S(text) + "|" + S(caption));
  }
  bool Ask(std::string_view text, std::string_view caption) override {
    shown.push_back("ask:" + S(text) + "|" + S(caption));
    return answer;
  }
  void LogEvent(std::string_view) override {}

 private:
  // Copies the view into a std::string so each tag can be joined to it with '+'.
  static std::string S(std::string_view text) { return std::string(text); }
};

// Returns true at once instead of waiting, so a hang-up's pause costs no test time and its length
// (1000ms) can still be checked.
class RecordingSleeper : public BatchSleeper {
 public:
  std::vector<std::chrono::milliseconds> sleeps;
  bool SleepFor(std::chrono::milliseconds duration, std::stop_token) override {
    sleeps.push_back(duration);
    return true;
  }
};

// What the fake nmcli does for each kind of call; every call's argument vector is recorded.
struct FakeBehaviour {
  // Both defaults print a success line and exit 0, so a dial and a hang-up succeed unless a test
  // overrides them.
  std::string up = "echo 'Connection successfully activated'";
  std::string down = "echo 'Connection successfully deactivated'";
  // ':' is the shell's no-op: it prints nothing and exits 0, which gives an empty listing or empty
  // settings.
  std::string show = ":";  // the settings of one connection
  std::string list = ":";  // the NAME,TYPE listing
  std::string uuids = ":";  // the NAME,UUID listing
};

class NmcliDialerTest : public ::testing::Test {
 protected:
  stdfs::path Dir() { return dir_.Path(); }

  // Writes Dir()/name as a fake nmcli and returns its path.
  std::string WriteFake(const FakeBehaviour& b, const std::string& name = "fake-nmcli") {
    // Each argument is logged followed by byte 0x1F, then a newline ends the call, so an argument
    // holding spaces, quotes or '$(...)' reads back as one field. The case statement matches on
    // "$*", all arguments joined by spaces, to choose the behaviour. Any other argument shape
    // prints "unexpected call" to stderr and exits 99, so a changed command line shows up as a
    // dial failure.
    const stdfs::path script = Dir() / name;
    const std::string log = CallLog().string();
    std::ofstream(script) << "#!/bin/sh\n"
                          << "for a in \"$@\"; do printf '%s\\037' \"$a\"; done >> '" << log
                          << "'\nprintf '\\n' >> '" << log << "'\n"
                          << "case \"$*\" in\n"
                          << "  'connection up id '*|'connection up uuid '*) " << b.up << " ;;\n"
                          << "  'connection down id '*|'connection down uuid '*) " << b.down
                          << " ;;\n"
                          << "  '-t connection show id '*|'-t connection show uuid '*) " << b.show
                          << " ;;\n"
                          << "  '-t -f NAME,TYPE connection show') " << b.list << " ;;\n"
                          << "  '-t -f NAME,UUID connection show') " << b.uuids << " ;;\n"
                          << "  *) echo \"unexpected call: $*\" >&2; exit 99 ;;\n"
                          << "esac\n";
    ::chmod(script.c_str(), 0755);
    return script.string();
  }

  // Every script a test writes lives in Dir() and appends to this one file, so calls from several
  // fakes in one test accumulate in order.
  stdfs::path CallLog() { return Dir() / "calls"; }

  // The argument vectors of the calls so far, in order.
  Calls RecordedCalls() {
    Calls calls;
    std::ifstream in(CallLog());
    // One line per call; a call with no arguments gives an empty line and so an empty vector.
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> args;
      std::stringstream fields(line);
      // Each argument ends with the separator, so getline yields exactly the arguments and no
      // empty trailing field.
      for (std::string arg; std::getline(fields, arg, '\037');) args.push_back(arg);
      calls.push_back(args);
    }
    return calls;
  }

  // The last recorded call whose second argument is verb ("up", "down", "show").
  std::vector<std::string> LastCall(const std::string& verb) {
    const Calls calls = RecordedCalls();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      // The verb is matched at any position, not only the second. The listing calls end in "show"
      // and also match LastCall("show"). An empty result lets tests assert that a call never
      // happened.
      if (std::find(it->begin(), it->end(), verb) != it->end()) return *it;
    }
    return {};
  }

  // With dial at 800ms, a fake "up" that sleeps 1.5s times out unless the 10s limit for dials that
  // may need a secret applies.
  static NmcliLimits ShortLimits() {
    NmcliLimits limits;
    limits.dial = 800ms;
    limits.dial_with_secret = 10s;
    limits.query = 5s;
    limits.grace = 200ms;
    return limits;
  }

  FakeFrontEnd front_end_;
  RecordingSleeper sleeper_;

 private:
  fs::PrivateTempFolder dir_;
};

std::string Status(std::string_view text) { return "status:" + std::string(text); }

TEST_F(NmcliDialerTest, DialAndHangUpPassTheNameAsOneArgumentAndShowTheirStatus) {
  // The name carries double and single quotes, a semicolon, $(...) and backticks, each of which
  // would run `touch` if the name went through a shell. The final check that this file does not
  // exist shows that the name reached nmcli as a single argv entry.
  const std::string pwned = (Dir() / "pwned").string();
  const std::string name = "Office VPN \"x\" 'y'; $(touch " + pwned + ") `touch " + pwned + "`";
  NmcliDialer dialer(WriteFake({}), &sleeper_, ShortLimits());

  ASSERT_TRUE(dialer.Dial(name, 0, front_end_, {}));
  EXPECT_EQ(LastCall("up"), (std::vector<std::string>{"connection", "up", "id", name}));
  EXPECT_EQ(LastCall("show"),
            (std::vector<std::string>{"-t", "connection", "show", "id", name}));
  // A successful dial shows three steps: it clears the status, shows the dialing text, then shows
  // the connected text.
  EXPECT_EQ(front_end_.shown, (std::vector<std::string>{"clear", Status(kDialingStatus),
                                                        Status(kConnectedStatus)}));
  EXPECT_EQ(dialer.Connected(), name);

  front_end_.shown.clear();
  EXPECT_TRUE(dialer.HangUp(0, front_end_));
  EXPECT_EQ(LastCall("down"), (std::vector<std::string>{"connection", "down", "id", name}));
  EXPECT_EQ(front_end_.shown, std::vector<std::string>{Status(kHungUpStatus)});
  // A hang-up asks the sleeper for one pause of 1000ms, recorded here rather than slept.
  EXPECT_EQ(sleeper_.sleeps, std::vector<std::chrono::milliseconds>{1000ms});
  EXPECT_FALSE(dialer.Connected());

  // Nothing is held any more: a second hang-up does nothing at all.
  const std::size_t calls = RecordedCalls().size();
  // With nothing held, even a hang-up with confirmation set asks nothing: no question is added to
  // shown, and no nmcli call is made.
  dialer.HangUp(1, front_end_);
  EXPECT_EQ(RecordedCalls().size(), calls);
  EXPECT_EQ(front_end_.shown.size(), 1u);
  EXPECT_FALSE(stdfs::exists(pwned));
}

// nmcli reads an argument such as "--ask" or "-s" as its own option even after "id": a name
// that begins with '-' is given to it by the connection's UUID instead, and never as a word.
TEST_F(NmcliDialerTest, ANameThatLooksLikeAnOptionIsPassedByItsUuid) {
  FakeBehaviour fake;
  // Lines of the NAME,UUID listing have the form "name:uuid". A ':' inside a name is escaped as
  // '\:', so the line '-s\:x:3333' unescapes to the name "-s:x" with UUID 3333.
  fake.uuids = "printf '%s\\n' 'work:1111' '--ask:2222-aa' '-s\\:x:3333'";
  NmcliDialer dialer(WriteFake(fake), &sleeper_, ShortLimits());
  for (const auto& [name, uuid] : {std::pair<std::string, std::string>{"--ask", "2222-aa"},
                                   {"-s:x", "3333"}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(dialer.Dial(name, 0, front_end_, {}));
    EXPECT_EQ(LastCall("up"), (std::vector<std::string>{"connection", "up", "uuid", uuid}));
    EXPECT_EQ(LastCall("show"),
              (std::vector<std::string>{"-t", "connection", "show", "uuid", uuid}));
    EXPECT_EQ(dialer.Connected(), name);
    EXPECT_TRUE(dialer.HangUp(0, front_end_));
    EXPECT_EQ(LastCall("down"), (std::vector<std::string>{"connection", "down", "uuid", uuid}));
  }
  for (const std::vector<std::string>& call : RecordedCalls()) {
    // "--ask" appears in no recorded call, not even in the settings query, so an option-like name
    // never reaches nmcli as a word.
    EXPECT_EQ(std::count(call.begin(), call.end(), "--ask"), 0);
  }

  // A name NetworkManager does not know fails the dial without starting "connection up".
  front_end_.shown.clear();
  // "-x" is absent from the UUID listing, so it cannot be resolved. The dial fails with
  // kUnknownConnectionText, and the count of "up" calls stays at the two made by the loop.
  EXPECT_FALSE(dialer.Dial("-x", 0, front_end_, {}));
  const std::string text = std::string(kUnknownConnectionText) + "-x";
  EXPECT_EQ(front_end_.shown,
            (std::vector<std::string>{"clear", Status(kDialingStatus), Status(text),
                                      "message:" + text + "|ダイアルアップまたはVPN接続"}));
  const Calls calls = RecordedCalls();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const auto& call) { return call.size() > 1 && call[1] == "up"; }),
            2);
}

TEST_F(NmcliDialerTest, FailureShowsNmclisTextAsStatusAndInTheBox) {
  FakeBehaviour fake;
  // The trailing spaces of nmcli's error line are trimmed: the expected text on the next lines
  // ends at the full stop.
  fake.up = "echo 'Error: Connection activation failed: no secrets.  ' >&2; exit 4";
  NmcliDialer dialer(WriteFake(fake), &sleeper_, ShortLimits());

  EXPECT_FALSE(dialer.Dial("work", 0, front_end_, {}));
  const std::string text = "Error: Connection activation failed: no secrets.";
  EXPECT_EQ(front_end_.shown,
            (std::vector<std::string>{"clear", Status(kDialingStatus), Status(text),
                                      "message:" + text + "|ダイアルアップまたはVPN接続"}));
  EXPECT_FALSE(dialer.Connected());

  // A failed dial holds nothing to hang up.
  EXPECT_TRUE(dialer.HangUp(1, front_end_));
  EXPECT_EQ(LastCall("down"), std::vector<std::string>{});
}

TEST_F(NmcliDialerTest, AHangUpThatNmcliFailsIsReportedAsAFailure) {
  FakeBehaviour fake;
  fake.down = "echo 'Error: not an active connection' >&2; exit 10";
  NmcliDialer dialer(WriteFake(fake), &sleeper_, ShortLimits());
  ASSERT_TRUE(dialer.Dial("work", 0, front_end_, {}));
  front_end_.shown.clear();
  EXPECT_FALSE(dialer.HangUp(0, front_end_));
  EXPECT_EQ(front_end_.shown,
            std::vector<std::string>{Status("Error: not an active connection")});
}

// Megabytes of error output give a short text, not a status line of megabytes.
TEST_F(NmcliDialerTest, AFloodOfErrorOutputIsCutShort) {
  FakeBehaviour fake;
  // The fake writes 3,000,000 'x' bytes to stderr after "Error: ". The list fake does the same, so
  // both the dial's status text and ListDialEntries' error must stay under 2000 characters while
  // still starting with nmcli's words.
  fake.up = "printf 'Error: ' >&2; head -c 3000000 /dev/zero | tr '\\0' x >&2; exit 4";
  fake.list = fake.up;
  NmcliDialer dialer(WriteFake(fake), &sleeper_, ShortLimits());
  EXPECT_FALSE(dialer.Dial("work", 0, front_end_, {}));
  ASSERT_EQ(front_end_.shown.size(), 4u);
  EXPECT_TRUE(front_end_.shown[2].starts_with("status:Error: xxx")) << front_end_.shown[2];
  EXPECT_LT(front_end_.shown[2].size(), 2000u);
  EXPECT_LT(ListDialEntries((Dir() / "fake-nmcli").string()).error.size(), 2000u);
}

TEST_F(NmcliDialerTest, NmcliFailingWithoutAWordReportsItsExitCode) {
  FakeBehaviour fake;
  fake.up = "exit 3";
  NmcliDialer dialer(WriteFake(fake), &sleeper_, ShortLimits());
  EXPECT_FALSE(dialer.Dial("work", 0, front_end_, {}));
  ASSERT_EQ(front_end_.shown.size(), 4u);
  // When nmcli prints nothing, the text is kNmcliFailedText followed by the exit code, here 3.
  EXPECT_EQ(front_end_.shown[2], Status(std::string(kNmcliFailedText) + "（終了コード 3）"));
}

// A child that ignores SIGTERM must still be gone when Dial returns; the activation it asked
// for is taken down again.
TEST_F(NmcliDialerTest, HangingNmcliIsEndedAtTheLimit) {
  FakeBehaviour fake;
  // trap '' TERM makes the shell ignore SIGTERM. Its pid ($$) is written to a file so the test can
  // check afterwards that kill(pid, 0) fails with ESRCH, which means the process is gone.
  fake.up = "trap '' TERM; echo $$ > '" + (Dir() / "pid").string() +
            "'; while :; do sleep 1; done";
  NmcliDialer dialer(WriteFake(fake), &sleeper_, ShortLimits());

  const auto start = Clock::now();
  EXPECT_FALSE(dialer.Dial("slow", 0, front_end_, {}));
  EXPECT_LT(Clock::now() - start, 5s);

  pid_t pid = -1;
  std::ifstream(Dir() / "pid") >> pid;
  ASSERT_GT(pid, 0);
  EXPECT_NE(::kill(pid, 0), 0);
  EXPECT_EQ(errno, ESRCH);

  EXPECT_EQ(front_end_.shown,
            (std::vector<std::string>{"clear", Status(kDialingStatus), Status(kDialTimeoutText),
                                      "message:" + std::string(kDialTimeoutText) + "|" +
                                          std::string(kDialErrorCaption)}));
  // After the timeout, the dialer sends "connection down" by id for an activation that may have
  // started anyway.
  EXPECT_EQ(LastCall("down"), (std::vector<std::string>{"connection", "down", "id", "slow"}));
  EXPECT_FALSE(dialer.Connected());
}

TEST_F(NmcliDialerTest, StopEndsADialInProgressLikeATimeOut) {
  FakeBehaviour fake;
  // exec replaces the shell with sleep itself. The 30s dial limit means only the stop request at
  // 300ms can end this dial within the test's 5s bound.
  fake.up = "exec sleep 30";
  NmcliLimits limits = ShortLimits();
  limits.dial = 30s;
  NmcliDialer dialer(WriteFake(fake), &sleeper_, limits);

  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(300ms);
    stop.request_stop();
  });
  const auto start = Clock::now();
  EXPECT_FALSE(dialer.Dial("slow", 0, front_end_, stop.get_token()));
  EXPECT_LT(Clock::now() - start, 5s);
  // A stop request shows the same timeout text as an expired limit.
  EXPECT_EQ(front_end_.shown.at(2), Status(kDialTimeoutText));
}

// The limit is the longer one when NetworkManager may have to ask for a secret: a dial that
// takes a second succeeds then, and times out with the short limit otherwise.
TEST_F(NmcliDialerTest, ASecretThatMayBeAskedForLengthensTheLimit) {
  // The settings show "gsm.password-flags" set to 2 ("not saved") or 0. With 2, SecretMayBeAsked
  // holds, the 10s limit covers the 1.5s dial, and it succeeds. With 0, the 800ms limit is shorter
  // than the 1.5s dial, so it fails.
  for (const auto& [flags, succeeds] : {std::pair{"2", true}, std::pair{"0", false}}) {
    FakeBehaviour fake;
    fake.show = std::string("echo 'connection.id:x'; echo 'gsm.password-flags:") + flags + "'";
    fake.up = "sleep 1.5; echo done";
    NmcliDialer dialer(WriteFake(fake), &sleeper_, ShortLimits());
    EXPECT_EQ(dialer.Dial("mobile", 0, front_end_, {}), succeeds) << flags;
  }
}

TEST_F(NmcliDialerTest, ConfirmAsksBeforeDiallingAndCancelFailsWithoutAMessage) {
  NmcliDialer dialer(WriteFake({}), &sleeper_, ShortLimits());
  front_end_.answer = false;
  // Confirmation mode 1 with a "no" answer shows only the clear and the question, with no error
  // message, and the fake is never run: the call log stays empty.
  EXPECT_FALSE(dialer.Dial("work", 1, front_end_, {}));
  EXPECT_EQ(front_end_.shown,
            (std::vector<std::string>{"clear", "ask:モデムまたはVPN接続します。よろしいですか？|work"}));
  EXPECT_TRUE(RecordedCalls().empty());

  front_end_.answer = true;
  EXPECT_TRUE(dialer.Dial("work", 1, front_end_, {}));
  EXPECT_EQ(LastCall("up"), (std::vector<std::string>{"connection", "up", "id", "work"}));
}

TEST_F(NmcliDialerTest, HangUpWithConfirmAsksAndNoKeepsTheConnection) {
  NmcliDialer dialer(WriteFake({}), &sleeper_, ShortLimits());
  ASSERT_TRUE(dialer.Dial("work", 0, front_end_, {}));
  front_end_.shown.clear();

  front_end_.answer = false;
  // Declining the question keeps the connection and counts as success. No "down" call is made and
  // no pause is taken.
  EXPECT_TRUE(dialer.HangUp(1, front_end_));  // kept by choice: no failure
  EXPECT_EQ(front_end_.shown, std::vector<std::string>{"ask:モデムまたはVPNを切断しますか？|確認"});
  EXPECT_EQ(LastCall("down"), std::vector<std::string>{});
  EXPECT_TRUE(sleeper_.sleeps.empty());
  EXPECT_EQ(dialer.Connected(), "work");

  front_end_.answer = true;
  dialer.HangUp(1, front_end_);
  EXPECT_EQ(LastCall("down"), (std::vector<std::string>{"connection", "down", "id", "work"}));
  EXPECT_EQ(front_end_.shown.back(), Status(kHungUpStatus));
}

TEST_F(NmcliDialerTest, ADialerThatGoesAwayHangsUpWithoutAsking) {
  {
    NmcliDialer dialer(WriteFake({}), &sleeper_, ShortLimits());
    // Destroying a dialer that holds a connection hangs it up without asking and shows nothing
    // more, so the last entry is still the connected status.
    ASSERT_TRUE(dialer.Dial("work", 0, front_end_, {}));
  }
  EXPECT_EQ(LastCall("down"), (std::vector<std::string>{"connection", "down", "id", "work"}));
  EXPECT_EQ(front_end_.shown.back(), Status(kConnectedStatus));
}

TEST_F(NmcliDialerTest, MissingNmcliFailsTheDialAndTheListing) {
  // One case is an absolute path that does not exist, the other a bare name not found on PATH.
  // Both report kNmcliNotStartedText followed by the program, and both make the listing return
  // kUndefinedEntriesError with no names.
  for (const std::string program : {"/nonexistent/nmcli", "kovalt-test-no-such-nmcli"}) {
    FakeFrontEnd front_end;
    NmcliDialer dialer(program, &sleeper_, ShortLimits());
    EXPECT_FALSE(dialer.Dial("work", 0, front_end, {})) << program;
    ASSERT_EQ(front_end.shown.size(), 4u) << program;
    const std::string text = front_end.shown[2].substr(std::string("status:").size());
    EXPECT_TRUE(text.starts_with(std::string(kNmcliNotStartedText) + program)) << text;
    EXPECT_EQ(front_end.shown[3], "message:" + text + "|" + std::string(kDialErrorCaption));

    const DialEntries entries = ListDialEntries(program);
    EXPECT_TRUE(entries.names.empty());
    EXPECT_EQ(entries.error, kUndefinedEntriesError);
  }
}

TEST_F(NmcliDialerTest, ListingOffersDialUpAndVpnConnectionsOrReportsNmclisError) {
  FakeBehaviour fake;
  // The listing has a VPN entry, a wired entry that is filtered out, and a GSM entry whose escaped
  // name 'C\:\\Dial' unescapes to "C:\Dial".
  fake.list =
      R"(printf '%s\n' 'Office VPN:vpn' 'Wired connection 1:802-3-ethernet' 'C\:\\Dial:gsm')";
  // The default program name is looked up on PATH.
  WriteFake(fake, "nmcli");
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path != nullptr ? old_path : "";
  ::setenv("PATH", (Dir().string() + ":" + saved).c_str(), 1);
  const DialEntries entries = ListDialEntries();
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(entries.names, (std::vector<std::string>{"Office VPN", "C:\\Dial"}));
  EXPECT_EQ(entries.error, "");
  EXPECT_EQ(RecordedCalls().back(),
            (std::vector<std::string>{"-t", "-f", "NAME,TYPE", "connection", "show"}));

  fake.list = "echo 'Error: NetworkManager is not running.' >&2; exit 8";
  // nmcli's stderr line becomes the listing's error; with no output at all, the error falls back
  // to kUndefinedEntriesError.
  EXPECT_EQ(ListDialEntries(WriteFake(fake)).error, "Error: NetworkManager is not running.");
  fake.list = "exit 8";
  EXPECT_EQ(ListDialEntries(WriteFake(fake)).error, kUndefinedEntriesError);
}

TEST(DialEntriesParseTest, KeepsDialUpAndVpnTypesUnescapedOnceEach) {
  // The kept types are vpn, wireguard, gsm, cdma, pppoe, adsl and bluetooth; ethernet and wireless
  // entries are dropped. The second "Office VPN" is dropped as a duplicate. The "\r" before a
  // newline is stripped, and "\:" and "\\" are unescaped. The empty name, the blank line, the line
  // without a type, and "a:b:vpn" with an unescaped extra colon are dropped. The last line counts
  // even without a newline.
  const std::string listing =
      "Office VPN:vpn\n"
      "Home\\:Work:wireguard\r\n"
      "C\\:\\\\Dial:gsm\n"
      "Wired connection 1:802-3-ethernet\n"
      "Cafe:802-11-wireless\n"
      "Office VPN:vpn\n"
      "Mobile:cdma\n"
      "DSL:pppoe\n"
      "Modem:adsl\n"
      "Phone:bluetooth\n"
      ":vpn\n"
      "\n"
      "no type at all\n"
      "a:b:vpn\n"
      "Last:vpn";
  EXPECT_EQ(ParseDialEntries(listing),
            (std::vector<std::string>{"Office VPN", "Home:Work", "C:\\Dial", "Mobile", "DSL",
                                      "Modem", "Phone", "Last"}));
}

TEST(DialEntriesParseTest, SecretMayBeAskedWhenItsFlagsLeaveItToAnAgent) {
  // A secret may be asked for when its flags value has the agent-owned (1) or not-saved (2) bit; 3
  // has both, and 4 (not required) has neither. Only the -flags fields of secrets count. Inside
  // vpn.data, every "password-flags = n" item in the comma-separated list is checked, so one
  // nonzero Xauth flag is enough. An empty settings text gives false.
  const struct {
    const char* settings;
    bool may_ask;
  } cases[] = {
      {"connection.id:x\ngsm.password-flags:0", false},
      {"gsm.password-flags:1", true},                     // agent-owned
      {"pppoe.password-flags:2 (not saved)", true},       // not saved
      {"802-1x.password-flags:4", false},                 // not required
      {"gsm.pin-flags:3\n", true},
      {"wireguard.private-key-flags:1", true},
      {"ipv4.dhcp-hostname-flags:1", false},              // not a secret's flags
      {"vpn.data:gateway = vpn.example.com\\:443, password-flags = 2, user = me", true},
      {"vpn.data:gateway = a, password-flags = 0, Xauth password-flags = 0", false},
      {"vpn.data:gateway = a, password-flags = 0, Xauth password-flags = 1", true},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SecretMayBeAsked(c.settings), c.may_ask) << c.settings;
}

}  // namespace
}  // namespace kovalt
