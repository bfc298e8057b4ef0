// The set options of the command line (--subfolders, --ext-only LIST, --method N, ...): one
// table row per option with what it does to a sync set.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "core/settings/global_settings.h"
#include "core/syncset/sync_set.h"

namespace kovalt::cli {

// Applies one option's value to set; returns the reason when the value cannot be used.
using ApplySetOptionFn = std::optional<std::string> (*)(SyncSet& set,
                                                        const GlobalSettings& settings,
                                                        std::string_view value);

struct SetOptionSpec {
  std::string_view name;  // "--ext-only"
  std::string_view value_name;  // "LIST"; empty for a switch
  ApplySetOptionFn apply;
  std::string_view help;
};

// Returns every set option, in the order the help lists them.
std::span<const SetOptionSpec> SetOptionSpecs();

// Returns the option named name ("--method"), or nullptr.
const SetOptionSpec* FindSetOption(std::string_view name);

// Applies the options in the order given. Returns the first option that cannot be used, with
// the reason; set may then be partly changed and must not be saved or run.
std::optional<std::string> ApplySetOptions(SyncSet& set, const GlobalSettings& settings,
                                           std::span<const SetOptionValue> options);

}  // namespace kovalt::cli
