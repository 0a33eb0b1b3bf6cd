#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace {

// An in-memory store that records the order of reads and writes.
class MemoryStore : public hw::ISettingsStore {
public:
    std::map<std::string, std::variant<std::int32_t, std::string>> values;
    std::vector<std::string> reads, writes;

    std::optional<std::int32_t> ReadInt(const std::string& name) override
    {
        reads.push_back(name);
        auto it = values.find(name);
        if (it == values.end() || !std::holds_alternative<std::int32_t>(it->second))
            return std::nullopt;
        return std::get<std::int32_t>(it->second);
    }
    std::optional<std::string> ReadString(const std::string& name) override
    {
        reads.push_back(name);
        auto it = values.find(name);
        if (it == values.end() || !std::holds_alternative<std::string>(it->second))
            return std::nullopt;
        return std::get<std::string>(it->second);
    }
    void WriteInt(const std::string& name, std::int32_t value) override
    {
        writes.push_back(name);
        values[name] = value;
    }
    void WriteString(const std::string& name, const std::string& value) override
    {
        writes.push_back(name);
        values[name] = value;
    }
};

const std::vector<std::string> kOrder = {
    "ColourMethod", "TextureByColour", "DetailFace",  "DetailRed",    "DetailGreen", "DetailBlue",
    "TextureFace",  "TextureSide",     "TextureRed",  "TextureGreen", "TextureBlue",
    "ImageFolder"};

TEST(Settings, EmptyStoreGivesDefaultsAndSavingWritesAllInOrder)
{
    MemoryStore store;
    hw::AppSettings s;
    s.TextureFace = "junk";
    hw::LoadSettings(store, s);
    EXPECT_EQ(s, hw::DefaultSettings());
    EXPECT_EQ(store.reads, kOrder);
    EXPECT_EQ(s.TextureFace, "e3u1/grass1_2");
    EXPECT_EQ(s.TextureSide, "e2u1/rocks24_2");
    EXPECT_EQ(s.TextureRed, "e3u3/grass1_6");
    EXPECT_EQ(s.TextureGreen, "e3u1/grass1_2");
    EXPECT_EQ(s.TextureBlue, "e1u1/grass1_4");
    EXPECT_EQ(s.ImageFolder, "");

    hw::SaveSettings(store, s);
    EXPECT_EQ(store.writes, kOrder);
    EXPECT_EQ(store.values.size(), 12u);
}

TEST(Settings, StoredValuesAreTakenAsTheyAreAndRoundTrip)
{
    MemoryStore store;
    store.values = {{"ColourMethod", 2}, {"DetailRed", 5}, {"TextureFace", std::string()},
                    {"TextureBlue", std::string("mine/water")}};
    hw::AppSettings s;
    hw::LoadSettings(store, s);
    EXPECT_EQ(s.ColourMethod, 2); // the page shows it as "Crayscale"
    EXPECT_EQ(s.DetailRed, 5);
    EXPECT_EQ(s.TextureFace, "");  // an existing empty string stays empty
    EXPECT_EQ(s.TextureBlue, "mine/water");
    EXPECT_EQ(s.TextureSide, hw::kDefaultTextureSide);

    s.ColourMethod = 1;
    hw::SaveSettings(store, s);
    hw::AppSettings again;
    hw::LoadSettings(store, again);
    EXPECT_EQ(again, s);
}

TEST(Settings, ValueOfTheWrongTypeFallsBackToItsDefault)
{
    MemoryStore store;
    store.values = {{"ColourMethod", std::string("bright")}, {"TextureSide", 7}};
    hw::AppSettings s;
    hw::LoadSettings(store, s);
    EXPECT_EQ(s.ColourMethod, 0);
    EXPECT_EQ(s.TextureSide, hw::kDefaultTextureSide);
}

} // namespace
