#pragma once
// Saving a map atomically: the text goes to a temporary file beside the target,
// which replaces the target only once everything is written and flushed. A run
// that is refused, fails or is cancelled leaves an existing map exactly as it
// was and no temporary file behind.

#include "export/MapText.h"

#include <filesystem>
#include <memory>
#include <string>

namespace hw {

class AtomicMapFile : public IMapSink {
  public:
    // Checks that the target can be written and creates the temporary file.
    // Throws FileError (named after target as given) when the target lies in a
    // missing or unwritable folder, is a folder, or is an existing file that
    // cannot be opened for writing: the caller reports "Can't open file".
    // A symbolic link is followed: the file it points to is replaced, the link
    // stays. A target that exists but is no regular file (a device, a pipe) is
    // written directly, since it cannot be replaced.
    explicit AtomicMapFile(const std::filesystem::path& target);
    // Without Commit, removes the temporary file; the target stays as it was.
    ~AtomicMapFile() override;
    AtomicMapFile(const AtomicMapFile&) = delete;
    AtomicMapFile& operator=(const AtomicMapFile&) = delete;

    // Throws FileError DiskFull when the bytes cannot all be written.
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
    // Where the text is being written (empty once committed or given up).
    std::filesystem::path TemporaryPath() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace hw
