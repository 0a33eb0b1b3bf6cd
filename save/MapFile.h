#pragma once
// Saving a map atomically: the text goes to a temporary file beside the target,
// which replaces the target only once everything is written and flushed. A run
// that is refused, fails or is cancelled leaves an existing map exactly as it
// was and no temporary file behind.

#include "image/FileIdentity.h"
#include "quake2/MapText.h"

#include <filesystem>
#include <memory>
#include <string>

namespace hw {

class AtomicMapFile : public ITextSink {
  public:
    // Checks that the target can be written and creates the temporary file.
    // Throws FileError (named after target as given) when the target lies in a
    // missing or unwritable folder, is a folder, or is an existing file that
    // cannot be opened for writing: the caller reports "Can't open file".
    //
    // Whether the path may be opened for writing is the system's decision: a
    // symbolic link is opened as the system opens it (so a link it would not
    // follow for writing is refused), and only then is the file it names
    // replaced, in its own folder; the link stays a link. A link that names
    // no file is refused rather than creating the file it names.
    //
    // The replacement keeps the old file's owner and group where this process
    // may set them, and its mode without the set-user-ID and set-group-ID
    // bits; a new file gets the usual mode for new files. Of several hard
    // links only the name given gets the new map; the others keep the old one.
    //
    // A character device (/dev/null, a terminal) is written directly, since
    // it cannot be replaced; a pipe, a socket or a block device is refused.
    //
    // Where no temporary file can be created in the folder (no right to
    // create files there) but the map itself may be written, the map is
    // written in place. That one case is not atomic: a failure or a cancel
    // part way leaves a damaged map. InPlace tells.
    explicit AtomicMapFile(const std::filesystem::path& target);
    // Without Commit, removes the temporary file; the target stays as it was.
    ~AtomicMapFile() override;
    AtomicMapFile(const AtomicMapFile&) = delete;
    AtomicMapFile& operator=(const AtomicMapFile&) = delete;

    // Throws FileError when the bytes cannot all be written: DiskFull for a
    // full disk or quota, the cause the system gives otherwise.
    void Write(const char* data, std::size_t size) override;
    // Flushes to the disk, closes and replaces the target. Throws FileError on
    // failure, the target then being untouched and the temporary file removed.
    void Commit();
    // Commit in two steps, so a run can still be cancelled once the text is on
    // the disk: Flush writes and syncs everything (the target untouched),
    // Replace then puts the file in the target's place.
    void Flush();
    void Replace();

    // The name used in messages: the target as given.
    const std::string& FileName() const;
    // Where the text is being written while it has a name of its own: empty
    // when the temporary file has none yet (it gets one only when it replaces
    // the target, so a crash leaves nothing behind), when the target is
    // written directly, and once committed or given up.
    std::filesystem::path TemporaryPath() const;
    // The text goes straight into the existing map (see above).
    bool InPlace() const;
    // The target is an existing file with this identity (the same file under
    // whatever name).
    bool Overwrites(const FileIdentity& file) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace hw
