#include "archive/archive_hooks.h"

#include "runtime/error_reports.h"
#include "runtime/message_ids.h"

ArchiveHooks& archive_hooks() {
  static ArchiveHooks hooks;
  return hooks;
}

bool run_volume_switch(ArchiveReader& reader, ArchiveDataPath* io, char command) {
  if (archive_hooks().switch_volume != nullptr) return archive_hooks().switch_volume(reader, io, command);
  // Nobody can supply the next volume: the same end as a user who gives up
  // on the prompt, with the reader left where it was.
  report_error(kMsgVolumeAbsent);
  return false;
}
