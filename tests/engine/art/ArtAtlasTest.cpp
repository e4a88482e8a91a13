// Checks the atlases that artgen builds from assets/art: every sprite and animation the game asks
// for by name is there, every rectangle lies inside its texture, and the build is reproducible.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The atlas as the build generated it, not the sources it is drawn from.
const fs::path kArtDir = fs::path(TW_GENERATED_DIR) / "art";

// Binary mode keeps the bytes as they are, which the PNG header and the byte comparisons need. A
// file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Width and height from a PNG's header chunk; {0, 0} when the file is no PNG.
std::pair<int, int> PngSize(const fs::path& p) {
    std::string b = ReadAll(p);
    // A PNG has its name at bytes 1 to 3 and the type of its first chunk at 12 to 15; width and
    // height follow at 16 and 20, four bytes each, hence at least 24 bytes.
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0 || b.compare(12, 4, "IHDR") != 0) return {0, 0};
    // Reads a big-endian number: bytes 00 00 08 00 give 8 << 8 = 2048. The casts matter because
    // char may be signed, and a byte of 0x80 or more would then spread ones over the higher bits.
    auto be = [&](size_t o) {
        return (static_cast<uint8_t>(b[o]) << 24) | (static_cast<uint8_t>(b[o + 1]) << 16) |
               (static_cast<uint8_t>(b[o + 2]) << 8) | static_cast<uint8_t>(b[o + 3]);
    };
    return {static_cast<int>(be(16)), static_cast<int>(be(20))};
}

// Each name is a sprite of its own, the still picture, and also the prefix of the Idle, Move and
// Sign frames and animations.
const std::vector<std::string> kCharacters = {"Archaeologist", "AssassinBomber", "Bard",    "Cyclops",
                                              "Dancer",        "DwarfSmith",     "Farmer",  "Genie",
                                              "OldLady",       "Paladin",        "Priestess", "Rogue"};
// Includes the bosses, which need the same still picture and Walk animation as the others.
const std::vector<std::string> kEnemies = {
    "Undead101", "Undead102", "Undead103", "Undead104", "Undead106", "Undead107", "Undead110", "Undead112",
    "Cave603",   "Cave604",   "Cave605",   "Cave606",   "Cave607",   "Cave610",   "Cave612",   "Jungle203",
    "Jungle205", "Jungle207", "Jungle208", "Jungle209", "Jungle211", "Jungle212", "Devil702",  "Devil704",
    "Devil705",  "Devil706",  "Devil708",  "Devil709",  "Devil710",  "Devil711",  "Field409",  "Field504",
    "Field505",  "Field506",  "Field507",  "Field508",  "Field509",  "Field511",  "Field512",  "Forest404",
    "Forest409", "Ice802",    "Ice807",    "Ice808",    "Ice809",    "Ice810",    "Ice811",    "Sea305"};
// Each of these must also stand in kEnemies; the height test takes them out of that list to find
// the ordinary enemies.
const std::vector<std::string> kBosses = {"Jungle209", "Jungle211", "Jungle212", "Cave612", "Devil711",
                                          "Field511",  "Field512",  "Undead110", "Undead112"};
// Each name stands for four sprites, a projectile and an icon, both plain and with "_Ult": 18
// names make 72 sprites.
const std::vector<std::string> kWeapons = {"Whip",        "CircleLightning", "Dagger",        "Sickle",
                                           "Scythe",      "ButterflyBlade",  "MusicNote",     "Bomb",
                                           "WoodenCross", "XCross",          "GoldenStar",    "Lightning",
                                           "Tornado",     "Eyes",            "FireBoomerang", "ReflectingSpear",
                                           "ShotGun",     "FairyExplosion"};
const std::vector<std::string> kRelics = {"ProjectileSize", "ProjectileSpeed", "ProjectileNumber", "Speed",
                                          "Damage",         "CoolAdjust",      "Critical",         "Penetrate",
                                          "Exp",            "Armor",           "Heal",             "Vampiric",
                                          "Duration"};
// Full sprite names, used as they stand, unlike the lists above that get a prefix or suffix.
const std::vector<std::string> kUi = {"UI/Panel",     "UI/Button",   "UI/ButtonPressed", "UI/ButtonDisabled",
                                      "UI/GaugeFull", "UI/GaugeEmpty", "UI/Lock",        "UI/Selection",
                                      "UI/Coin",      "UI/ItemSlot", "UI/AlertFrame",    "UI/JoystickBase",
                                      "UI/JoystickKnob"};

// Loads the sprite description once for the whole suite and shares it through doc_. The tests read
// it by name, so a lookup should be preceded by a check that the name exists.
class ArtAtlas : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream in(kArtDir / "sprites.json");
        // With exceptions off, broken JSON gives a discarded value, and a missing file leaves doc_
        // null; neither is an object, so SetUp catches both.
        if (in) doc_ = nlohmann::json::parse(in, nullptr, false);
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the bodies can index doc_
        // without checking it again.
        ASSERT_TRUE(doc_.is_object()) << "no readable " << (kArtDir / "sprites.json") << "; build tw_art first";
    }
    static bool HasSprite(const std::string& n) { return doc_["sprites"].contains(n); }
    static bool HasAnim(const std::string& n) { return doc_["animations"].contains(n); }
    // Check HasAnim first: indexing a json object that is not const inserts a missing key, so
    // asking for an unknown name would return 0 and also leave an entry that later checks in this
    // process would find.
    static size_t Frames(const std::string& n) { return doc_["animations"][n]["frames"].size(); }
    static inline nlohmann::json doc_;
};

TEST_F(ArtAtlas, EveryNamedSpriteExists) {
    std::vector<std::string> need = {"Gem/Small", "Gem/Medium", "Gem/Large", "Item/Container", "Item/Gold",
                                     "Item/Magnet", "Item/Bomb", "Item/Poison", "Item/Meat", "RelicBox",
                                     "Arrow", "Effect/Flame/0", "Projectile/Poison"};
    need.insert(need.end(), kUi.begin(), kUi.end());
    for (const auto& c : kCharacters) {
        need.push_back(c);
        for (const char* s : {"/Idle/0", "/Move/0", "/Sign/0"}) need.push_back(c + s);
    }
    for (const auto& e : kEnemies) {
        need.push_back(e);
        need.push_back(e + "/Walk/0");
    }
    for (const auto& w : kWeapons) {
        // For Whip this asks for Projectile/Whip, Projectile/Whip_Ult, Icon/Weapon/Whip and
        // Icon/Weapon/Whip_Ult.
        for (const std::string p : {"Projectile/", "Icon/Weapon/"}) {
            need.push_back(p + w);
            need.push_back(p + w + "_Ult");
        }
    }
    for (const auto& r : kRelics) need.push_back("Icon/Relic/" + r);
    for (const char* st : {"Stage1", "Stage2", "Stage3"}) {
        // Eight floor tiles for each of three stages, numbered from 0 to 7.
        for (int i = 0; i < 8; ++i) need.push_back(std::string("Tile/") + st + "/" + std::to_string(i));
    }
    // EXPECT rather than ASSERT, so one run lists every missing sprite.
    for (const auto& n : need) EXPECT_TRUE(HasSprite(n)) << n;
}

TEST_F(ArtAtlas, AnimationsHaveTheirFramesAndLengths) {
    // Both limits are inclusive; equal limits, as for Move with 4 and 4, demand an exact count.
    struct Want {
        std::string name;
        size_t minFrames, maxFrames;
    };
    std::vector<Want> want = {{"Blood", 4, 6}, {"Projectile/BombExplosion", 3, 8}};
    for (const auto& c : kCharacters) {
        want.push_back({c + "/Idle", 2, 4});
        want.push_back({c + "/Move", 4, 4});
        want.push_back({c + "/Sign", 2, 4});
    }
    for (const auto& e : kEnemies) want.push_back({e + "/Walk", 2, 4});
    for (const auto& w : want) {
        // Stops here on a missing animation, before Frames would insert it into the shared
        // document.
        ASSERT_TRUE(HasAnim(w.name)) << w.name;
        EXPECT_GE(Frames(w.name), w.minFrames) << w.name;
        EXPECT_LE(Frames(w.name), w.maxFrames) << w.name;
    }
    // Goes through every animation in the file, not just the wanted ones, so a frame naming a
    // sprite that does not exist is found wherever it is.
    for (const auto& [name, a] : doc_["animations"].items()) {
        EXPECT_GT(a["fps"].get<double>(), 0) << name;
        EXPECT_TRUE(a["loop"].is_boolean()) << name;
        for (const auto& f : a["frames"]) EXPECT_TRUE(HasSprite(f.get<std::string>())) << name << " -> " << f;
    }
}

TEST_F(ArtAtlas, SpritesLieInsideTheirTextures) {
    EXPECT_EQ(doc_["pixelsPerUnit"], 20);
    // Kept in the order of the texture list, because a sprite refers to its texture by its index
    // there.
    std::vector<std::pair<int, int>> sizes;
    for (const auto& t : doc_["textures"]) {
        sizes.push_back(PngSize(kArtDir / t.get<std::string>()));
        // PngSize returns 0 for a missing or broken file, so this also proves that the texture can
        // be read as a PNG.
        EXPECT_GT(sizes.back().first, 0) << t;
        EXPECT_LE(sizes.back().first, 2048);
        EXPECT_LE(sizes.back().second, 2048);
    }
    ASSERT_FALSE(sizes.empty());
    for (const auto& [name, s] : doc_["sprites"].items()) {
        int t = s["texture"], x = s["x"], y = s["y"], w = s["w"], h = s["h"];
        ASSERT_GE(t, 0) << name;
        // Fatal, because t indexes sizes a few lines on and a bad value would read outside the
        // vector.
        ASSERT_LT(t, static_cast<int>(sizes.size())) << name;
        EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0) << name;
        // The right edge is exclusive: in a texture 2048 wide, a sprite at x = 2000 may be at most
        // 48 wide.
        EXPECT_LE(x + w, sizes[t].first) << name;
        EXPECT_LE(y + h, sizes[t].second) << name;
        double px = s["pivotX"], py = s["pivotY"];
        // The pivot is a fraction of the sprite's size, so 0 and 1 are its edges, whatever its
        // size in pixels.
        EXPECT_TRUE(px >= 0 && px <= 1 && py >= 0 && py <= 1) << name;
    }
}

TEST_F(ArtAtlas, NineSliceBordersOnlyOnInterfaceArtAndInsideTheSprite) {
    // These must have borders; the remaining names of kUi, the lock, the coin and the two joystick
    // parts, may do without.
    for (const auto& n : {"UI/Panel", "UI/Button", "UI/ButtonPressed", "UI/ButtonDisabled", "UI/ItemSlot",
                          "UI/AlertFrame", "UI/GaugeFull", "UI/GaugeEmpty", "UI/Selection"}) {
        EXPECT_TRUE(doc_["sprites"][n].contains("border")) << n;
    }
    for (const auto& [name, s] : doc_["sprites"].items()) {
        if (!s.contains("border")) continue;
        // rfind with position 0 matches at the very start or not at all, which makes it a prefix
        // test.
        EXPECT_EQ(name.rfind("UI/", 0), 0u) << name;
        auto b = s["border"];
        ASSERT_EQ(b.size(), 4u) << name;
        // Elements 0 and 2 are taken from the width, 1 and 3 from the height. The sum must stay
        // below the size so that a middle is left to stretch: at width 16, borders of 8 and 8
        // fail, while 7 and 8 leave one pixel.
        EXPECT_LT(b[0].get<int>() + b[2].get<int>(), s["w"].get<int>()) << name;
        EXPECT_LT(b[1].get<int>() + b[3].get<int>(), s["h"].get<int>()) << name;
    }
}

TEST_F(ArtAtlas, BossesStandTallerThanTheCrowd) {
    std::set<std::string> bosses(kBosses.begin(), kBosses.end());
    int tallestMinion = 0;
    for (const auto& e : kEnemies) {
        // Bosses are skipped because kEnemies holds them too; otherwise the tallest boss would
        // have to be taller than itself.
        if (!bosses.count(e)) tallestMinion = std::max(tallestMinion, doc_["sprites"][e]["h"].get<int>());
    }
    // Strictly taller: a boss of the same height as the tallest ordinary enemy fails.
    for (const auto& b : kBosses) EXPECT_GT(doc_["sprites"][b]["h"].get<int>(), tallestMinion) << b;
}

TEST_F(ArtAtlas, CharactersKeepOneCanvasAcrossFrames) {
    // The renderer anchors every frame at the pivot; a frame of another size would make the figure jump.
    for (const auto& c : kCharacters) {
        // The still picture sets the size that the frames of all three animations must match.
        const auto& still = doc_["sprites"][c];
        for (const char* st : {"/Idle", "/Move", "/Sign"}) {
            for (const auto& f : doc_["animations"][c + st]["frames"]) {
                const auto& s = doc_["sprites"][f.get<std::string>()];
                EXPECT_EQ(s["w"], still["w"]) << f;
                EXPECT_EQ(s["h"], still["h"]) << f;
            }
        }
    }
}

#ifdef TW_ARTGEN_PATH

// Returns the raw status of system(), so callers should just compare it with 0. The paths are
// quoted because they may contain spaces, and the tool's output is dropped.
int RunArtgen(const fs::path& src, const fs::path& out) {
    std::string cmd = std::string("\"") + TW_ARTGEN_PATH + "\" --src \"" + src.string() + "\" --out \"" +
                      out.string() + "\" > /dev/null 2>&1";
    return std::system(cmd.c_str());
}

// Returns an empty folder that exists, so the tests can write sources into it at once.
fs::path TempDir(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("tw_art_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Builds the same sources into two folders and compares each file of the first with its namesake.
// A file the second build lacks reads as empty and so differs from one with content.
TEST(Artgen, SameSourcesGiveByteIdenticalOutput) {
    fs::path src = fs::path(TW_ASSET_DIR) / "art";
    fs::path a = TempDir("a"), b = TempDir("b");
    ASSERT_EQ(RunArtgen(src, a), 0);
    ASSERT_EQ(RunArtgen(src, b), 0);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(a)) files.push_back(e.path().filename().string());
    ASSERT_FALSE(files.empty());
    for (const auto& f : files) EXPECT_EQ(ReadAll(a / f), ReadAll(b / f)) << f;
    fs::remove_all(a);
    fs::remove_all(b);
}

TEST(Artgen, VariantsRecolourOutlineAndDropTheAbstractBase) {
    fs::path src = TempDir("src"), out = TempDir("out");
    // The unnamed stream is destroyed at the end of the statement, so the file is closed and
    // complete before the tool runs.
    std::ofstream(src / "palette.txt") << "palette base\nk 000000\nr ff0000\nb 0000ff\nend\n";
    // A 2 by 2 red square serves as the one frame of _Base, and Blue is derived from it by
    // swapping the letters r and b. The tests below show that the base's sprite is left out while
    // the variant's is kept.
    std::ofstream(src / "thing.txt") << "set outline k\n"
                                        "grid dot\nrr\nrr\nend\n"
                                        "sprite _Base/Walk/0\nlayer dot\nend\n"
                                        "anim _Base/Walk fps 5 frames _Base/Walk/0\n"
                                        "variant Blue from _Base swap rb\n";
    ASSERT_EQ(RunArtgen(src, out), 0);
    auto doc = nlohmann::json::parse(ReadAll(out / "sprites.json"));
    EXPECT_FALSE(doc["sprites"].contains("_Base/Walk/0"));
    ASSERT_TRUE(doc["sprites"].contains("Blue/Walk/0"));
    EXPECT_EQ(doc["sprites"]["Blue/Walk/0"]["w"], 4);  // 2 px plus a 1 px outline each side
    // The variant's animation must refer to its own frame, not to that of the base, which is no
    // longer in the output; the speed of 5 carries over.
    EXPECT_EQ(doc["animations"]["Blue/Walk"]["frames"][0], "Blue/Walk/0");
    EXPECT_EQ(doc["animations"]["Blue/Walk"]["fps"], 5);
    fs::remove_all(src);
    fs::remove_all(out);
}

// Runs the tool in its tile-checking mode and returns the raw status, 0 when the tiles pass. What
// it prints is handed back through report, unless that is null.
int CheckTiles(const fs::path& src, std::string* report = nullptr) {
    fs::path log = TempDir("tilelog") / "out.txt";
    // The order of the redirections matters: output goes to the log first, then errors follow it
    // there, so report holds both.
    std::string cmd = std::string("\"") + TW_ARTGEN_PATH + "\" --src \"" + src.string() + "\" --check-tiles > \"" +
                      log.string() + "\" 2>&1";
    const int rc = std::system(cmd.c_str());
    // Must come before the next line, which deletes the log along with its folder.
    if (report != nullptr) *report = ReadAll(log);
    fs::remove_all(log.parent_path());
    return rc;
}

TEST(Artgen, TheThreeStageFloorsTileWithoutSeams) {
    std::string report;
    EXPECT_EQ(CheckTiles(fs::path(TW_ASSET_DIR) / "art", &report), 0) << report;
    // A good exit code is not enough: each stage must be reported with its eight tiles, so one
    // that the check passed over fails the test.
    for (const char* st : {"Stage1: 8 tiles", "Stage2: 8 tiles", "Stage3: 8 tiles"}) {
        EXPECT_NE(report.find(st), std::string::npos) << report;
    }
}

TEST(Artgen, TheSeamCheckCatchesFramesHolesAndMismatchedSizes) {
    // Two tiles of speckled ground; the cases spoil the second one.
    const std::string ground = "grid a\nggGgggGgg\ngGggggggG\ngggGggGgg\nGgggGgggg\nggggggGgg\ngGgggGggg\n"
                               "ggGggggGg\nGgggggggg\nggggGgGgg\nend\n";
    // The second grid is paired with the fixed ground grid; seamless tells whether the check
    // should accept the pair.
    struct Case {
        const char* what;
        const char* second;
        bool seamless;
    };
    // The first case must pass, which shows that the check does not refuse just any pair. The
    // others each break one thing: a ring of k round the edge, a dot in the third row, and a grid
    // of 6 by 3 beside one of 9 by 9.
    const Case cases[] = {
        {"plain speckle", "grid b\ngGggggGgg\nggggGgggg\nGgggggGgg\ngggGggggG\nggGggggGg\nGgggggggg\n"
                          "ggggGgggg\ngGgggggGg\ngggGggggg\nend\n", true},
        {"dark frame", "grid b\nkkkkkkkkk\nkgGggggGk\nkggGggggk\nkGgggggGk\nkggggGggk\nkgGgggggk\n"
                       "kgggGgggk\nkGgggggGk\nkkkkkkkkk\nend\n", false},
        {"hole", "grid b\ngGggggGgg\nggggGgggg\nGggg.gGgg\ngggGggggG\nggGggggGg\nGgggggggg\n"
                 "ggggGgggg\ngGgggggGg\ngggGggggg\nend\n", false},
        {"other size", "grid b\ngGgggg\nggggGg\nGggggg\nend\n", false},
    };
    for (const auto& c : cases) {
        fs::path src = TempDir("tiles");
        // The two greens lie 14 to 18 steps apart in each channel, so speckle is a small
        // difference, while k is far darker than both.
        std::ofstream(src / "palette.txt") << "palette base\nk 1a1423\ng 5a9a3a\nG 6aac48\nend\n";
        // The outline is turned off because it would add a pixel on each side and put a border
        // round the tiles under test.
        std::ofstream(src / "tiles.txt") << ground << c.second
                                         << "set outline none\nsprite Tile/T/0\nlayer a\nend\n"
                                            "sprite Tile/T/1\nlayer b\nend\n";
        std::string report;
        // Compares the two answers rather than expecting success, so a spoiled pair that is
        // accepted fails just like a good pair that is refused.
        EXPECT_EQ(CheckTiles(src, &report) == 0, c.seamless) << c.what << ": " << report;
        fs::remove_all(src);
    }
}

TEST(Artgen, BadSourcesFailTheBuild) {
    struct Case {
        const char* what;
        const char* text;
    };
    // Each text holds one mistake: the letter z is not in the palette, the grid "nothing" and the
    // frame T are not defined, S is defined twice, and "picture" is no statement.
    const Case cases[] = {
        {"unknown letter", "grid g\nz\nend\nsprite S\nlayer g\nend\n"},
        {"unknown grid", "sprite S\nlayer nothing\nend\n"},
        {"frame that is no sprite", "grid g\nr\nend\nsprite S\nlayer g\nend\nanim A fps 2 frames S T\n"},
        {"sprite defined twice", "grid g\nr\nend\nsprite S\nlayer g\nend\nsprite S\nlayer g\nend\n"},
        {"unknown statement", "picture S\n"},
    };
    for (const auto& c : cases) {
        fs::path src = TempDir("bad"), out = TempDir("badout");
        // A valid palette with the single letter r, so that a failure comes from bad.txt and not
        // from a missing palette.
        std::ofstream(src / "palette.txt") << "palette base\nr ff0000\nend\n";
        std::ofstream(src / "bad.txt") << c.text;
        EXPECT_NE(RunArtgen(src, out), 0) << c.what;
        fs::remove_all(src);
        fs::remove_all(out);
    }
}

#endif

}  // namespace
