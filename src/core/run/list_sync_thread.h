// ListSyncThread: the worker of the list synchronise (run kind 5) and of the row action. It
// carries out the action of every listed row (or of the selected items only) without listing
// the folders: an update list's rows copy their base file to their comparison folder, a delete
// list's rows remove their comparison entry, files first and folders afterwards, deepest first.
// A row acts only on entries still as it records them (CheckListRow); rows already done, or
// whose action is withdrawn, are passed over.
#pragma once

#include "core/param/sync_param.h"

namespace kovalt {

// Runs the list synchronise on the calling thread. Returns 1 when the run could not start (no
// rows, a folder entry that cannot be used), else 0.
int ListSyncThread(CSyncParam& param);

}  // namespace kovalt
