/*
 * Builds the SyncSet a command works on, either by opening a settings file through OpenPath or by
 * making a new set from the --base and --compare folders, and then applies the command line's set
 * options. MakeCommandSet picks between FromFile and FromFolders and drops the set when an option
 * fails, so a partly changed set never reaches the caller. OpenSetFile reads the same way but
 * applies no options. ReadSetFile loads into a fresh set through LoadSettingsFile instead. Every
 * failure leaves set empty and puts the reason in error.
 */
#include "cli/set_source.h"

#include "cli/folder_argument.h"
#include "cli/set_options.h"
#include "core/log/log_settings.h"
#include "core/syncset/open_path.h"
#include "core/syncset/settings_reader.h"

namespace kovalt::cli {
namespace {

// VIEWPOSSAVE is the only read option, and any nonzero value turns it on; the same options go to
// both OpenPath and LoadSettingsFile.
SettingsReadOptions ReadOptions(const CliEnvironment& env) {
  return {.view_pos_save = env.settings.VIEWPOSSAVE != 0};
}

SetSource FromFile(const std::string& path, const CliEnvironment& env) {
  SetSource source;
  OpenPathContext context;
  context.archive_format = env.settings.COMPRESSMODE;
  context.new_include_size = env.settings.bNewIncludeSize != 0;
  context.read_options = ReadOptions(env);
  OpenPathResult opened = OpenPath(path, context);
  // Only kLoaded yields a set. An archive is refused because a settings-file argument must hold
  // settings, and the message points to --base or --compare instead.
  switch (opened.outcome) {
    case OpenOutcome::kLoaded:
      source.set = std::move(opened.set);
      break;
    case OpenOutcome::kNewFromArchive:
      source.error = path + ": an archive, not a settings file (give it as --base or --compare)";
      break;
    case OpenOutcome::kHandedToBatch:
    case OpenOutcome::kFailed:
      // Falls back to a message naming the path when OpenPath gives no text, so error is never
      // empty when set is empty.
      source.error = opened.error.empty() ? path + ": cannot be opened" : opened.error;
      break;
  }
  return source;
}

SetSource FromFolders(const CliOptions& o, const CliEnvironment& env) {
  SetSource source;
  SyncSet set = NewSyncSet(env.settings.COMPRESSMODE, env.settings.bNewIncludeSize != 0);
  // A new form takes its log level from the user's last choice.
  SetLogSetting(set.form.log_settings, LogSettingPos::kLogLevel,
                LogLevelCharFromSetting(env.settings.LOGLEVEL));
  // The base goes first, so index 0 names --base in errors and every later index names --compare;
  // o.base must hold a value, as it is dereferenced without a check.
  std::vector<std::string> typed{*o.base};
  typed.insert(typed.end(), o.compare.begin(), o.compare.end());
  for (std::size_t i = 0; i < typed.size(); ++i) {
    FolderArgument folder = MakeFolderAddress(typed[i]);
    // The first folder that fails stops the loop and no set is returned, not even with the folders
    // already added.
    if (!folder.error.empty()) {
      source.error = std::string(i == 0 ? "--base" : "--compare") + ": " + folder.error;
      return source;
    }
    set.doc.folders.push_back(CChkString{true, 0, folder.address});
  }
  source.set = std::move(set);
  return source;
}

}  // namespace

SetSource MakeCommandSet(const CliOptions& o, const CliEnvironment& env) {
  // For new, set_file is not read even when given; the set always comes from the folders.
  SetSource source = o.set_file && o.command != Command::kNew ? FromFile(*o.set_file, env)
                                                               : FromFolders(o, env);
  // A failed source is returned as it is, and no options are applied to it.
  if (!source.set) return source;
  // On an option error the partly changed set is dropped, since ApplySetOptions leaves it unfit to
  // save or run.
  if (auto error = ApplySetOptions(*source.set, env.settings, o.set_options)) {
    source.set.reset();
    source.error = std::move(*error);
  }
  return source;
}

SetSource OpenSetFile(const std::string& path, const CliEnvironment& env) {
  return FromFile(path, env);
}

SetSource ReadSetFile(const std::string& path, const CliEnvironment& env) {
  SetSource source;
  SyncSet set = NewSyncSet(env.settings.COMPRESSMODE, env.settings.bNewIncludeSize != 0);
  // LoadSettingsFile fills a set made with the global defaults, with no OpenPath outcome handling.
  if (auto error = LoadSettingsFile(path, ReadOptions(env), set)) {
    source.error = std::move(*error);
    return source;
  }
  source.set = std::move(set);
  return source;
}

}  // namespace kovalt::cli
