/*
 * Checks which leftover temporary copy files count as stale and which are removed. Each name is
 * built from kCopyTempPrefix, a host tag and a process id, so staleness can be judged from the
 * name. On this host, a name whose process has ended is stale at once, and a name whose process
 * still runs is kept. On another host the process cannot be checked, so only the age of the file's
 * last change decides. RemoveStaleCopyTemps works through an open folder descriptor and spares the
 * names that a commit journal in that folder lists.
 */
#include "core/base/copy_temp_name.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "copy_fixture.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

// Returns the id of a process that has ended (and been reaped).
long EndedPid() {
  // The child exits at once. Waiting on it reaps it, so the returned id belongs to no running
  // process when the test reads it.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

std::string TempName(const std::string& host, long pid) {
  // The well-formed shape is prefix, host tag, "-", process id, "-", then a fixed twelve-character
  // tail, for example prefix + "ffffffff-42-0123456789ab".
  return std::string(kCopyTempPrefix) + host + "-" + std::to_string(pid) + "-0123456789ab";
}

struct StaleCase {
  const char* what;
  std::string name;
  std::time_t age;  // seconds since the last change
  bool stale;
};

TEST(CopyTempNameTest, OnlyLeftoversOfCopiesThatCannotFinishAreStale) {
  const std::string host = CopyTempHostTag();
  // Picks a host tag that is sure to differ from this machine's own, whichever of the two that is.
  const std::string elsewhere = host == "ffffffff" ? "eeeeeeee" : "ffffffff";
  const long own = ::getpid();
  const long ended = EndedPid();
  const StaleCase cases[] = {
      {"ended process here", TempName(host, ended), 0, true},
      {"this process", TempName(host, own), 7200, false},
      {"running process here", TempName(host, 1), 7200, false},
      {"other machine, recent", TempName(elsewhere, ended), 60, false},
      {"other machine, an hour idle", TempName(elsewhere, own), 3700, true},
      {"not our form", std::string(kCopyTempPrefix) + "x-1-2", 7200, false},
      {"a data file", "data.txt", 7200, false},
  };
  for (const StaleCase& c : cases) {
    struct stat st {};
    // IsStaleCopyTemp reads the age from the change time in st, so setting it to now minus age
    // stands for a file last changed that long ago.
    st.st_ctim.tv_sec = std::time(nullptr) - c.age;
    EXPECT_EQ(IsStaleCopyTemp(c.name, st, host, own), c.stale) << c.what;
  }
}

TEST(CopyTempNameTest, ACopyClearsTheLeftoversOfKilledCopiesFromItsFolder) {
  test::CopyFolders f;
  const std::string host = CopyTempHostTag();
  // The leftover uses an ended process on this host, so the copy removes it. The foreign name is
  // from another host and was just written, so it is too recent to be stale.
  const std::string leftover = TempName(host, EndedPid());
  const std::string foreign = TempName(host == "ffffffff" ? "eeeeeeee" : "ffffffff", 42);
  f.base.File("sub/x.txt", test::TreeBuilder::kDefaultTime, "x");
  f.comp.File("sub/" + leftover).File("sub/" + foreign);

  // The copy run is what clears its destination folder "sub", so only the folder it writes into is
  // checked.
  ASSERT_EQ(f.Copy("/sub/x.txt"), 1);
  EXPECT_EQ(test::Names(f.comp.Path("sub")), (std::vector<std::string>{foreign, "x.txt"}));
}

// A commit journal keeps the temporary files it names, by their whole names: a name that only
// begins one of them is stale all the same.
TEST(CopyTempNameTest, AJournalSparesExactlyTheTemporaryFilesItNames) {
  test::CopyFolders f;
  const std::string host = CopyTempHostTag();
  const long ended = EndedPid();
  // named extends prefix by two characters, so prefix begins the journal's entry without being
  // equal to it, and is removed.
  const std::string named = TempName(host, ended) + "cd";
  const std::string prefix = TempName(host, ended);
  const std::string other = TempName(host, EndedPid());
  f.comp.File(named).File(prefix).File(other);
  // The journal's rename line names `named` in full, which is the only reason that file survives.
  f.comp.File(".x.cab.kvcommit", test::TreeBuilder::kDefaultTime,
              "kovalt-cab-commit 2\nrename\t" + named + "\tx.cab\t2\t3\n");

  // RemoveStaleCopyTemps takes a directory descriptor rather than a path; UniqueFd holds it for
  // the call.
  const fs::UniqueFd folder(::open(f.comp.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The count returned is the number of files removed: prefix and other, two in all.
  EXPECT_EQ(RemoveStaleCopyTemps(folder.Get(), host, ::getpid()), 2);
  EXPECT_EQ(test::Names(f.comp.Root()),
            (std::vector<std::string>{named, ".x.cab.kvcommit"}));
}

}  // namespace
}  // namespace kovalt
