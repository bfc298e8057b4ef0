#include "core/param/progress_estimate.h"

#include <algorithm>

namespace kovalt {
namespace {

double Left(double total, double done) { return std::max(0.0, total - done); }

}  // namespace

WorkEstimate EstimateWork(const RunWork& w) {
  const auto base_listed = static_cast<double>(w.base_listed);
  const auto others_listed = static_cast<double>(w.others_listed);
  const bool base_known = w.base_complete || w.working;
  // A base folder slower to list than its comparison folders (a share, a slow disk) is not
  // taken to be smaller than they are: guessed empty, it would leave no work ahead and the
  // percentage would reach its end at once.
  const double others_each = w.folders > 1 ? others_listed / (w.folders - 1) : 0;
  const double base_entries = base_known ? base_listed : std::max(2 * base_listed, others_each);
  const double base_bytes = static_cast<double>(w.base_bytes) * (base_known ? 1 : 2);
  const double others = std::max(others_listed, (w.folders - 1) * base_entries);

  double list_left = 0;
  double pairs_total = static_cast<double>(w.pairs_total);
  double sizes_total = static_cast<double>(w.sizes_total);
  if (!w.working) {
    list_left = Left(base_entries, base_listed) + Left(others, others_listed);
    pairs_total = w.deletes ? others : base_entries * w.checked;
    sizes_total = w.deletes ? 0 : base_bytes * w.checked;
  }
  const auto pairs_done = static_cast<double>(w.pairs_done);
  const auto sizes_done = static_cast<double>(w.sizes_done);
  const double pairs_left = Left(pairs_total, pairs_done);
  const double sizes_left = Left(sizes_total, sizes_done);

  double change_share = 0;
  double byte_share = 0;
  if (w.changes_files) {
    change_share = (static_cast<double>(w.changes) + kPriorChangeShare * kPriorPairs) /
                   (pairs_done + kPriorPairs);
    // The guess weighs as much as kPriorPairs pairs of the size seen so far.
    const double mean_size = pairs_done > 0   ? sizes_done / pairs_done
                             : pairs_total > 0 ? sizes_total / pairs_total
                                               : 0;
    const double prior_bytes = kPriorPairs * mean_size;
    if (sizes_done + prior_bytes > 0) {
      byte_share = (static_cast<double>(w.bytes_settled) + kPriorChangeShare * prior_bytes) /
                   (sizes_done + prior_bytes);
    }
    change_share = std::min(change_share, 1.0);
    byte_share = std::min(byte_share, 1.0);
  }
  // Bytes of copies still under way are done already, not left; what those copies have still
  // to write is left, however few bytes the share expects (one large file copied first).
  const double in_flight = static_cast<double>(w.bytes_copied - std::min(w.bytes_settled,
                                                                         w.bytes_copied));
  const double open_left = std::max(0.0, static_cast<double>(w.copies_open) - in_flight);
  const double bytes_left = std::max({0.0, byte_share * sizes_left - in_flight, open_left});

  WorkEstimate estimate;
  estimate.done = kListCost * (base_listed + others_listed) + kPairCost * pairs_done +
                  kChangeCost * static_cast<double>(w.changes) +
                  kByteCost * static_cast<double>(w.bytes_copied);
  estimate.remaining = kListCost * list_left + pairs_left * (kPairCost + change_share * kChangeCost) +
                       kByteCost * bytes_left;
  estimate.totals_known = base_known;
  return estimate;
}

}  // namespace kovalt
