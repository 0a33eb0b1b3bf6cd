/*
 * Loads a height map by its content: the first eight bytes choose the reader, which then decodes
 * the data. BMP data is streamed through a source that replays those bytes, while PNG and PGM data
 * is gathered in memory first. Input from memory and from disk goes through the same
 * LoadHeightMap; LoadHeightMapFile adds the opening, the error messages and the file's identity. A
 * refused image is an outcome with messages, whereas a FileError becomes a status only in
 * LoadHeightMapFile.
 */
#include "image/HeightMapFile.h"

#include "image/FileError.h"
#include "image/PgmReader.h"
#if HW_WITH_PNG
#include "image/PngReader.h"
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace hw {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kHeadSize = kPngSignature.size();

bool IsSpace(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The bytes already taken to tell the format, then the rest of the source, so
// the BMP reader sees the file from its start.
class ReplaySource : public IByteSource {
  public:
    ReplaySource(std::span<const std::uint8_t> head, IByteSource& rest)
        : m_head(head), m_rest(rest) {}
    std::uint64_t GetLength() override { return m_rest.GetLength(); }
    std::size_t Read(void* buffer, std::size_t count) override {
        auto* out = static_cast<std::uint8_t*>(buffer);
        // One call can span both parts: with 8 bytes in the head and 14 asked for, 8 are copied
        // here and 6 come from m_rest. Once the head is used up, replay is 0 and reads go straight
        // through.
        const std::size_t replay = std::min(count, m_head.size() - m_replayed);
        std::memcpy(out, m_head.data() + m_replayed, replay);
        m_replayed += replay;
        if (replay == count) {
            return count;
        }
        return replay + m_rest.Read(out + replay, count - replay);
    }

  private:
    std::span<const std::uint8_t> m_head;
    std::size_t m_replayed = 0;
    IByteSource& m_rest;
};

class SpanSource : public IByteSource {
  public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::uint64_t GetLength() override { return m_bytes.size(); }
    std::size_t Read(void* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, m_bytes.size() - m_position);
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        return n;
    }

  private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

// Called for PGM and PNG only, as LoadHeightMap handles BMP itself. A build without PNG refuses
// such a file with the general message.
LoadOutcome ReadWhole(HeightMapFormat format, std::span<const std::uint8_t> bytes,
                      const ReadLimits& limits) {
    if (format == HeightMapFormat::Pgm) {
        return ReadPgmHeightMap(bytes, limits);
    }
#if HW_WITH_PNG
    return ReadPngHeightMap(bytes, limits);
#else
    (void)limits;
    (void)bytes;
    return CannotLoad();
#endif
}

} // namespace

HeightMapFormat SniffHeightMap(std::span<const std::uint8_t> head) {
    // The size is tested first because a short file hands over fewer than eight bytes. Three are
    // enough for PGM, and an empty head falls to BMP.
    if (head.size() >= kPngSignature.size() &&
        std::equal(kPngSignature.begin(), kPngSignature.end(), head.begin())) {
        return HeightMapFormat::Png;
    }
    if (head.size() >= 3 && head[0] == 'P' && head[1] == '5' && IsSpace(head[2])) {
        return HeightMapFormat::Pgm;
    }
    return HeightMapFormat::Bmp;
}

bool PngSupported() {
    return HW_WITH_PNG != 0;
}

LoadOutcome LoadHeightMap(IByteSource& file, const ReadLimits& limits) {
    std::array<std::uint8_t, kHeadSize> head{};
    const std::size_t got = file.Read(head.data(), head.size());
    const std::span<const std::uint8_t> taken(head.data(), got);
    const HeightMapFormat format = SniffHeightMap(taken);
    if (format == HeightMapFormat::Bmp) {
        ReplaySource replay(taken, file);
        return CheckLoadedImage(ReadBmpFile(replay));
    }

    // The other readers take the whole file; it is read in pieces to its end,
    // so a file that is shorter than its length said is just refused by them.
    std::vector<std::uint8_t> bytes;
    try {
        const std::uint64_t length = file.GetLength();
        // The length serves only as a hint for reserving, as the loop below finds the real end.
        // One of 2^40 bytes or more is ignored.
        if (length > kHeadSize && length < (std::uint64_t{1} << 40)) {
            bytes.reserve(static_cast<std::size_t>(length));
        }
        // These bytes are already consumed from file, so they must go in front before the rest is
        // appended.
        bytes.assign(taken.begin(), taken.end());
        constexpr std::size_t kPiece = std::size_t{1} << 20;
        for (;;) {
            const std::size_t at = bytes.size();
            // The buffer grows by a full piece, then shrinks to what arrived. A short read marks
            // the end, so a remainder of exactly 1 MiB takes a second read, which gives 0.
            bytes.resize(at + kPiece);
            const std::size_t n = file.Read(bytes.data() + at, kPiece);
            bytes.resize(at + n);
            if (n < kPiece) {
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an ordinary refusal; a FileError is not caught here and
        // goes on to the caller.
        return CannotLoad();
    } catch (const std::length_error&) {
        return CannotLoad();
    }
    return ReadWhole(format, bytes, limits);
}

LoadOutcome LoadHeightMap(std::span<const std::uint8_t> bytes, const ReadLimits& limits) {
    SpanSource source(bytes);
    return LoadHeightMap(source, limits);
}

UserMessage CannotOpenMessage(const std::string& shownName) {
    return {"Can't open file:\n" + shownName, MessageIcon::None};
}

UserMessage ReadFailedMessage(FileErrorCause cause, const std::string& shownName) {
    return {FileErrorMessage(cause, shownName), MessageIcon::Exclamation};
}

HeightMapLoad LoadHeightMapFile(const std::filesystem::path& path, const std::string& shownName,
                                const std::function<void()>& opened, const ReadLimits& limits) {
    HeightMapLoad load;
    std::optional<FileByteSource> file;
    try {
        // Only the opening is inside this try. The status already starts as NotOpened, so the
        // handler has just the message to set.
        file.emplace(path);
    } catch (const FileError&) {
        load.messages = {CannotOpenMessage(shownName)};
        return load;
    }
    if (opened) {
        opened();
    }
    LoadOutcome outcome;
    try {
        outcome = LoadHeightMap(*file, limits);
    } catch (const FileError& e) {
        // A failed read is reported with the standard text for its cause.
        load.status = HeightMapLoadStatus::ReadFailed;
        load.messages = {ReadFailedMessage(e.Cause(), shownName)};
        return load;
    }
    // Checked says that no FileError broke the read, not that the image was accepted: image stays
    // empty when it was refused, and messages tell why.
    load.status = HeightMapLoadStatus::Checked;
    load.identity = file->Identity();
    load.image = std::move(outcome.image);
    load.messages = std::move(outcome.messages);
    return load;
}

} // namespace hw
