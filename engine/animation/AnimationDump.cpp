/*
 * Writes animator controllers and clips as indented plain text for a person to read.
 * DumpController goes from parameters to layers, states, blend children and transitions, while
 * DumpClip prints a single clip; both share the same helpers for the summary line and the key
 * listing. The helpers that write several lines append to one string passed by reference, and the
 * caller chooses their indent. Indices held in the controller are used unchecked, so it must
 * already be fully resolved.
 */
#include "engine/animation/AnimationDump.h"

#include <cstdio>
#include <set>

#include "engine/animation/AnimatorController.h"

namespace Engine {

namespace {

// %g drops trailing zeros and keeps six significant digits, so 0.50 prints as "0.5" and 2 as "2";
// 32 bytes hold any float in that form.
std::string Number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

std::string Interpolation(const AnimationKey& k) {
    switch (k.interpolation) {
        case KeyInterpolation::linear: return "linear";
        case KeyInterpolation::constant: return "constant";
        case KeyInterpolation::smooth: return "smooth";
        case KeyInterpolation::eased: return std::string(Easing::Name(k.ease));
    }
    return "?";
}

std::string ClipSummary(const AnimationClip& clip) {
    return Number(clip.length) + " s" + (clip.loop ? ", loops" : "") + ", " + std::to_string(clip.curves.size()) + " curve" +
           (clip.curves.size() == 1 ? "" : "s") + ", " + std::to_string(clip.events.size()) + " event" + (clip.events.size() == 1 ? "" : "s");
}

// Joins the conditions with "and", as all of them are listed for one transition. A true test
// prints the bare name, a false one "not name", and any other mode adds its name and threshold.
std::string Conditions(const AnimatorController& controller, const AnimatorTransition& t) {
    std::string out;
    for (const auto& c : t.conditions) {
        const AnimatorParameter& p = controller.parameters[c.parameter];
        std::string one = p.name;
        if (c.mode == ConditionMode::ifFalse) one = "not " + one;
        else if (c.mode != ConditionMode::ifTrue) one += " " + std::string(ConditionModeName(c.mode)) + " " + Number(c.threshold);
        out += (out.empty() ? "" : " and ") + one;
    }
    return out;
}

// An exit time changes the wording: with exitTime 0.9 and a condition on `grounded` the line reads
// "at 0.9 if grounded", without an exit time "when grounded". Fade and offset are left out when
// they are zero.
void Transitions(std::string& out, const AnimatorController& controller, const AnimatorLayer& layer,
                 const std::vector<AnimatorTransition>& list, const char* indent) {
    for (const auto& t : list) {
        out += indent + std::string("-> '") + layer.states[t.destination].name + "'";
        std::string when = Conditions(controller, t);
        if (t.hasExitTime) when = "at " + Number(t.exitTime) + (when.empty() ? "" : " if " + when);
        else when = "when " + when;
        out += " " + when;
        if (t.duration > 0) out += ", fade " + Number(t.duration) + " s";
        if (t.offset > 0) out += ", from " + Number(t.offset);
        if (t.canTransitionToSelf) out += ", may restart itself";
        out += "\n";
    }
}

// Gives each curve one line, such as "Body/Arm Transform.position.y: 0 s 1 linear, 0.5 s 2", and
// then each event one line.
void ClipBody(std::string& out, const AnimationClip& clip, const char* indent) {
    for (const auto& c : clip.curves) {
        out += indent + (c.path.empty() ? std::string() : c.path + " ") + c.component + "." + c.property + ": ";
        for (size_t i = 0; i < c.keys.size(); ++i) {
            const AnimationKey& k = c.keys[i];
            out += (i ? ", " : "") + Number(k.time) + " s ";
            if (c.Continuous()) {
                // One channel prints as a bare number and several as a list in brackets; the
                // loop's own condition skips it for a single channel.
                out += c.channels == 1 ? Number(k.value[0]) : "[";
                for (int j = 0; c.channels > 1 && j < c.channels; ++j) out += (j ? ", " : "") + Number(k.value[j]);
                out += c.channels > 1 ? "]" : "";
                // The mode describes the way to the next key, so the last key shows none.
                if (i + 1 < c.keys.size()) out += " " + Interpolation(k);
            } else if (const bool* b = std::any_cast<bool>(&k.stepped)) {
                out += *b ? "true" : "false";
            } else if (c.field) {
                out += "(" + c.field->typeLabel + ")";
            }
        }
        out += "\n";
    }
    for (const auto& e : clip.events) {
        out += indent + std::string("event at ") + Number(e.time) + " s: " + (e.path.empty() ? "" : e.path + " ") + e.component + "." +
               e.operation + (e.hasArgument ? "(" + e.argumentJson.dump() + ")" : "()") + "\n";
    }
}

}  // namespace

// Builds the whole text in memory, in the order the controller stores things, so the same
// controller gives the same text each time.
std::string DumpController(const AnimatorController& controller) {
    std::string out = "animator controller " + controller.path + "\n";
    out += "  parameters:" + std::string(controller.parameters.empty() ? " none\n" : "\n");
    for (const auto& p : controller.parameters) {
        out += "    " + p.name + ": " + std::string(ParameterTypeName(p.type));
        if (p.type == AnimatorParameterType::boolean) out += p.defaultBool ? " = true" : " = false";
        if (p.type == AnimatorParameterType::integer) out += " = " + std::to_string(p.defaultInt);
        if (p.type == AnimatorParameterType::floating) out += " = " + Number(p.defaultFloat);
        out += "\n";
    }
    std::set<const AnimationClip*> inline_;
    for (const auto& layer : controller.layers) {
        out += "  layer '" + layer.name + "' (weight " + Number(layer.weight) + "), default state '" + layer.states[layer.defaultState].name + "'\n";
        for (const auto& s : layer.states) {
            out += "    state '" + s.name + "': ";
            // The blend test comes first, so a blend state names its parameter here and its clips
            // follow as children below.
            if (s.IsBlend()) out += "blend by " + controller.parameters[s.blend.parameter].name;
            else out += s.clip ? "clip " + s.clip->path + " (" + ClipSummary(*s.clip) + ")" : std::string("no clip");
            if (s.speed != 1) out += ", speed " + Number(s.speed);
            out += "\n";
            for (const auto& child : s.blend.children) {
                out += "      at " + Number(child.threshold) + ": clip " + child.clip->path + " (" + ClipSummary(*child.clip) + ")\n";
                // Clips whose path contains this marker have their keys and events printed in
                // place; for other clips the summary line is all that appears here.
                if (child.clip->path.find(" (state '") != std::string::npos) ClipBody(out, *child.clip, "      | ");
            }
            Transitions(out, controller, layer, s.transitions, "      ");
            if (s.clip && s.clip->path.find(" (state '") != std::string::npos) ClipBody(out, *s.clip, "      | ");
        }
        // The heading is left out when a layer has no such transitions.
        if (!layer.anyState.empty()) {
            out += "    any state:\n";
            Transitions(out, controller, layer, layer.anyState, "      ");
        }
    }
    return out;
}

// Prints the keys and events whatever the clip's path is, unlike DumpController.
std::string DumpClip(const AnimationClip& clip) {
    std::string out = "animation clip " + clip.path + ": " + ClipSummary(clip) + "\n";
    ClipBody(out, clip, "  ");
    return out;
}

}  // namespace Engine
