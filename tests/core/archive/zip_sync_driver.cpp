// zip_sync_driver BASE COMPARISON LOGS [lzh]: runs one synchronise of BASE into COMPARISON
// with compressed backup on (backup method 0, the archive in the comparison folder; a ZIP
// archive, or an LZH one with "lzh"), as a command would, and releases the run's archives.
// The kill tests stop it at random moments. Exits 0 when the run ended and every archive was
// put in place.
#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>

#include "core/run/compare_thread.h"
#include "core/run/fill_sync_param.h"
#include "core/run/run_archives.h"
#include "core/settings/global_settings.h"

int main(int argc, char** argv) {
  const bool lzh = argc == 5 && std::string(argv[4]) == "lzh";
  if (argc != 4 && !lzh) {
    std::fprintf(stderr, "usage: zip_sync_driver BASE COMPARISON LOGS [lzh]\n");
    return 2;
  }
  kovalt::SyncSet set;
  set.doc.folders = {{true, 0, argv[1]}, {true, 0, argv[2]}};
  set.form.include_subfolders = 1;
  set.form.subfolder_operation = 1;
  set.form.compressed_backup = 1;
  set.doc.archive_format = lzh ? 1 : 0;
  kovalt::GlobalSettings settings;
  kovalt::DataPaths data;
  data.folder = std::string(argv[3]) + "/";
  kovalt::CSyncParam param;
  std::atomic<int> stop{0};
  std::atomic<int> idle{1};
  kovalt::FillSyncParam(param, set, settings, data, std::time(nullptr));
  param.execute = 1;
  param.stop = &stop;
  param.idle = &idle;
  kovalt::RunArchives archives;
  archives.Attach(param);
  const int result = kovalt::CompareThread(param);
  const bool released = archives.Release(param);
  if (result != 0 || !released) {
    std::fputs(param.log_text.c_str(), stderr);
    return 1;
  }
  return 0;
}
