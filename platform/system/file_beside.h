// Files put in place only once they are complete: a writer writes a
// temporary file in the target's own folder and renames it over the target
// when the write succeeded, or removes it when it failed, so an existing file
// stays as it was until a whole new one replaces it. The temporary name is
// short ("." and 10 characters), so any valid target name can be written and
// the rename never leaves the target's file system. Used by every writer of
// whole files (images, movies, PDF documents).
#pragma once

#include <string>

namespace sysfile {

struct TempBeside {
  int fd = -1;       // open for reading and writing; -1 when none could be made
  std::string path;  // the temporary file's path
};

// A new, empty temporary file beside `target`, with the mode the target will
// have: an existing regular file's own, else what the process's creation mask
// leaves of read and write for all. Fails (fd -1, nothing made) for a null or
// empty target, a target that is a folder, or a folder that cannot be written.
TempBeside create_beside(const char* target);

// Renames the temporary file over the target; on failure the temporary file
// is removed and the target left as it was.
bool put_in_place(const std::string& temp, const char* target);

// Removes the temporary file of a write that failed.
void discard(const std::string& temp);

}  // namespace sysfile
