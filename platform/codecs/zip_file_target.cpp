/*
 * Lets libzip write an archive straight into a file handle that the caller has opened.
 * OpenArchiveInFile wraps the handle in a libzip source whose callback, Answer, turns the
 * library's commands into seeks and writes. For reading, the source presents itself as empty. A
 * failed command leaves its error codes in the shared TTarget, where the library's later error
 * query finds them. The handle is not closed here and must stay open until the archive is closed,
 * since that is when libzip writes.
 */
#include "platform/codecs/zip_file_target.h"

#include <cerrno>
#include <cstring>
#include <memory>

namespace platform {

namespace {

struct TTarget {
  TFileHandle File = kInvalidFileHandle;
  int ZipError = ZIP_ER_OK;
  int SystemError = 0;
};

// To be called right after the failing operation, before another call can change errno.
zip_int64_t Failed(TTarget& Target, int ZipError) {
  Target.ZipError = ZipError;
  Target.SystemError = errno;
  return -1;
}

zip_int64_t SeekWrite(TTarget& Target, const void* Data, zip_uint64_t Length) {
  if (Length < sizeof(zip_source_args_seek_t)) return Failed(Target, ZIP_ER_INVAL);
  zip_source_args_seek_t args;
  // Copied out because Data is an untyped pointer with no promise of alignment.
  std::memcpy(&args, Data, sizeof args);
  const TSeekOrigin origin = args.whence == SEEK_SET   ? TSeekOrigin::soBeginning
                             : args.whence == SEEK_CUR ? TSeekOrigin::soCurrent
                                                       : TSeekOrigin::soEnd;
  return FileSeek(Target.File, args.offset, origin) < 0 ? Failed(Target, ZIP_ER_SEEK) : 0;
}

// Empties the file: the archive is written anew from its start.
zip_int64_t Restart(TTarget& Target) {
  // The seek comes first, so that new data starts at the beginning of the emptied file.
  return FileSeek(Target.File, 0, TSeekOrigin::soBeginning) != 0 || !FileTruncate(Target.File)
             ? Failed(Target, ZIP_ER_WRITE)
             : 0;
}

// The library's questions about the file it writes the archive into. As
// read, the file holds no archive yet, so that the archive starts empty.
zip_int64_t Answer(void* User, void* Data, zip_uint64_t Length, zip_source_cmd_t Command) {
  TTarget& target = *static_cast<TTarget*>(User);
  switch (Command) {
    case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
    // Nothing is left to do on commit, as the bytes went directly into the file. For a read, 0
    // means the end of the data.
    case ZIP_SOURCE_COMMIT_WRITE: return 0;
    case ZIP_SOURCE_STAT: {
      if (Length < sizeof(zip_stat_t)) return Failed(target, ZIP_ER_INVAL);
      zip_stat_t stat;
      std::memset(&stat, 0, sizeof stat);
      // Only the size is marked as known, and the cleared structure gives it as 0.
      stat.valid = ZIP_STAT_SIZE;
      std::memcpy(Data, &stat, sizeof stat);
      return sizeof stat;
    }
    case ZIP_SOURCE_BEGIN_WRITE:
    // Undoing a write empties the file; its earlier content is not restored.
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE: return Restart(target);
    case ZIP_SOURCE_WRITE: {
      const int64_t written = FileWrite(target.File, Data, static_cast<int64_t>(Length));
      return written < 0 ? Failed(target, ZIP_ER_WRITE) : written;
    }
    case ZIP_SOURCE_SEEK_WRITE: return SeekWrite(target, Data, Length);
    case ZIP_SOURCE_TELL_WRITE: {
      const int64_t at = FileSeek(target.File, 0, TSeekOrigin::soCurrent);
      return at < 0 ? Failed(target, ZIP_ER_TELL) : at;
    }
    case ZIP_SOURCE_ERROR: {
      // Returns without calling Failed, which would overwrite the very error being asked for.
      if (Length < 2 * sizeof(int)) return -1;
      const int errors[2] = {target.ZipError, target.SystemError};
      std::memcpy(Data, errors, sizeof errors);
      return sizeof errors;
    }
    // Ends the target's life but leaves its file handle open.
    case ZIP_SOURCE_FREE: delete &target; return 0;
    default: target.ZipError = ZIP_ER_OPNOTSUPP; return -1;
  }
}

}  // namespace

zip_t* OpenArchiveInFile(const TZipLibrary& Zip, TFileHandle File, std::string& Error) {
  // Owned here until the source exists, so a failed creation frees it on return.
  auto target = std::make_unique<TTarget>();
  target->File = File;
  zip_source_t* source = Zip.SourceFunctionCreate(Answer, target.get(), nullptr);
  if (source == nullptr) {
    Error = "cannot make the archive: out of memory";
    return nullptr;
  }
  // The source frees the target with itself.
  static_cast<void>(target.release());
  zip_t* archive = Zip.OpenFromSource(source, ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  if (archive == nullptr) {
    // A failed open does not take over the source. Freeing it sends ZIP_SOURCE_FREE to Answer,
    // which deletes the target; after a successful open the archive owns the source.
    Zip.SourceFree(source);
    Error = "cannot make the archive";
  }
  return archive;
}

}  // namespace platform
