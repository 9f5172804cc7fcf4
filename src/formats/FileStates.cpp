/*
 * Turns a file-system error into a file state through one switch, in which two errors may share a
 * state.
 */
#include "formats/FileStates.h"

namespace formats {

using message::FileState;
using platform::FsError;

message::FileState FileStateOf(FsError error, message::FileState ownFailure) {
    switch (error) {
        case FsError::None: return FileState::Ok;
        case FsError::NoSuchFile: return FileState::NotFound;
        case FsError::NoSpace: return FileState::DiskFull;
        case FsError::ReadOnly: return FileState::WriteProtected;
        case FsError::Io: return FileState::TransferError;
        case FsError::AccessDenied: return FileState::AccessDenied;
        case FsError::IsDirectory:
        case FsError::NotRegular: return FileState::NotAFile;
        case FsError::NotReady: return FileState::NotReady;
        case FsError::BadName: return FileState::BadName;
        // Takes in whatever FsError has no case above, so an error added there later gives the
        // caller's own failure state.
        default: return ownFailure;
    }
}

}  // namespace formats
