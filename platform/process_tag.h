// Names for files that belong to one run of the program: a later run can tell from the name
// alone whether the process that made the file still runs, and so whether the file is left over.
#pragma once

#include <string>

// This process as such names hold it: "<process id>-<start time>-<boot>", the start time in the
// system's clock ticks after boot ("0" where the system cannot say), the boot a number taken
// from the system's boot id ("0" where there is none). The start time tells this process apart
// from an earlier one that had the same id, the boot from one of an earlier boot that had the
// same id and start time.
std::string process_tag();
// Whether the process that `tag` names still runs. Tags written before the boot was part of them
// ("<id>-<start>") and of a process id alone are answered by what they hold. True when the system
// cannot tell or the tag is malformed, so that a caller leaves the file alone.
bool process_tag_running(const std::string& tag);
