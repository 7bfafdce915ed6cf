// Writing a file so that it takes the place of the one it replaces only once it is whole.
//
// The new content goes into a temporary file beside the target (same folder, so the last
// step is a rename within one file system), reaches the disk, and only then takes the
// target's name. Whatever fails on the way, the temporary file is removed and the target
// keeps what it held: a full disk never leaves a truncated picture in place of a good one.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Writes a new file at path through write, which is handed a stream open for writing and
// reading on a new, empty file in path's folder, named ".<name>.XXXXXX", and says whether it
// wrote everything it meant to.
//
// A new file gets the permissions any new file of the user gets (0666 less the umask); a
// replaced file keeps its mode, and its owner where the user may give it. When path is a
// symbolic link, the file it leads to is replaced and the link stays. A path that names
// something other than a regular file is not replaced.
//
// Returns 0 when path holds the new file, otherwise the errno of the step that failed (EIO
// when write said it failed). The folder is synced after the rename where it can be; that
// alone failing does not make the write fail.
int SafeWriteFile(const std::string& path, const std::function<bool(std::FILE*)>& write);
