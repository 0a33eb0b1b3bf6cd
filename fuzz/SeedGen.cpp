// Writes the fuzzers' seed files: small BMPs of every kind the reader meets (header
// sizes, top-down rows, declared colour counts, other bit counts, compression, padded
// widths, cut files), and for the export the same with four option bytes in front.
//   hw_fuzz_seedgen SEEDS_DIR   (writes SEEDS_DIR/load and SEEDS_DIR/export)

#include "tests/support/BmpBuilder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using hw::test::Bmp8;

Bmp8 Ramp(std::uint32_t width, std::uint32_t height) {
    Bmp8 bmp;
    bmp.rows = hw::test::MakeRows(
        width, height, [](std::uint32_t x, std::uint32_t y) { return (x * 37 + y * 11) & 0xFF; });
    bmp.palette = hw::test::GreyPalette();
    return bmp;
}

Bmp8 With(Bmp8 bmp, void (*edit)(Bmp8&)) {
    edit(bmp);
    return bmp;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> LoadSeeds() {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds;
    auto add = [&](const char* name, const Bmp8& bmp) { seeds.emplace_back(name, MakeBmp(bmp)); };
    add("info40", Ramp(5, 3));
    add("core12", With(Ramp(6, 2), [](Bmp8& b) { b.headerSize = 12; }));
    add("v4", With(Ramp(3, 2), [](Bmp8& b) { b.headerSize = 108; }));
    add("v5", With(Ramp(4, 4), [](Bmp8& b) { b.headerSize = 124; }));
    add("os2v2", With(Ramp(3, 3), [](Bmp8& b) { b.headerSize = 64; }));
    add("topdown", With(Ramp(5, 3), [](Bmp8& b) { b.topDown = true; }));
    add("rle8", With(Ramp(4, 4), [](Bmp8& b) { b.compression = 1; }));
    add("clrused16", With(Ramp(4, 2), [](Bmp8& b) { b.clrUsed = 16; }));
    add("clrused300", With(Ramp(2, 2), [](Bmp8& b) { b.clrUsed = 300; }));
    add("bits24", With(Ramp(4, 4), [](Bmp8& b) { b.bitCount = 24; }));
    add("bits4", With(Ramp(4, 4), [](Bmp8& b) { b.bitCount = 4; }));
    add("width1", Ramp(1, 4));
    add("width2", Ramp(2, 3));
    add("width3", Ramp(3, 5));
    add("hills16", Ramp(16, 16));
    add("coloured12", With(Ramp(12, 9), [](Bmp8& b) {
            for (std::size_t i = 0; i < b.palette.size(); ++i) {
                const auto v = static_cast<std::uint8_t>(i);
                b.palette[i] = {i % 3 == 0 ? v : std::uint8_t{0}, i % 3 == 1 ? v : std::uint8_t{0},
                                i % 3 == 2 ? v : std::uint8_t{0}, 0};
            }
        }));
    std::vector<std::uint8_t> fourteen(14, 0);
    fourteen[0] = 'B';
    fourteen[1] = 'M';
    seeds.emplace_back("fourteen", fourteen);
    std::vector<std::uint8_t> cut = MakeBmp(Ramp(5, 3));
    cut.resize(cut.size() - 10);
    seeds.emplace_back("cut10", cut);
    // Rows after a gap, as bfOffBits places them, an offset into the colour table, and
    // one at the table's start (read as 0).
    std::vector<std::uint8_t> gap = MakeBmp(Ramp(5, 3));
    gap.insert(gap.end() - 24, 20, 0xEE);
    hw::test::PutLE32(gap, 10, static_cast<std::uint32_t>(gap.size() - 24));
    seeds.emplace_back("offbits-gap", gap);
    std::vector<std::uint8_t> intoTable = MakeBmp(Ramp(5, 3));
    hw::test::PutLE32(intoTable, 10, 14 + 40 + 100);
    seeds.emplace_back("offbits-table", intoTable);
    std::vector<std::uint8_t> tableStart = MakeBmp(Ramp(5, 3));
    hw::test::PutLE32(tableStart, 10, 14 + 40);
    seeds.emplace_back("offbits-table-start", tableStart);
    return seeds;
}

bool Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    if (!hw::test::WriteFileBytes(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = argc > 1 ? argv[1] : "fuzz/seeds";
    std::filesystem::create_directories(dir / "load");
    std::filesystem::create_directories(dir / "export");
    bool ok = true;
    int n = 0;
    for (const auto& [name, bytes] : LoadSeeds()) {
        ok = Write(dir / "load" / (name + ".bmp"), bytes) && ok;
        // Option bytes: style, grid size, H factor, sizes and switches (see FuzzExport.cpp).
        std::vector<std::uint8_t> withOptions = {
            static_cast<std::uint8_t>(n % 3), static_cast<std::uint8_t>(n % 3),
            static_cast<std::uint8_t>(n * 7), static_cast<std::uint8_t>(n * 0x29)};
        withOptions.insert(withOptions.end(), bytes.begin(), bytes.end());
        ok = Write(dir / "export" / (name + ".bin"), withOptions) && ok;
        ++n;
    }
    return ok ? 0 : 1;
}
