#include "quake2/BlockWriter.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace hw {

namespace {

class ProgressReporter {
  public:
    ProgressReporter(const IBlockTextJob& job, const ExportProgress& progress)
        : m_job(job), m_progress(progress), m_total(job.UnitCount()),
          m_step(std::max<std::uint64_t>(job.UnitStep(), 1)) {}

    void BlockWritten(std::uint64_t k) {
        const std::uint64_t done = std::min(m_job.UnitsDoneAfter(k), m_total);
        while (m_reported < done) {
            const std::uint64_t next = m_reported / m_step * m_step + m_step;
            if (next > done && done < m_total) {
                break;
            }
            m_reported = std::min(next, m_total);
            if (m_progress && !m_progress(m_reported, m_total)) {
                throw ExportCancelled{};
            }
        }
    }

  private:
    const IBlockTextJob& m_job;
    const ExportProgress& m_progress;
    std::uint64_t m_total;
    std::uint64_t m_step;
    std::uint64_t m_reported = 0;
};

void WriteInline(TextWriter& out, const IBlockTextJob& job, const ExportProgress& progress) {
    ProgressReporter reporter(job, progress);
    const std::uint64_t blocks = job.BlockCount();
    for (std::uint64_t k = 0; k < blocks; ++k) {
        job.FormatBlock(k, out);
        reporter.BlockWritten(k);
    }
}

// Takes what a slot's writer flushes when a block outgrows the slot's
// buffer, which happens only when the job's largest block was a guess.
class OverflowSink : public ITextSink {
  public:
    void Write(const char* data, std::size_t size) override {
        text.insert(text.end(), data, data + size);
    }
    std::vector<char> text;
};

// The workers and the ring of blocks in flight. Block k is formatted into
// slot k mod slots once block k - slots has been written. The destructor
// stops the workers (each finishes the block in its hands) and joins them,
// so that however the writing ends, nothing runs on after it.
class BlockPool {
    // Two workers outrun a writer into the page cache on most machines;
    // more only add to the traffic the writer's copy competes with. The
    // others join in when the writer is seen waiting.
    static constexpr std::size_t kFirstWorkers = 2;
    static constexpr std::uint64_t kWaitsPerWorker = 4;

  public:
    BlockPool(const IBlockTextJob& job, unsigned workers, std::size_t slots, std::size_t slotBytes)
        : m_job(job), m_blocks(job.BlockCount()) {
        // Everything a worker needs is made here, so that only this thread
        // can fail to get it.
        m_slots.reserve(slots);
        for (std::size_t n = 0; n < slots; ++n) {
            m_slots.push_back(std::make_unique<Slot>(slotBytes));
        }
        m_workers.reserve(workers);
        m_active = std::min<std::size_t>(kFirstWorkers, workers);
        try {
            for (unsigned n = 0; n < workers; ++n) {
                m_workers.emplace_back([this, n] { Work(n); });
            }
        } catch (...) {
            Stop();
            throw;
        }
    }
    ~BlockPool() { Stop(); }
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // Waits for block k, the next to write, and hands out its text, which
    // stays as it is until Release(k).
    std::string_view Wait(std::uint64_t k) {
        Slot& slot = SlotOf(k);
        std::unique_lock lock(m_mutex);
        // Past the first rounds of blocks (their buffers are new to the
        // system), a writer that keeps waiting means the workers at work do
        // not keep up: one more joins them every few waits.
        if (!slot.ready && k >= 2 * m_slots.size() && m_active < m_workers.size() &&
            ++m_waits % kWaitsPerWorker == 0) {
            ++m_active;
            m_joinCv.notify_all();
        }
        m_readyCv.wait(lock, [&] { return slot.ready; });
        if (slot.error) {
            std::rethrow_exception(slot.error);
        }
        if (!slot.overflow.text.empty()) {
            return {slot.overflow.text.data(), slot.overflow.text.size()};
        }
        return slot.out.Buffered();
    }

    // Block k has been written: its slot may take the next block.
    void Release(std::uint64_t k) {
        {
            std::lock_guard const lock(m_mutex);
            Slot& slot = SlotOf(k);
            slot.ready = false;
            slot.out.Discard();
            slot.overflow.text.clear();
            ++m_written;
        }
        m_workCv.notify_one();
    }

  private:
    // A block is formatted straight into its slot's buffer, which holds the
    // largest block whole; the writer hands that buffer to the sink as it is.
    struct Slot {
        explicit Slot(std::size_t bytes) : out(overflow, bytes) {}
        OverflowSink overflow;
        TextWriter out;
        std::exception_ptr error;
        bool ready = false;
    };

    Slot& SlotOf(std::uint64_t k) { return *m_slots[static_cast<std::size_t>(k % m_slots.size())]; }

    void Stop() {
        {
            std::lock_guard const lock(m_mutex);
            m_stop = true;
        }
        m_workCv.notify_all();
        m_joinCv.notify_all();
        for (std::thread& worker : m_workers) {
            if (worker.joinable()) {
                worker.join();
            }
        }
    }

    void Work(unsigned n) {
        for (;;) {
            std::uint64_t k = 0;
            {
                std::unique_lock lock(m_mutex);
                m_joinCv.wait(lock, [&] { return m_stop || m_next == m_blocks || n < m_active; });
                m_workCv.wait(lock, [&] {
                    return m_stop || m_next == m_blocks || m_next < m_written + m_slots.size();
                });
                if (m_stop || m_next == m_blocks) {
                    return;
                }
                k = m_next++;
            }
            // The slot is this worker's alone until it is marked ready.
            Slot& slot = SlotOf(k);
            std::exception_ptr error;
            try {
                m_job.FormatBlock(k, slot.out);
                // A block that outgrew the buffer is put together in one
                // place.
                if (!slot.overflow.text.empty()) {
                    slot.out.Flush();
                }
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard const lock(m_mutex);
                slot.error = error;
                slot.ready = true;
            }
            m_readyCv.notify_one();
            // The writer stops at this block.
            if (error) {
                return;
            }
        }
    }

    const IBlockTextJob& m_job;
    const std::uint64_t m_blocks;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::vector<std::thread> m_workers;

    std::mutex m_mutex;
    std::condition_variable m_workCv;  // a slot came free, or stop
    std::condition_variable m_joinCv;  // one more worker is wanted, or stop
    std::condition_variable m_readyCv; // a block is ready
    std::uint64_t m_next = 0;          // the next block to format
    std::uint64_t m_written = 0;       // blocks written so far
    // Workers 0 to m_active - 1 take blocks, the others wait to be needed.
    std::size_t m_active = 0;
    std::uint64_t m_waits = 0; // of the writer, for a block not ready
    bool m_stop = false;
};

} // namespace

unsigned DefaultExportThreads() {
    return std::max(1u, std::thread::hardware_concurrency());
}

void WriteBlocks(TextWriter& out, const IBlockTextJob& job, unsigned threads,
                 const ExportProgress& progress) {
    if (threads == 0) {
        threads = DefaultExportThreads();
    }
    const std::uint64_t blocks = job.BlockCount();
    if (threads <= 1 || blocks <= 1) {
        WriteInline(out, job, progress);
        return;
    }

    // Few blocks in flight: the writer then copies text that is still in the
    // cache, which is what keeps it at the speed of a plain write. Workers
    // beyond one per block in flight would only wait.
    const std::size_t blockBytes = std::max(job.MaxBlockBytes(), kTargetBlockBytes);
    const std::size_t slots =
        std::clamp<std::size_t>(kBlocksInFlightBytes / blockBytes, 2, kBlocksInFlight);
    const auto workers =
        static_cast<unsigned>(std::min<std::uint64_t>({threads - 1u, blocks, slots}));
    std::optional<BlockPool> pool;
    try {
        pool.emplace(job, workers, slots, blockBytes);
    } catch (const std::system_error&) {
        // No threads to be had: the map is the same made on this one.
        WriteInline(out, job, progress);
        return;
    }
    ProgressReporter reporter(job, progress);
    for (std::uint64_t k = 0; k < blocks; ++k) {
        const std::string_view text = pool->Wait(k);
        // The head of the text waiting in out goes along with the first
        // block; after that the blocks go to the sink as they are.
        if (out.Pending() != 0) {
            out.Append(text);
            out.Flush();
        } else {
            out.WriteThrough(text.data(), text.size());
        }
        pool->Release(k);
        reporter.BlockWritten(k);
    }
}

} // namespace hw
