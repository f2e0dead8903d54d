#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>

namespace platform {

// The steps every replacement of a file by a new one shares: finding the file a name stands for,
// handing the new file the old one's owner, and renaming it into place durably.

// The folder part of `path` with its closing slash, so that a name joins it as a path: "./" for a
// name without one, which is in the working folder.
std::string FolderOf(const std::string& path);

// The file a save of `path` writes: where a symbolic link at `path` points, through a chain of
// links (a relative one read from its link's folder), whether or not that file exists; `path`
// itself when it is no link. nullopt with errno set when a link cannot be read or the chain is
// too long (ELOOP).
std::optional<std::string> FollowLinks(const std::string& path);

// Gives the new file `fd` the owner and group of the file it replaces, as far as the process may:
// the group when the user is one of its members, the owner only with privilege. Without it, a
// save by another member of a shared group would lock the others out.
void TakeOwnershipOf(int fd, const struct stat& replaced);

// What a rename does with a file that already has the new name.
enum class ExistingName { Replace, Keep };

// Renames in one step. With ExistingName::Keep a file of the new name, also one that appeared a
// moment before, stays, and the result is EEXIST. 0 or the errno of the failure.
int RenameFile(const std::string& from, const std::string& to, ExistingName existing);

// Makes the change of a name in the folder of `path` durable; a file system that cannot sync
// folders loses nothing but that guarantee.
void SyncFolderOf(const std::string& path);

} // namespace platform
