// Places a scan leaves out of one folder target: names in one directory of the target, each
// exact, numbered (a run of decimal digits between a fixed head and tail) or a date group. The
// run fills them at its start for what it writes itself (its backup archive and what belongs
// to it); the scan notes what it met, for the run log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kovalt {

struct ScanExclusion {
  enum class Form {
    kExact,      // a file named head
    kNumbered,   // a file named head, one or more decimal digits, tail
    kDateGroup,  // a folder named by a date group: 6, 8, 10 or 12 digits of a date
  };
  // The directory, as the scan names it: "" for the target's root, "/sub" below it.
  std::string folder;
  Form form = Form::kExact;
  std::string head;
  std::string tail;
};

// Returns true when name has the form of a date group ("YYYYMM", "YYYYMMDD", "YYYYMMDDhh" or
// "YYYYMMDDhhmm", with a month, day, hour and minute that can be).
bool IsDateGroupName(std::string_view name);

class ScanExclusions {
 public:
  void Add(ScanExclusion exclusion) { items_.push_back(std::move(exclusion)); }
  bool Empty() const { return items_.empty(); }
  const std::vector<ScanExclusion>& Items() const { return items_; }

  // True when the entry name of the directory folder ("" or "/sub") is left out; it is then
  // noted. is_folder: the entry is a folder; unknown: its type could not be read.
  bool Excludes(std::string_view folder, std::string_view name, bool is_folder,
                bool unknown = false);

  // The relative paths of the entries left out so far, in the order met.
  const std::vector<std::string>& LeftOut() const { return left_out_; }

 private:
  std::vector<ScanExclusion> items_;
  std::vector<std::string> left_out_;
};

}  // namespace kovalt
