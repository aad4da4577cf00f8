/*
 * Turns the JSON of an animation clip into checked, time-sorted curves and events, and works out a
 * curve's value at a given time. Load reads the file and hands it to FromJson, which passes each
 * curve and event through ClipReader; faults gather in one shared error list, and a clip comes
 * back if that list is empty at the end. Within a curve the property is resolved before its keys,
 * because the way a key is read depends on the resolved target, field and channel count. Playback
 * then relies on what loading settled: at least one key per curve, in time order, with values
 * already decoded.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/animation/AnimationFiles.h"
#include "engine/platform/Files.h"

namespace Engine {

namespace {

// The letters double as part names: a letter's position in `names` is the channel it selects, so
// in "xyz" the part "y" is channel 1. A count of 0 marks a type that cannot be interpolated.
struct Channels {
    int count = 0;
    const char* names = nullptr;  // one letter per channel
};

// The float channels of a field type that curves interpolate; {0} for any other type.
Channels FloatChannels(std::type_index type) {
    // A float has one channel but no letters, so asking for a part such as ".x" finds nothing and
    // is refused as a single number.
    if (type == typeid(float)) return {1, ""};
    if (type == typeid(Vec2)) return {2, "xy"};
    if (type == typeid(Vec3)) return {3, "xyz"};
    if (type == typeid(Vec4)) return {4, "xyzw"};
    if (type == typeid(Color)) return {4, "rgba"};
    return {};
}

// Tries the three plain modes first, then compares the name with each ease. `mode` and `ease`
// change only on a match, so a caller's defaults survive a failed parse, and a plain mode leaves
// `ease` as it was.
bool ParseInterpolation(const std::string& name, KeyInterpolation& mode, Ease& ease) {
    if (name == "linear") {
        mode = KeyInterpolation::linear;
        return true;
    }
    if (name == "constant") {
        mode = KeyInterpolation::constant;
        return true;
    }
    if (name == "smooth") {
        mode = KeyInterpolation::smooth;
        return true;
    }
    // The walk casts each number to an Ease, so it needs the enum to be contiguous with inOutBack
    // last; an ease added after that would not be recognised here or listed by InterpolationNames.
    for (int e = 0; e <= static_cast<int>(Ease::inOutBack); ++e) {
        if (Easing::Name(static_cast<Ease>(e)) == name) {
            mode = KeyInterpolation::eased;
            ease = static_cast<Ease>(e);
            return true;
        }
    }
    return false;
}

std::string InterpolationNames() {
    std::string out = "linear, constant, smooth";
    for (int e = 1; e <= static_cast<int>(Ease::inOutBack); ++e) out += ", " + std::string(Easing::Name(static_cast<Ease>(e)));
    return out;
}

// Each method returns false once it has found a fault, and the message goes to the error list
// rather than to the caller. The curve or event passed in may then be half filled and is to be
// dropped.
class ClipReader : public AssetReader {
public:
    using AssetReader::AssetReader;

    // Which property a curve moves; fills target, type, field and channels.
    bool Property(AnimationCurve& curve, const std::string& at) {
        // Splits at the first dot: "position.y" gives base "position" and sub "y", which ends as
        // firstChannel 1 and channels 1. A plain "position" leaves firstChannel at 0 and takes all
        // three channels.
        std::string base = curve.property, sub;
        if (auto dot = base.find('.'); dot != std::string::npos) {
            sub = base.substr(dot + 1);
            base = base.substr(0, dot);
        }
        Channels channels;
        if (curve.component == "Transform") {
            if (base == "position") curve.target = AnimatedTarget::transformPosition;
            else if (base == "rotation") curve.target = AnimatedTarget::transformRotation;
            else if (base == "scale") curve.target = AnimatedTarget::transformScale;
            else return Fail(at, "Transform has no animated property '" + curve.property + "' (position, rotation, scale)");
            channels = {3, "xyz"};
        } else if (curve.component == "GameObject") {
            // Compares the whole property rather than `base`, so "active.x" is refused too. The
            // early return skips the channel setup, which an on/off curve has no use for.
            if (curve.property != "active") return Fail(at, "GameObject has no animated property '" + curve.property + "' (active)");
            curve.target = AnimatedTarget::objectActive;
            return true;
        } else {
            // The type and field are kept as plain pointers into the registry, which the clip does
            // not own, so they must stay valid for as long as the clip is in use.
            curve.type = ComponentRegistry::Instance().Find(curve.component);
            if (!curve.type) return Fail(at, "unknown component type '" + curve.component + "'");
            curve.field = curve.type->FindField(base);
            if (!curve.field) {
                std::string names;
                for (const auto& f : curve.type->fields) names += (names.empty() ? "" : ", ") + f.name;
                return Fail(at, curve.component + " has no field '" + base + "' (its fields: " + (names.empty() ? "none" : names) + ")");
            }
            channels = FloatChannels(curve.field->valueType);
            // A type without float channels becomes a stepped curve. It cannot be split into
            // parts, and Key later calls the field's decode, so a field lacking that function has
            // to be turned away here.
            if (channels.count == 0) {
                if (!sub.empty()) return Fail(at, "field '" + base + "' (" + curve.field->typeLabel + ") has no part '" + sub + "'");
                if (!curve.field->decode || !curve.field->capture) return Fail(at, "field '" + base + "' (" + curve.field->typeLabel + ") cannot be animated");
                curve.target = AnimatedTarget::steppedField;
                return true;
            }
            curve.target = AnimatedTarget::floatField;
        }
        curve.channels = channels.count;
        if (!sub.empty()) {
            std::string_view letters = channels.names;
            // A part must be exactly one letter, so "position.xy" is refused instead of being read
            // as two channels.
            auto index = sub.size() == 1 ? letters.find(sub[0]) : std::string_view::npos;
            if (index == std::string_view::npos) {
                return Fail(at, "'" + base + "' has no part '" + sub + "'" +
                                    (letters.empty() ? std::string(" (it is a single number)") : " (parts: " + std::string(letters) + ")"));
            }
            curve.firstChannel = static_cast<int>(index);
            curve.channels = 1;
        }
        return true;
    }

    // Fills key.value from a number, a colour string or a list of one to four numbers, then holds
    // the count against the curve's. It may narrow curve.channels, so keys must be read in file
    // order, starting with the one flagged `first`.
    bool ContinuousValue(const Json& v, AnimationCurve& curve, AnimationKey& key, bool first, const std::string& at) {
        int count = 0;
        if (v.is_number()) {
            key.value[0] = v.get<float>();
            // A colour string gives four values, so it is taken only while the curve still has all
            // four channels. "color.r", or a first key of three numbers, rules it out for that
            // curve.
            count = 1;
        } else if (v.is_string() && curve.field && curve.field->valueType == typeid(Color) && curve.channels == 4) {
            PlainReadContext ctx;
            Color c;
            if (!FieldCodec<Color>::Read(v, c, ctx)) return Fail(at, ctx.errors.empty() ? "not a colour" : ctx.errors[0]);
            key.value[0] = c.r, key.value[1] = c.g, key.value[2] = c.b, key.value[3] = c.a;
            count = 4;
        } else if (v.is_array() && !v.empty() && v.size() <= 4) {
            // The limit of four matches the size of key.value and keeps the loop below inside that
            // array.
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_number()) return Fail(at, "'value' must hold numbers, not " + Describe(v[i]));
                key.value[i] = v[i].get<float>();
            }
            count = static_cast<int>(v.size());
        } else {
            return Fail(at, "'value' must be a number or a list of numbers, not " + Describe(v));
        }
        // Catches a JSON number too large for a float, which would otherwise spread through the
        // interpolation.
        for (int i = 0; i < count; ++i) {
            if (!std::isfinite(key.value[i])) return Fail(at, "'value' must be finite");
        }
        // The first key may animate fewer channels than the property has ([x, y] of a position).
        if (first && count <= curve.channels) curve.channels = count;
        // With a first key of [1, 2] on a position, the curve drops from 3 channels to 2, and a
        // later [4, 5, 6] fails here. Narrowing never widens: a first key of [1, 2] on
        // "position.y" fails as well, since that curve has 1 channel.
        if (count != curve.channels) {
            return Fail(at, "'value' has " + std::to_string(count) + " number" + (count == 1 ? "" : "s") + " but the curve animates " +
                                std::to_string(curve.channels));
        }
        return true;
    }

    // Reads one key in either form, starting from the curve's own interpolation, which an object
    // key may override. The key is appended only after its value has passed, so a faulty key
    // leaves the list as it was.
    bool Key(const Json& k, AnimationCurve& curve, KeyInterpolation mode, Ease ease, bool first, const std::string& at) {
        AnimationKey key;
        key.interpolation = mode;
        key.ease = ease;
        const Json* value = nullptr;
        if (k.is_array() && k.size() == 2) {
            if (!Seconds(k[0], key.time, at + " time")) return false;
            value = &k[1];
        } else if (k.is_object()) {
            if (!Known(k, {"time", "value", "interpolation"}, at)) return false;
            if (!k.contains("time") || !k.contains("value")) return Fail(at, "a key needs 'time' and 'value'");
            if (!Seconds(k["time"], key.time, at + " time")) return false;
            if (k.contains("interpolation")) {
                if (!k["interpolation"].is_string() || !ParseInterpolation(k["interpolation"].get<std::string>(), key.interpolation, key.ease)) {
                    return Fail(at, "'interpolation' must be one of " + InterpolationNames() + ", not " + Describe(k["interpolation"]));
                }
            }
            value = &k["value"];
        } else {
            return Fail(at, "a key is {\"time\": t, \"value\": v} or [t, v], not " + Describe(k));
        }
        if (curve.Continuous()) {
            if (!ContinuousValue(*value, curve, key, first, at)) return false;
        } else if (curve.target == AnimatedTarget::objectActive) {
            if (!value->is_boolean()) return Fail(at, "'value' must be true or false, not " + Describe(*value));
            key.stepped = value->get<bool>();
            // An on/off or stepped value has nothing between two keys, so the mode is forced to
            // constant whatever the curve or key asked for.
            key.interpolation = KeyInterpolation::constant;
        } else {
            PlainReadContext ctx;
            if (!curve.field->decode(*value, key.stepped, ctx)) {
                for (const auto& e : ctx.errors) Fail(at, e);
                // A decoder may fail without leaving a message. The general one makes sure the
                // error list is not empty, because FromJson judges success by that list.
                return ctx.errors.empty() ? Fail(at, "the value does not fit field '" + curve.field->name + "'") : false;
            }
            key.interpolation = KeyInterpolation::constant;
        }
        curve.keys.push_back(std::move(key));
        return true;
    }

    bool Curve(const Json& c, AnimationCurve& curve, const std::string& at) {
        if (!c.is_object()) return Fail(at, "a curve must be an object, not " + Describe(c));
        if (!Known(c, {"path", "component", "property", "keys", "interpolation", "comment"}, at)) return false;
        if (!OptionalString(c, "path", curve.path, at) || !RequiredString(c, "component", curve.component, at) ||
            !RequiredString(c, "property", curve.property, at)) {
            return false;
        }
        std::string where = at + " (" + (curve.path.empty() ? "" : curve.path + " ") + curve.component + "." + curve.property + ")";
        // Must come before the keys: Key and ContinuousValue read the target, field and channels
        // set here.
        if (!Property(curve, where)) return false;
        KeyInterpolation mode = KeyInterpolation::linear;
        Ease ease = Ease::linear;
        if (c.contains("interpolation")) {
            if (!c["interpolation"].is_string() || !ParseInterpolation(c["interpolation"].get<std::string>(), mode, ease)) {
                return Fail(where, "'interpolation' must be one of " + InterpolationNames() + ", not " + Describe(c["interpolation"]));
            }
        }
        if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty()) return Fail(where, "'keys' must be a list of at least one key");
        const Json& keys = c["keys"];
        bool ok = true;
        for (size_t i = 0; i < keys.size() && TooMany() == false; ++i) {
            // Key stands before `&& ok` so that it still runs after an earlier key has failed; one
            // load can then report several bad keys. `first` means first in the file, not earliest
            // in time.
            ok = Key(keys[i], curve, mode, ease, i == 0, where + " key " + std::to_string(i)) && ok;
        }
        // Evaluate and KeyAt search by halving and need time order. The stable sort keeps keys of
        // equal time as written, so two keys at 1 s make a jump from the first one's value to the
        // second's.
        std::stable_sort(curve.keys.begin(), curve.keys.end(), [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
        return ok;
    }

    bool Event(const Json& e, AnimationEvent& event, const std::string& at) {
        if (!e.is_object()) return Fail(at, "an event must be an object, not " + Describe(e));
        if (!Known(e, {"time", "path", "component", "operation", "argument", "comment"}, at)) return false;
        // A time that is present but faulty returns false without a further message from this
        // line; a missing one gets its own.
        if (!e.contains("time") || !Seconds(e["time"], event.time, at + " time")) return e.contains("time") ? false : Fail(at, "'time' is missing");
        if (!OptionalString(e, "path", event.path, at) || !RequiredString(e, "component", event.component, at) ||
            !RequiredString(e, "operation", event.operation, at)) {
            return false;
        }
        event.hasArgument = e.contains("argument");
        if (event.hasArgument) event.argumentJson = e["argument"];
        std::string where = at + " (" + event.component + "." + event.operation + ")";
        // Handled apart from the registry, so `type` and `op` stay null and the bool is stored
        // directly as the argument. Code that runs events has to test for this case before using
        // either pointer.
        if (event.component == "GameObject") {
            if (event.operation != "SetActive") return Fail(where, "GameObject has no operation '" + event.operation + "' (SetActive)");
            if (!event.hasArgument || !event.argumentJson.is_boolean()) return Fail(where, "SetActive needs an 'argument' of true or false");
            event.argument = event.argumentJson.get<bool>();
            return true;
        }
        event.type = ComponentRegistry::Instance().Find(event.component);
        if (!event.type) return Fail(where, "unknown component type '" + event.component + "'");
        event.op = event.type->FindOperation(event.operation);
        if (!event.op) {
            std::string names;
            for (const auto& o : event.type->operations) names += (names.empty() ? "" : ", ") + o.name;
            return Fail(where, event.component + " has no operation '" + event.operation + "' (its operations: " + (names.empty() ? "none" : names) + ")");
        }
        // Refuses both mismatches: an argument that is missing and one the operation does not
        // take.
        if (event.op->takesArgument != event.hasArgument) {
            return Fail(where, event.op->takesArgument ? "the operation needs an 'argument' (" + event.op->argumentLabel + ")"
                                                       : "the operation takes no 'argument'");
        }
        if (event.hasArgument) {
            PlainReadContext ctx;
            // Decoding at load turns a wrong argument into a load error and leaves the typed value
            // ready for when the event fires.
            if (!event.op->decodeArgument(event.argumentJson, event.argument, ctx)) {
                return Fail(where, "'argument': " + (ctx.errors.empty() ? "expected " + event.op->argumentLabel : ctx.errors[0]));
            }
        }
        return true;
    }
};

}  // namespace

// Finds the first key later than `time` and steps back one. With keys at 0, 1, 1 and 3 s, a time
// of 1 gives the second key at 1 s. The list must not be empty.
const AnimationKey& AnimationCurve::KeyAt(float time) const {
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimationKey& k) { return t < k.time; });
    return it == keys.begin() ? keys.front() : *(it - 1);
}

// Holds the first value before the curve and the last value after it, without extrapolating.
// Between them it blends two neighbouring keys by the mode of the earlier one, so the last key's
// mode has no effect.
float AnimationCurve::Evaluate(float time, int c) const {
    if (time <= keys.front().time) return keys.front().value[c];
    if (time >= keys.back().time) return keys.back().value[c];
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimationKey& k) { return t < k.time; });
    // The two checks above leave `time` strictly inside the curve, so a key lies on each side and
    // i + 1 is a valid index.
    size_t i = static_cast<size_t>(next - keys.begin()) - 1;
    const AnimationKey& a = keys[i];
    const AnimationKey& b = keys[i + 1];
    float span = b.time - a.time;
    if (span <= 0) return b.value[c];
    float u = (time - a.time) / span;
    float v0 = a.value[c], v1 = b.value[c];
    switch (a.interpolation) {
        case KeyInterpolation::constant: return v0;
        case KeyInterpolation::linear: return v0 + (v1 - v0) * u;
        case KeyInterpolation::eased: return v0 + (v1 - v0) * Easing::Evaluate(a.ease, u);
        case KeyInterpolation::smooth: {
            // Catmull-Rom slopes inside, flat at the first and last key, so loops join smoothly.
            float m0 = 0, m1 = 0;
            // Each slope is the change between the keys on either side divided by their time
            // apart; the small floor avoids dividing by zero.
            if (i > 0) m0 = (v1 - keys[i - 1].value[c]) / std::max(1e-6f, b.time - keys[i - 1].time);
            if (i + 2 < keys.size()) m1 = (keys[i + 2].value[c] - v0) / std::max(1e-6f, keys[i + 2].time - a.time);
            float u2 = u * u, u3 = u2 * u;
            // Cubic Hermite blend; the slopes are per second, so `span` scales them to this
            // segment. With values 0, 10, 20 at 0, 1, 2 s and time 0.5, m0 is 0 and m1 is 10,
            // giving 5 - 0.125 * 10 = 3.75 where linear would give 5.
            return (2 * u3 - 3 * u2 + 1) * v0 + (u3 - 2 * u2 + u) * span * m0 + (-2 * u3 + 3 * u2) * v1 + (u3 - u2) * span * m1;
        }
    }
    return v0;
}

// Goes on past a faulty curve or event so that one load reports as many faults as the reader's
// limit allows. `errors` must be empty on entry, since anything already in it makes the result
// null.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& document, std::string path, std::vector<std::string>& errors) {
    ClipReader reader(path, errors);
    auto clip = std::make_shared<AnimationClip>();
    clip->path = std::move(path);
    if (!document.is_object()) {
        reader.Fail("", "a clip file must hold a JSON object, not " + Describe(document));
        return nullptr;
    }
    if (!reader.Known(document, {"format", "length", "loop", "curves", "events", "comment"}, "")) return nullptr;
    reader.Format(document);
    // -1 stands for "no length given", which keeps it apart from a length of 0 written in the
    // file.
    float length = -1;
    if (document.contains("length")) reader.Seconds(document["length"], length, "'length'");
    if (document.contains("loop")) reader.Bool(document, "loop", clip->loop, "");
    if (document.contains("curves")) {
        const Json& curves = document["curves"];
        if (!curves.is_array()) {
            reader.Fail("", "'curves' must be a list, not " + Describe(curves));
        } else {
            for (size_t i = 0; i < curves.size() && !reader.TooMany(); ++i) {
                AnimationCurve curve;
                if (reader.Curve(curves[i], curve, "curve " + std::to_string(i))) clip->curves.push_back(std::move(curve));
            }
        }
    }
    if (document.contains("events")) {
        const Json& events = document["events"];
        if (!events.is_array()) {
            reader.Fail("", "'events' must be a list, not " + Describe(events));
        } else {
            for (size_t i = 0; i < events.size() && !reader.TooMany(); ++i) {
                AnimationEvent event;
                if (reader.Event(events[i], event, "event " + std::to_string(i))) clip->events.push_back(std::move(event));
            }
            std::stable_sort(clip->events.begin(), clip->events.end(),
                             [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        }
    }
    // Has to come before the length is worked out: past this point each curve is known to have a
    // key, so keys.back() below is valid.
    if (!errors.empty()) return nullptr;
    // Without a given length, the latest key or event decides: curves ending at 1.2 s and an event
    // at 1.5 s give 1.5, and an empty clip gives 0. A given length is kept even if keys lie beyond
    // it.
    if (length < 0) {
        length = 0;
        for (const auto& c : clip->curves) length = std::max(length, c.keys.back().time);
        for (const auto& e : clip->events) length = std::max(length, e.time);
    }
    clip->length = length;
    return clip;
}

// Returns null with `error` set when the file cannot be read or its content is faulty, the latter
// with all messages joined into one string. On success `error` is left untouched.
std::shared_ptr<AnimationClip> AnimationClip::Load(const std::string& contentPath, std::string& error) {
    auto document = ReadAssetJson(contentPath, "animation clip");
    if (!document) {
        error = document.Error();
        return nullptr;
    }
    std::vector<std::string> errors;
    auto clip = FromJson(document.Value(), contentPath, errors);
    if (!clip) error = JoinErrors(errors);
    return clip;
}

}  // namespace Engine
