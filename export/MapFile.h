#pragma once
// Saving a map atomically: the text goes to a temporary file beside the target,
// which replaces the target only once everything is written and flushed.

#include "export/MapText.h"

#include <filesystem>
#include <memory>

namespace hw {

class AtomicMapFile : public IMapSink {
public:
    // Creates the temporary file; throws FileError when it cannot be created
    // (the caller reports "Can't open file").
    explicit AtomicMapFile(const std::filesystem::path& target);
    ~AtomicMapFile() override; // not committed: the temporary file is removed
    AtomicMapFile(const AtomicMapFile&) = delete;
    AtomicMapFile& operator=(const AtomicMapFile&) = delete;

    void Write(const char* data, std::size_t size) override; // FileError DiskFull on failure
    void Commit(); // flush, close, replace the target; FileError on failure

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace hw
