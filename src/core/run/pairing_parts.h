// How many parts the pairing of a run's base records is split into, one thread each.
#pragma once

#include <cstddef>

namespace kovalt {

// The part count for records base records on a machine of cores hardware threads. A run that
// copies (copies) between local folders takes twice as many parts as cores: its threads spend
// much of their time waiting on the file system. With twin_listings every part but the first
// reads through twins of targets, each holding a listing of its own: one part a core, and
// never so many that their listings together outgrow a bound.
std::size_t PairingPartCount(std::size_t records, unsigned cores, bool copies,
                             bool twin_listings);

}  // namespace kovalt
