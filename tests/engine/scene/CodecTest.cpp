// Field values: every codec kind read from a scene file, written back and read again, and the
// message each kind gives for a value of the wrong kind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/scene/Registry.h"
#include "tests/engine/scene/SceneFixture.h"

using namespace Engine;
using namespace SceneTest;
using ::testing::HasSubstr;

namespace {

// Numbers compare within a tolerance: floats written out come back as doubles.
bool Near(const Json& a, const Json& b) {
    // Numbers go first and as doubles, so a file's 2.0 matches a written 2 although their JSON
    // types differ. Alpha 0x80 is 128/255 = 0.50196078, which passes against 0.50196. Large
    // integers lose digits here: 9007199254740993 and 9007199254740992 become the same double, so
    // the exact value is held by the row's check and not by this comparison.
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) < 1e-4;
    // Equal sizes are a precondition of both loops below, which index or advance b by the length
    // of a without testing its end.
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i) {
            // Recursion carries the tolerance down into nested lists and objects, such as the
            // components of each vector in a path.
            if (!Near(a[i], b[i])) return false;
        }
        return true;
    }
    if (a.is_object()) {
        // Both iterators move in step, so two objects match only if the same keys come up at the
        // same positions. A missing or renamed key fails on the key test even where the values
        // agree.
        for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt) {
            if (it.key() != jt.key() || !Near(*it, *jt)) return false;
        }
        return true;
    }
    // Strings, booleans and null get here and must be exactly equal, since no tolerance makes
    // sense for them.
    return a == b;
}

// Writes one field through its registered codec alone, without saving a whole scene. Both lookups
// are dereferenced unchecked, so Probe must be registered and the field name must be one it
// registers.
Json WriteField(const Probe& probe, const std::string& field) {
    PlainWriteContext ctx;
    return ComponentRegistry::Instance().Find("Probe")->FindField(field)->write(probe, ctx);
}

// One row of the round trip table. The text read and the text written are kept apart because the
// registry may normalise a value: mood 6 comes back as "sleepy", and the v3 value [1, 2] comes
// back as [1, 2, 0].
struct RoundTrip {
    // Serves both as the key in the scene text and as the name looked up in the registry, so the
    // two have to agree.
    const char* field;
    const char* value;    // as written in the file
    const char* written;  // as the registry writes it back
    // Runs on the probe read from the row's own text and again on the one read from the written
    // form, so it has to hold for both. Rotations are therefore tested within a small tolerance.
    std::function<bool(const Probe&)> check;
    // GoogleTest finds this by argument-dependent lookup and uses it to show the parameter, so a
    // failing row reads like "count = -7".
    friend void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.field << " = " << c.value; }
};

class CodecRoundTripTest : public SceneFixture, public ::testing::WithParamInterface<RoundTrip> {
protected:
    // Builds a scene with one object holding one Probe and loads it. The value is spliced in as
    // raw JSON, so a string has to bring its own quotes: First, count and -7 give {"objects":
    // [{"name": "First", "components": [{"type": "Probe", "fields": {"count": -7}}]}]}. The
    // returned pointer is used after the load result is gone, so the object must be kept alive by
    // something other than that result.
    Probe* LoadProbe(const std::string& name, const std::string& field, const std::string& value) {
        auto result = Load(R"({"objects": [{"name": ")" + name + R"(", "components": [{"type": "Probe", "fields": {")" +
                           field + "\": " + value + "}}]}]}");
        // ASSERT_TRUE would not compile here because it returns void. A failed load is recorded as
        // a failure and then passed on as nullptr, which the caller has to test.
        EXPECT_TRUE(result.ok()) << Joined(result.errors);
        return result.ok() ? result.roots[0]->GetComponent<Probe>() : nullptr;
    }
};

// Goes file text, field, written JSON, second field, second JSON. A codec passes only if its
// reader accepts what its writer gives and a further write changes nothing.
TEST_P(CodecRoundTripTest, ReadsWritesAndReadsBackTheSameValue) {
    // The spawn row names this template, so it has to exist before the scene is loaded. The other
    // rows ignore it.
    content.Write("templates/t.json", R"({"name": "T"})");
    const RoundTrip& c = GetParam();
    Probe* first = LoadProbe("First", c.field, c.value);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(c.check(*first)) << "the value read is not the value written in the file";
    Json written = WriteField(*first, c.field);
    EXPECT_TRUE(Near(written, Json::parse(c.written))) << written.dump();
    // Feeds back the registry's own output and not the row's text. For the quaternion row this
    // means the second read takes the Euler form, so both accepted forms of a rotation are
    // exercised.
    Probe* second = LoadProbe("Second", c.field, written.dump());
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(c.check(*second)) << "the written form does not read back";
    // The second write is compared with the first, which shows that the written form is stable:
    // [1, 2] becomes [1, 2, 0] once and then stays so.
    EXPECT_TRUE(Near(WriteField(*second, c.field), written));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, CodecRoundTripTest, ::testing::Values(
    RoundTrip{"flag", "true", "true", [](const Probe& p) { return p.flag; }},
    RoundTrip{"count", "-7", "-7", [](const Probe& p) { return p.count == -7; }},
    RoundTrip{"count", "2.0", "2", [](const Probe& p) { return p.count == 2; }},
    RoundTrip{"small", "255", "255", [](const Probe& p) { return p.small == 255; }},
    RoundTrip{"big", "9007199254740993", "9007199254740993", [](const Probe& p) { return p.big == 9007199254740993LL; }},
    RoundTrip{"speed", "0.25", "0.25", [](const Probe& p) { return p.speed == 0.25f; }},
    RoundTrip{"precise", "0.1", "0.1", [](const Probe& p) { return p.precise == 0.1; }},
    RoundTrip{"label", R"("h\u00e9llo \u2713")", R"("h\u00e9llo \u2713")", [](const Probe& p) { return p.label == "h\xc3\xa9llo \xe2\x9c\x93"; }},
    RoundTrip{"mood", R"("angry")", R"("angry")", [](const Probe& p) { return p.mood == Mood::angry; }},
    RoundTrip{"mood", "6", R"("sleepy")", [](const Probe& p) { return p.mood == Mood::sleepy; }},
    RoundTrip{"v2", "[1, 2]", "[1, 2]", [](const Probe& p) { return p.v2 == Vec2(1, 2); }},
    RoundTrip{"v3", "[1, 2]", "[1, 2, 0]", [](const Probe& p) { return p.v3 == Vec3(1, 2, 0); }},
    RoundTrip{"v4", "[1, 2, 3, 4]", "[1, 2, 3, 4]", [](const Probe& p) { return p.v4 == Vec4{1, 2, 3, 4}; }},
    RoundTrip{"rotation", "[0, 90, 0]", "[0, 90, 0]", [](const Probe& p) { return std::fabs(p.rotation.EulerAngles().y - 90) < 1e-3f; }},
    RoundTrip{"rotation", "[0, 0, 0.70710678, 0.70710678]", "[0, 0, 90]", [](const Probe& p) { return std::fabs(p.rotation.EulerAngles().z - 90) < 1e-3f; }},
    RoundTrip{"tint", R"("#ff000080")", "[1, 0, 0, 0.50196]", [](const Probe& p) { return p.tint.r == 1 && std::fabs(p.tint.a - 128 / 255.0f) < 1e-6f; }},
    RoundTrip{"tint", "[0.5, 0.25, 1]", "[0.5, 0.25, 1, 1]", [](const Probe& p) { return p.tint == Color{0.5f, 0.25f, 1, 1}; }},
    RoundTrip{"numbers", "[3, 1, 2]", "[3, 1, 2]", [](const Probe& p) { return p.numbers == std::vector<int>{3, 1, 2}; }},
    RoundTrip{"numbers", "[]", "[]", [](const Probe& p) { return p.numbers.empty(); }},
    RoundTrip{"path", "[[0, 1, 2], [3, 4]]", "[[0, 1, 2], [3, 4, 0]]", [](const Probe& p) { return p.path == std::vector<Vec3>{{0, 1, 2}, {3, 4, 0}}; }},
    RoundTrip{"point", R"({"x": 3, "label": "p", "at": [1, 2]})", R"({"x": 3, "label": "p", "at": [1, 2]})", [](const Probe& p) { return p.point == Point{3, "p", {1, 2}}; }},
    RoundTrip{"point", R"({"label": "only"})", R"({"x": 0, "label": "only", "at": [0, 0]})", [](const Probe& p) { return p.point == Point{0, "only", {}}; }},
    RoundTrip{"points", R"([{"x": 1}, {"x": 2, "at": [5, 6]}])", R"([{"x": 1, "label": "", "at": [0, 0]}, {"x": 2, "label": "", "at": [5, 6]}])",
              [](const Probe& p) { return p.points == std::vector<Point>{{1, "", {}}, {2, "", {5, 6}}}; }},
    RoundTrip{"picture", R"("art/a.png")", R"("art/a.png")", [](const Probe& p) { return p.picture && p.picture->path == "art/a.png"; }},
    RoundTrip{"picture", "null", "null", [](const Probe& p) { return !p.picture; }},
    RoundTrip{"spawn", R"("templates/t.json")", R"("templates/t.json")", [](const Probe& p) { return p.spawn && p.spawn.path() == "templates/t.json"; }},
    RoundTrip{"object", "null", "null", [](const Probe& p) { return !p.object; }},
    RoundTrip{"onFire", "[]", "[]", [](const Probe& p) { return p.onFire.Count() == 0; }}));
// clang-format on

struct WrongKind {
    // The registered field at the top level, even where the error lies deeper inside its value.
    const char* field;
    const char* value;
    // Starts with the field name because the reported path can run on past it: a bad second
    // element of numbers is reported as numbers[1]', and a bad member of a struct in a list as
    // points[0].at'. The text may stop early, since it is matched as a substring.
    const char* message;  // after "field '"
    friend void PrintTo(const WrongKind& c, std::ostream* os) { *os << c.field << " = " << c.value; }
};

class CodecWrongKindTest : public SceneFixture, public ::testing::WithParamInterface<WrongKind> {};

// Loads one bad value and checks the whole location prefix, from scene file through object and
// component to field, together with the reason.
TEST_P(CodecWrongKindTest, NamesTheFieldAndWhatWasExpected) {
    const WrongKind& c = GetParam();
    // The std::string conversion is needed because a literal and a const char* cannot be joined
    // with +.
    auto result = Load(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {")" + std::string(c.field) +
                       "\": " + c.value + "}}]}]}");
    // Exactly one error is wanted, so a bad value must not set off follow-up messages. The
    // assertion also makes errors[0] below valid to read.
    ASSERT_EQ(result.errors.size(), 1u) << Joined(result.errors);
    EXPECT_THAT(result.errors[0], HasSubstr(std::string("scenes/test.json: object 'A', component Probe, field '") + c.message));
    // One bad field refuses the whole scene: no root object is handed back, not even one without
    // the faulty component.
    EXPECT_TRUE(result.roots.empty());
}

// A plain value is read off the parser's tape when the file compiles when its form is the
// common one, and by its codec otherwise; either way the field gets what the codec reads from
// the same text, and the file loads exactly when the codec accepts it.
struct SameReading {
    const char* field;
    const char* value;
    friend void PrintTo(const SameReading& c, std::ostream* os) { *os << c.field << " = " << c.value; }
};

class PlainValueTest : public SceneFixture, public ::testing::WithParamInterface<SameReading> {};

// Reads the same text twice, once by calling the codec directly on parsed JSON and once through a
// full scene load, then compares the outcomes. Rows carry no expected value, as the codec itself
// is the reference; refused values such as 256 for small belong in the table as much as accepted
// ones.
TEST_P(PlainValueTest, GetsWhatTheCodecReadsFromTheSameText) {
    const SameReading& c = GetParam();
    const FieldInfo* info = ComponentRegistry::Instance().Find("Probe")->FindField(c.field);
    ASSERT_NE(info, nullptr);
    // This probe is made in code and filled only by the direct codec call below, so nothing from
    // the scene loader can affect the reference value.
    Probe& expected = *GameObject::Create("Expected")->AddComponent<Probe>();
    PlainReadContext read;
    const bool codecReads = info->read(expected, Json::parse(c.value), read);

    auto result = Load(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {")" + std::string(c.field) +
                       "\": " + c.value + "}}]}]}");
    // Acceptance has to agree in both directions. With count, 2147483647 is the largest int and
    // 2147483648 is one past it, so a range check that differs by one on either side shows up
    // here.
    ASSERT_EQ(result.ok(), codecReads) << Joined(result.errors) << Joined(read.errors);
    // When both refuse there is no loaded probe to compare, and roots[0] must not be touched.
    if (!codecReads) return;
    PlainWriteContext write;
    // Compares the dumped text exactly, without the tolerance of Near, so a float that was rounded
    // differently on the two paths is caught. Both sides go through the same writer, so its
    // formatting cannot cause a difference.
    EXPECT_EQ(info->write(*result.roots[0]->GetComponent<Probe>(), write).dump(), info->write(expected, write).dump());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Forms, PlainValueTest, ::testing::Values(
    SameReading{"flag", "true"}, SameReading{"flag", "false"}, SameReading{"flag", "0"}, SameReading{"flag", "null"},
    SameReading{"count", "0"}, SameReading{"count", "-7"}, SameReading{"count", "2147483647"}, SameReading{"count", "-2147483648"},
    SameReading{"count", "2147483648"}, SameReading{"count", "-2147483649"}, SameReading{"count", "2.0"}, SameReading{"count", "-3e2"},
    SameReading{"count", "2.5"}, SameReading{"count", "\"3\""},
    SameReading{"small", "0"}, SameReading{"small", "255"}, SameReading{"small", "256"}, SameReading{"small", "-1"},
    SameReading{"big", "9223372036854775807"}, SameReading{"big", "-9223372036854775808"}, SameReading{"big", "9223372036854775808"},
    SameReading{"big", "18446744073709551615"},
    SameReading{"speed", "0.1"}, SameReading{"speed", "-3"}, SameReading{"speed", "16777217"}, SameReading{"speed", "18446744073709551615"},
    SameReading{"speed", "-9223372036854775807"}, SameReading{"speed", "1e39"}, SameReading{"speed", "true"},
    SameReading{"precise", "0.1"}, SameReading{"precise", "9007199254740993"}, SameReading{"precise", "-1"},
    SameReading{"label", "\"\""}, SameReading{"label", R"("h\u00e9llo \"quoted\" \n")"}, SameReading{"label", "3"},
    SameReading{"mood", "\"angry\""}, SameReading{"mood", "\"sleepy\""}, SameReading{"mood", "6"}, SameReading{"mood", "\"Angry\""},
    SameReading{"mood", "1"},
    SameReading{"v2", "[1, 2]"}, SameReading{"v2", "[0.5, -2e3]"}, SameReading{"v2", "[1]"}, SameReading{"v2", "[1, 2, 3]"},
    SameReading{"v3", "[1, 2]"}, SameReading{"v3", "[1, 2, 3]"}, SameReading{"v3", "[1, 2, 3, 4]"}, SameReading{"v3", "[]"},
    SameReading{"v3", "[true, 1]"}, SameReading{"v3", "{\"x\": 1}"},
    SameReading{"v4", "[1, 2, 3, 4]"}, SameReading{"v4", "[1, 2, 3]"},
    SameReading{"rotation", "[0, 90, 0]"}, SameReading{"rotation", "[10, 20, 30]"}, SameReading{"rotation", "[0, 0, 0.70710678, 0.70710678]"},
    SameReading{"rotation", "[1, 2, 3, 4]"}, SameReading{"rotation", "[1, 2]"},
    SameReading{"tint", "\"#ff000080\""}, SameReading{"tint", "\"#FfA0b1\""}, SameReading{"tint", "\"#12345\""}, SameReading{"tint", "\"#gg0000\""},
    SameReading{"tint", "\"ff0000\""}, SameReading{"tint", "[0.5, 0.25, 1]"}, SameReading{"tint", "[0.1, 0.2, 0.3, 0.4]"},
    SameReading{"tint", "[1, 2]"}, SameReading{"tint", "[0.1, 0.2, 0.3, 0.4, 0.5]"},
    SameReading{"numbers", "[3, 1, 2]"}, SameReading{"numbers", "[]"}, SameReading{"numbers", "[1, 2.0]"}, SameReading{"numbers", "[1, \"x\"]"},
    SameReading{"numbers", "{}"},
    SameReading{"path", "[[0, 1, 2], [3, 4]]"}, SameReading{"path", "[]"}, SameReading{"path", "[[0]]"}));
// clang-format on

// Registered under a name other than its C++ name, as scene files may know a type by.
struct NamedElsewhere : Component {};
// Has no registration of its own, so the registry can only know it through its base Square.
struct UnregisteredSquare : Square {};
INKSTORY_COMPONENT(NamedElsewhere, "OtherName") {}

// Separates two names: TypeName() follows the exact type of the component, while the registry's
// TypeOf() falls back to the nearest type it knows.
TEST(RegistryNames, TypeNameIsTheRegisteredNameOfTheExactType) {
    World world;
    GameObject* g = GameObject::Create("G");
    EXPECT_EQ(g->AddComponent<NamedElsewhere>()->TypeName(), "OtherName");
    EXPECT_EQ(g->transform().TypeName(), "Transform");
    // An unregistered type says what it is; the registry still knows its registered base.
    auto* derived = g->AddComponent<UnregisteredSquare>();
    // With no registered name to give, the C++ name is returned and not that of the base, so the
    // object is not mistaken for a plain Square.
    EXPECT_EQ(derived->TypeName(), "UnregisteredSquare");
    // Has to be an assertion, because the next line reads the name through this pointer.
    ASSERT_NE(ComponentRegistry::Instance().TypeOf(*derived), nullptr);
    EXPECT_EQ(ComponentRegistry::Instance().TypeOf(*derived)->name, "Square");
    PlainWriteContext write;
    // A written reference uses the registered name, Square, and not what TypeName() returns,
    // because UnregisteredSquare is not a name the registry could look up.
    EXPECT_EQ(write.ReferenceTo(derived), (Json{{"object", "G"}, {"component", "Square"}}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, CodecWrongKindTest, ::testing::Values(
    WrongKind{"flag", "1", "flag': expected true or false, got 1"},
    WrongKind{"count", "2.5", "count': expected an integer, got 2.5"},
    WrongKind{"count", "3000000000", "count': the integer 3000000000 is out of range (-2147483648 to 2147483647)"},
    WrongKind{"small", "256", "small': the integer 256 is out of range (0 to 255)"},
    WrongKind{"small", "-1", "small': the integer -1 is out of range (0 to 255)"},
    WrongKind{"big", "1e300", "big': the integer 1e+300 is out of range"},
    WrongKind{"speed", "\"fast\"", "speed': expected a number, got \"fast\""},
    WrongKind{"label", "3", "label': expected a string, got 3"},
    WrongKind{"mood", "\"furious\"", "mood': expected one of calm, angry, sleepy, got \"furious\""},
    WrongKind{"mood", "1", "mood': expected one of calm, angry, sleepy, got 1"},
    WrongKind{"v2", "[1, 2, 3]", "v2': expected [x, y], got [1,2,3]"},
    WrongKind{"v3", "[\"a\", 1]", "v3': expected [x, y, z] of numbers"},
    WrongKind{"rotation", "[1, 2]", "rotation': expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]"},
    WrongKind{"tint", "\"#12345\"", "tint': expected a colour \"#rrggbb\" or \"#rrggbbaa\""},
    WrongKind{"numbers", "[1, \"x\"]", "numbers[1]': expected an integer, got \"x\""},
    WrongKind{"numbers", "{}", "numbers': expected a list, got {}"},
    WrongKind{"points", "[{\"x\": 1}, {\"y\": 2}]", "points[1]': Point has no field 'y' (its fields: x, label, at)"},
    WrongKind{"points", "[{\"at\": [1]}]", "points[0].at': expected [x, y]"},
    WrongKind{"point", "[1]", "point': expected an object of Point fields"},
    WrongKind{"picture", "\"missing.png\"", "picture': the picture 'missing.png' could not be loaded: no such picture"},
    WrongKind{"picture", "3", "picture': expected the content path of"},
    WrongKind{"spawn", "\"templates/none.json\"", "spawn': the template 'templates/none.json' could not be loaded: templates/none.json: the template file does not exist"},
    WrongKind{"spawn", "3", "spawn': expected the content path of a template file or {\"ref\": \"<id>\"}"},
    WrongKind{"onFire", "{}", "onFire': expected a list of actions"}));
// clang-format on

}  // namespace
