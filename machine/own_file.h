// Files the programs name themselves (shots, screenshots): opened as the
// application file is, so that nothing planted under the name (a symbolic
// link, a named pipe, a device) is ever written through or waited on.
#pragma once

#include <string>

enum class OwnFile {
  kNew,      // only a name where nothing stands yet (O_EXCL)
  kReplace,  // a regular file already there is emptied
};

// Returns a descriptor open for writing, or -1 with errno set and `problem`
// saying why: the system's words, or what stands under the name.
int OpenOwnFile(const char* path, OwnFile how, std::string& problem);
