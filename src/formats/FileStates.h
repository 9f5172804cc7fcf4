#pragma once
// The file states of the operating system's failures, for every reader and writer of files.
#include "message/Messages.h"
#include "platform/FileSystem.h"

namespace formats {

// The state an operating-system failure stands for; an error with no state of its own gives the
// operation's own failure state.
message::FileState FileStateOf(platform::FsError error, message::FileState ownFailure);

}  // namespace formats
