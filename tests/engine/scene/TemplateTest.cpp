/*
 * Feeds JSON object trees to Templates as text, files or parsed values, instantiates them and
 * inspects the resulting GameObjects, their components and the error log. Text is registered under
 * a name first and built by that name later, so base and nested templates must be registered
 * before the instance that needs them is made. The tests cover values and references, merging of
 * templates, and bad input, where an error has to be logged while the usable rest of the tree is
 * still built. Most of them read their results through one test component whose settings span the
 * supported kinds of value.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "tests/engine/core/EngineFixture.h"

namespace tw::test {
namespace {

// Has a setting of each kind the tests need: numbers, text, vector, colour, flag, references to an
// object and to a component, a list of references, and a template. The defaults differ from the
// values used in the JSON, so a setting that was not applied shows up.
class Mover : public Component {
 public:
  float speed = 1;
  int hp = 10;
  std::string sprite = "none";
  Vector2 direction;
  Color tint;
  bool flying = false;
  Ref<GameObject> target;
  Ref<Tracer> tracer;
  std::vector<Ref<GameObject>> waypoints;
  TemplateRef drop;
  // The names listed here are the keys a template may use. targetSetInAwake is left out, so it
  // stays a plain member that JSON cannot set.
  TW_SETTINGS(speed, hp, sprite, direction, tint, flying, target, tracer, waypoints, drop)

  // What Awake saw: references are resolved before it.
  bool targetSetInAwake = false;

 protected:
  // Records the state at this moment, because a check made after Instantiate could not tell a
  // reference resolved before Awake from one resolved after it.
  void Awake() override { targetSetInAwake = static_cast<bool>(target); }
};

// Registers Mover so that templates can name it by type, and keeps the errors that many of these
// tests provoke off stderr. TearDown turns that output back on before the base fixture is taken
// down, since the switch would otherwise stay off for later tests.
class TemplateTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ComponentRegistry::Add<Mover>("Mover");
    SetErrorLogToStderr(false);
  }
  void TearDown() override {
    SetErrorLogToStderr(true);
    EngineTest::TearDown();
  }
};

TEST_F(TemplateTest, BuildsTheTreeWithItsValuesAndSettings) {
  // Mixes the accepted forms on purpose: a vector as an array or as an object with x and y, a
  // scale as one number or as a pair, and a colour as hex digits with alpha last.
  Templates::AddText("Bat", R"({
    "name": "Bat", "tag": "Enemy", "position": [1, 2], "rotation": 45, "scale": 2,
    "components": [
      {"type": "Mover", "speed": 3.5, "hp": 7, "sprite": "BatFly", "direction": [0, -1],
       "tint": "#ff000080", "flying": true, "target": "Body/Eye", "tracer": "Body",
       "waypoints": ["", "Body", "Body/Eye"]}
    ],
    "children": [
      {"name": "Body", "position": {"x": 0, "y": 0.5}, "scale": [1, 3],
       "components": [{"type": "Tracer", "label": "body"}],
       "children": [{"name": "Eye", "active": false}]}
    ]})");
  GameObject* bat = Templates::Instantiate("Bat");
  ASSERT_NE(bat, nullptr);
  EXPECT_EQ(bat->name(), "Bat");
  EXPECT_EQ(bat->tag(), "Enemy");
  EXPECT_EQ(bat->transform().localPosition(), Vector3(1, 2, 0));
  EXPECT_FLOAT_EQ(bat->transform().localRotation(), 45);
  // A single number scales x and y only, so 2 becomes (2, 2, 1).
  EXPECT_EQ(bat->transform().localScale(), Vector3(2, 2, 1));

  Transform* body = bat->transform().Find("Body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->localPosition(), Vector3(0, 0.5f, 0));
  EXPECT_EQ(body->localScale(), Vector3(1, 3, 1)) << "a 2D scale keeps z at 1";
  GameObject& eye = body->Find("Eye")->gameObject();
  EXPECT_FALSE(eye.activeSelf());

  auto* m = bat->GetComponent<Mover>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->typeName(), "Mover");
  EXPECT_FLOAT_EQ(m->speed, 3.5f);
  EXPECT_EQ(m->hp, 7);
  EXPECT_EQ(m->sprite, "BatFly");
  EXPECT_EQ(m->direction, Vector2(0, -1));
  EXPECT_FLOAT_EQ(m->tint.r, 1);
  EXPECT_FLOAT_EQ(m->tint.g, 0);
  // The alpha digits 80 are hexadecimal for 128, out of 255.
  EXPECT_NEAR(m->tint.a, 128 / 255.0f, 1e-6f);
  EXPECT_TRUE(m->flying);
  EXPECT_EQ(m->target.Get(), &eye) << "an inactive object can still be referenced by path";
  EXPECT_TRUE(m->targetSetInAwake);
  // A setting that refers to a component still gives the path of an object; the component of the
  // wanted type is then taken from that object.
  EXPECT_EQ(m->tracer.Get(), body->gameObject().GetComponent<Tracer>());
  ASSERT_EQ(m->waypoints.size(), 3u);
  // The empty path means the object that holds the component, here the root.
  EXPECT_EQ(m->waypoints[0].Get(), bat);
  EXPECT_EQ(m->waypoints[1].Get(), &body->gameObject());
  EXPECT_EQ(m->waypoints[2].Get(), &eye);
}

TEST_F(TemplateTest, EachInstanceIsAFreshTreeWithItsOwnReferences) {
  Templates::AddText("Pair", R"({"name": "Pair", "components": [{"type": "Mover", "target": "Child"}],
      "children": [{"name": "Child"}]})");
  GameObject* a = Templates::Instantiate("Pair");
  GameObject* b = Templates::Instantiate("Pair");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  // Each path is resolved inside the new tree. If references were shared through the template,
  // both instances would point at the same Child.
  EXPECT_EQ(a->GetComponent<Mover>()->target.Get(), &a->transform().Find("Child")->gameObject());
  EXPECT_EQ(b->GetComponent<Mover>()->target.Get(), &b->transform().Find("Child")->gameObject());
}

// The entry in Bat changes the position and the speed, while the scale of 0.5 and the target come
// from Shadow. The path "Blob" is resolved from the Shadow object; seen from Bat it would have to
// be "Shadow/Blob".
TEST_F(TemplateTest, NestedTemplateIsPlacedWithOverridesAndKeepsItsOwnReferenceRoot) {
  Templates::AddText("Shadow", R"({"name": "Shadow", "scale": 0.5,
      "components": [{"type": "Mover", "speed": 1, "target": "Blob"}],
      "children": [{"name": "Blob"}]})");
  Templates::AddText("Bat", R"({"name": "Bat", "children": [
      {"template": "Shadow", "position": [0, -0.3], "components": [{"type": "Mover", "speed": 9}]}]})");
  GameObject* bat = Templates::Instantiate("Bat");
  ASSERT_NE(bat, nullptr);
  Transform* shadow = bat->transform().Find("Shadow");
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->localPosition(), Vector3(0, -0.3f, 0));
  EXPECT_EQ(shadow->localScale(), Vector3(0.5f, 0.5f, 1));
  auto* m = shadow->gameObject().GetComponent<Mover>();
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->speed, 9);
  EXPECT_EQ(m->target.Get(), &shadow->Find("Blob")->gameObject());
}

// Components are matched by type and merged key by key: speed 2 comes from the base and hp 50
// replaces 5. A type or child that only one side has is kept.
TEST_F(TemplateTest, BaseTemplateIsMergedSettingBySetting) {
  Templates::AddText("EnemyBase", R"({"name": "Enemy", "tag": "Enemy",
      "components": [{"type": "Mover", "speed": 2, "hp": 5}, {"type": "Tracer"}],
      "children": [{"name": "Body"}]})");
  Templates::AddText("Ghost", R"({"base": "EnemyBase", "name": "Ghost",
      "components": [{"type": "Mover", "hp": 50}], "children": [{"name": "Aura"}]})");
  GameObject* g = Templates::Instantiate("Ghost");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->name(), "Ghost");
  EXPECT_EQ(g->tag(), "Enemy");
  auto* m = g->GetComponent<Mover>();
  EXPECT_FLOAT_EQ(m->speed, 2);
  EXPECT_EQ(m->hp, 50);
  EXPECT_NE(g->GetComponent<Tracer>(), nullptr);
  // Two and not three: the Mover of Ghost was merged into the one of the base instead of being
  // added beside it.
  EXPECT_EQ(g->components().size(), 2u);
  // Body from the base and Aura from Ghost; the list of children is joined, not replaced.
  EXPECT_EQ(g->transform().childCount(), 2);
  EXPECT_NE(g->transform().Find("Aura"), nullptr);
}

// A leading slash makes the lookup start from the scene and not from the new tree. Player has to
// exist before Instantiate, as the reference is resolved while the instance is built.
TEST_F(TemplateTest, GlobalReferenceFindsAnActiveObjectOfTheScene) {
  GameObject* player = World::Get().Create("Player");
  Templates::AddText("Chaser", R"({"name": "Chaser", "components": [{"type": "Mover", "target": "/Player"}]})");
  GameObject* c = Templates::Instantiate("Chaser");
  EXPECT_EQ(c->GetComponent<Mover>()->target.Get(), player);
}

TEST_F(TemplateTest, TemplateFolderNamesFilesByStemAndByRelativePath) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("tw_templates_" + std::to_string(::getpid()));
  fs::create_directories(dir / "enemies");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before AddFolder looks at it.
  std::ofstream(dir / "enemies" / "Bat.json") << R"({"name": "Bat", "components": [{"type": "Tracer"}]})";
  std::ofstream(dir / "Broken.json") << "{ not json";
  Templates::AddFolder(dir.string());
  EXPECT_TRUE(Templates::Exists("Bat"));
  EXPECT_TRUE(Templates::Exists("enemies/Bat"));
  // Both names lead to the same stored template, so the file is not held as two separate copies.
  EXPECT_EQ(Templates::Find("enemies/Bat"), Templates::Find("Bat"));
  ASSERT_NE(Templates::Instantiate("enemies/Bat"), nullptr);
  LogCapture log;
  // A file that does not parse yields no object at all, unlike a well-formed tree with bad values
  // in it. The error names the file with its extension.
  EXPECT_EQ(Templates::Instantiate("Broken"), nullptr);
  EXPECT_TRUE(log.HasError("Broken.json")) << log.Errors();
  fs::remove_all(dir);
}

// One faulty template and what must come of it. The name becomes part of the test name, so it has
// to be unique and made of letters, digits or underscores.
struct BadCase {
  const char* name;
  const char* json;
  std::vector<const char*> errorParts;  // each must appear in the error log
  const char* survivorPath;             // this object is still made ("" is the root)
};

// Built on TemplateTest so that the cases also get the registered Mover and the quiet stderr.
class TemplateErrorTest : public TemplateTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(TemplateErrorTest, IsLoggedWithFileAndObjectAndTheObjectIsStillMade) {
  const BadCase& c = GetParam();
  // Helpers that some of the cases refer to: Shadow is a valid nested template, OddBase a base
  // whose components and children have the wrong shape. They are registered for every case, which
  // does no harm to those that ignore them.
  Templates::AddText("Shadow", R"({"name": "Shadow"})");
  Templates::AddText("OddBase", R"({"name": "Odd", "components": {"type": "Mover"}, "children": "none"})");
  // All cases use this one name, so the check below can look for it whatever the fault is.
  Templates::AddText("Broken", c.json);
  LogCapture log;
  GameObject* o = Templates::Instantiate("Broken");
  ASSERT_NE(o, nullptr) << log.Errors();
  // For an empty path Find returns the transform itself, so those cases only ask that the root
  // exists.
  EXPECT_NE(o->transform().Find(c.survivorPath), nullptr) << c.survivorPath;
  EXPECT_TRUE(log.HasError("Broken")) << "names the file: " << log.Errors();
  for (const char* part : c.errorParts) EXPECT_TRUE(log.HasError(part)) << part << " in " << log.Errors();
  // The good parts of the same object are kept.
  if (auto* m = o->GetComponentInChildren<Mover>(true)) {
    // Every valid Mover in the cases sets speed to 4 while the default is 1, so 4 proves that the
    // setting was read despite the fault next to it. Cases that leave no Mover skip the check.
    EXPECT_FLOAT_EQ(m->speed, 4);
  }
}

// The error parts show two ways to name the place: faults in component settings use a path such as
// Root/Kid, faults in the shape of the tree are chained as in "Root: Kid: Deep: component 0",
// counted from zero. The range cases pick numbers that are valid JSON but do not fit the target:
// 1e12 is beyond a 32-bit int, which ends at 2147483647, and 1e300 and -1e39 are beyond a float,
// which ends near 3.4e38. A new case that holds a valid Mover must give it speed 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateErrorTest,
    ::testing::Values(
        BadCase{"UnknownComponent",
                R"({"name": "Root", "components": [{"type": "Nope"}, {"type": "Mover", "speed": 4}]})",
                {"Root", "unknown component", "Nope"}, ""},
        BadCase{"WrongFieldType",
                R"({"name": "Root", "children": [{"name": "Kid", "components": [
                    {"type": "Mover", "hp": "lots", "speed": 4}]}]})",
                {"Root/Kid", "Mover", "hp"}, "Kid"},
        BadCase{"UnknownSetting",
                R"({"name": "Root", "components": [{"type": "Mover", "sped": 9, "speed": 4}]})",
                {"Root", "sped", "no such setting"}, ""},
        BadCase{"ReferenceFindsNothing",
                R"({"name": "Root", "components": [{"type": "Mover", "target": "Lost/Way", "speed": 4}]})",
                {"Root", "Lost/Way"}, ""},
        BadCase{"ReferenceOfWrongType",
                R"({"name": "Root", "components": [{"type": "Mover", "target": 5, "speed": 4}]})",
                {"Root", "target"}, ""},
        BadCase{"MissingNestedTemplate",
                R"({"name": "Root", "children": [{"template": "Nowhere", "name": "Slot"},
                    {"template": "Shadow"}], "components": [{"type": "Mover", "speed": 4}]})",
                {"Root", "Nowhere"}, "Shadow"},
        BadCase{"MissingTemplateSetting",
                R"({"name": "Root", "components": [{"type": "Mover", "drop": "NoSuchGem", "speed": 4}]})",
                {"Root", "NoSuchGem"}, ""},
        BadCase{"MissingBase",
                R"({"base": "NoBase", "name": "Root", "components": [{"type": "Mover", "speed": 4}]})",
                {"NoBase"}, ""},
        BadCase{"BadObjectValue",
                R"({"name": "Root", "position": "here", "components": [{"type": "Mover", "speed": 4}]})",
                {"Root"}, ""},
        // Values of the wrong JSON type where the tree's own shape is read.
        BadCase{"NameNotAString", R"({"name": 5, "components": [{"type": "Mover", "speed": 4}]})",
                {"\"name\" must be a string"}, ""},
        BadCase{"TagNotAString", R"({"name": "Root", "tag": [1], "components": [{"type": "Mover", "speed": 4}]})",
                {"\"tag\" must be a string"}, ""},
        BadCase{"ActiveNotABoolean",
                R"({"name": "Root", "active": "yes", "components": [{"type": "Mover", "speed": 4}]})",
                {"\"active\" must be true or false"}, ""},
        BadCase{"ComponentTypeNotAString",
                R"({"name": "Root", "components": [{"type": 7}, {"type": "Mover", "speed": 4}]})",
                {"Root: component 0", "type"}, ""},
        BadCase{"ComponentNotAnObject", R"({"name": "Root", "components": [3, {"type": "Mover", "speed": 4}]})",
                {"Root: component 0", "not an object"}, ""},
        BadCase{"ComponentsNotAnArray",
                R"({"name": "Root", "components": {"type": "Mover"},
                    "children": [{"name": "Kid", "components": [{"type": "Mover", "speed": 4}]}]})",
                {"\"components\" must be an array"}, "Kid"},
        BadCase{"ChildrenNotAnArray",
                R"({"name": "Root", "children": {"name": "Kid"}, "components": [{"type": "Mover", "speed": 4}]})",
                {"\"children\" must be an array"}, ""},
        BadCase{"ChildNotAnObject",
                R"({"name": "Root", "children": [5, {"name": "Kid"}], "components": [{"type": "Mover", "speed": 4}]})",
                {"Root: child 0"}, "Kid"},
        BadCase{"NestedChildWithBadComponents",
                R"({"name": "Root", "children": [{"name": "Kid", "children": [{"name": "Deep",
                    "components": [{"type": ["Mover"]}, {"type": "Mover", "speed": 4}]}]}]})",
                {"Root: Kid: Deep: component 0"}, "Kid/Deep"},
        BadCase{"NestedTemplateNameNotAString",
                R"({"name": "Root", "children": [{"template": 5}], "components": [{"type": "Mover", "speed": 4}]})",
                {"\"template\" must be a string"}, ""},
        BadCase{"BaseOfTheWrongShape",
                R"({"base": "OddBase", "name": "Root", "tag": 1, "components": [{"type": "Mover", "speed": 4}],
                    "children": [{"name": "Kid"}]})",
                {"OddBase", "\"components\" must be an array", "\"children\" must be an array"}, "Kid"},
        // Numbers beyond what the game can use, which would overflow or become infinite.
        BadCase{"NumberOutOfRange",
                R"({"name": "Root", "components": [{"type": "Mover", "speed": 4, "hp": 1e12}]})",
                {"hp", "out of range"}, ""},
        BadCase{"VectorOutOfRange",
                R"({"name": "Root", "components": [{"type": "Mover", "speed": 4, "direction": [1e300, 0]}]})",
                {"direction", "out of range"}, ""},
        BadCase{"PositionOutOfRange",
                R"({"name": "Root", "position": [0, -1e39], "components": [{"type": "Mover", "speed": 4}]})",
                {"out of range"}, ""},
        BadCase{"BaseNotAString", R"({"base": 9, "name": "Root", "components": [{"type": "Mover", "speed": 4}]})",
                {"\"base\" must be a string"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The entry's own name and position are applied even though its template is missing. The empty
// object that results keeps paths through it valid, so the Mover's target still resolves.
TEST_F(TemplateTest, MissingNestedTemplateStillMakesItsPlaceInTheTree) {
  Templates::AddText("Holder", R"({"name": "Root", "children": [
      {"template": "Nowhere", "name": "Slot", "position": [1, 0]}],
      "components": [{"type": "Mover", "target": "Slot"}]})");
  LogCapture log;
  GameObject* o = Templates::Instantiate("Holder");
  ASSERT_NE(o, nullptr);
  Transform* slot = o->transform().Find("Slot");
  ASSERT_NE(slot, nullptr) << log.Errors();
  EXPECT_EQ(slot->localPosition(), Vector3(1, 0, 0));
  EXPECT_EQ(o->GetComponent<Mover>()->target.Get(), &slot->gameObject());
  EXPECT_TRUE(log.HasError("Holder: Root")) << log.Errors();
}

TEST_F(TemplateTest, NestingBeyondTheLimitIsRefusedBeforeParsing) {
  LogCapture log;
  // A parser that recurses once per bracket could exhaust the stack on such input, so the depth
  // has to be checked on the text beforehand.
  Templates::AddText("Deep", std::string(200000, '['));
  EXPECT_EQ(Templates::Instantiate("Deep"), nullptr);
  EXPECT_TRUE(log.HasError("nested deeper")) << log.Errors();
  // Brackets inside strings are text, not nesting.
  Templates::AddText("Text", R"({"name": ")" + std::string(1000, '[') + R"("})");
  EXPECT_NE(Templates::Instantiate("Text"), nullptr) << log.Errors();
  // An object tree made in code goes through the same checks.
  EXPECT_NE(Templates::InstantiateJson(Json::parse(R"({"name": 5, "children": 3})"), "code"), nullptr);
  EXPECT_TRUE(log.HasError("code: \"children\" must be an array")) << log.Errors();
}

// Covers two kinds of cycle: Loop1 and Loop2 name each other as base, and Self contains itself as
// a child. What Find and Instantiate return for them is left open; the test asks that they come
// back and log an error.
TEST_F(TemplateTest, MissingTemplatesAndCyclesAreLoggedNotFatal) {
  LogCapture log;
  EXPECT_EQ(Templates::Instantiate("Nothing"), nullptr);
  EXPECT_TRUE(log.HasError("Nothing"));
  Templates::AddText("Loop1", R"({"base": "Loop2", "name": "L1"})");
  Templates::AddText("Loop2", R"({"base": "Loop1", "name": "L2"})");
  Templates::Find("Loop1");
  EXPECT_TRUE(log.HasError("Loop1")) << log.Errors();
  Templates::AddText("Self", R"({"name": "S", "children": [{"template": "Self"}]})");
  // Each level would add another Self without end, so a limit on depth has to stop it.
  Templates::Instantiate("Self");
  EXPECT_TRUE(log.HasError("too deep")) << log.Errors();
}

}  // namespace
}  // namespace tw::test
