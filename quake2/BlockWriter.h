#pragma once
// Text made on several threads and written in order on one. A text that
// falls into blocks whose text depends on nothing but the block (a few rows of
// cells, a run of prisms) is formatted by worker threads, each block into a
// buffer of its own, while the calling thread writes the finished blocks to
// the sink in order and reports progress. Only a few blocks are in flight at
// a time, so memory stays bounded whatever the size of the map, and the bytes
// are exactly those of formatting the blocks one after the other.

#include "quake2/TextWriter.h"
#include "terrain/ExportProgress.h"

#include <cstddef>
#include <cstdint>

namespace hw {

// The blocks of one text. FormatBlock is called from several threads at once
// and so must only read what the job shares between blocks.
class IBlockTextJob {
  public:
    virtual ~IBlockTextJob() = default;
    virtual std::uint64_t BlockCount() const = 0;
    // Appends the text of block k to out.
    virtual void FormatBlock(std::uint64_t k, TextWriter& out) const = 0;
    // Progress: the units (rows, say) complete once blocks 0 to k are written,
    // never fewer than after block k - 1, and all of them.
    virtual std::uint64_t UnitsDoneAfter(std::uint64_t k) const = 0;
    virtual std::uint64_t UnitCount() const = 0;
    // Progress is reported at every multiple of this many units, and at the end.
    virtual std::uint64_t UnitStep() const { return 1; }
    // The most bytes one block can take; it decides how many blocks may be in
    // flight. 0 when unknown.
    virtual std::size_t MaxBlockBytes() const { return 0; }
};

// About this much text per block: large writes, few switches between
// threads, and a moment's work, so a Cancel is heard soon.
inline constexpr std::size_t kTargetBlockBytes = std::size_t{1} << 20;
// Blocks formatted or being written at a time, and what they may hold
// together when blocks are large.
inline constexpr std::size_t kBlocksInFlight = 4;
inline constexpr std::size_t kBlocksInFlightBytes = std::size_t{16} << 20;

// One thread per hardware thread, at least one.
unsigned DefaultExportThreads();

// Writes every block of job through out, in order. threads counts the threads
// at work, the calling one included: with 1 the calling thread formats each
// block straight into out; with more, up to threads - 1 workers format (no
// more than the blocks in flight; two at first, the others joining while the
// writer waits for them) and the calling thread writes. 0 means
// DefaultExportThreads(). After each block the
// steps of units it completed are reported one by one, in order, on the
// calling thread; progress answering false throws ExportCancelled. Errors of the sink, of
// progress or of formatting pass out of the call once every worker has
// stopped; no worker outlives the call.
void WriteBlocks(TextWriter& out, const IBlockTextJob& job, unsigned threads,
                 const ExportProgress& progress);

} // namespace hw
