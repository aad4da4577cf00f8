/*
 * Writes an animation clip's pose at a given time directly to the objects its curves name.
 * SampleAnimationClip looks up each curve's object and owning component anew on every call and
 * keeps nothing between calls. The timeline behaviour maps the playhead's local time into the
 * clip, calls it, and warns once about curves that had nothing to write.
 */
#include "engine/animation/AnimationTimelineClip.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/timeline/PlayableDirector.h"

namespace Engine {

namespace {

// Transform and active-state curves are owned by the transform; the others need the first
// component that is an instance of curve.type. Null means there is none, and the caller counts the
// curve as missing.
Component* FindOwner(GameObject& object, const AnimationCurve& curve) {
    switch (curve.target) {
        case AnimatedTarget::transformPosition:
        case AnimatedTarget::transformRotation:
        case AnimatedTarget::transformScale:
        case AnimatedTarget::objectActive: return &object.transform();
        default: break;
    }
    if (!curve.type) return nullptr;
    for (const auto& comp : object.components()) {
        if (curve.type->isInstance(*comp)) return comp.get();
    }
    return nullptr;
}

void WriteTransform(Transform& t, const AnimationCurve& curve, float time) {
    // Starts from the present value so that axes the curve does not drive are kept: with
    // firstChannel 1 and two channels, y and z are replaced and x stays.
    Vec3 v = curve.target == AnimatedTarget::transformPosition   ? t.localPosition()
             : curve.target == AnimatedTarget::transformRotation ? t.localEulerAngles()
                                                                 : t.localScale();
    for (int k = 0; k < curve.channels; ++k) {
        int axis = curve.firstChannel + k;
        (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = curve.Evaluate(time, k);
    }
    if (curve.target == AnimatedTarget::transformPosition) t.SetLocalPosition(v);
    else if (curve.target == AnimatedTarget::transformRotation) t.SetLocalEulerAngles(v);
    else t.SetLocalScale(v);
}

}  // namespace

int SampleAnimationClip(const AnimationClip& clip, GameObject& root, float time) {
    int missing = 0;
    for (const AnimationCurve& curve : clip.curves) {
        GameObject* object = &root;
        if (!curve.path.empty()) {
            Transform* t = root.transform().Find(curve.path);
            object = t ? &t->gameObject() : nullptr;
        }
        Component* owner = object ? FindOwner(*object, curve) : nullptr;
        if (!owner) {
            ++missing;
            continue;
        }
        switch (curve.target) {
            case AnimatedTarget::transformPosition:
            case AnimatedTarget::transformRotation:
            case AnimatedTarget::transformScale: WriteTransform(static_cast<Transform&>(*owner), curve, time); break;
            case AnimatedTarget::objectActive: {
                // The pointer form of any_cast gives null instead of throwing when the key holds
                // no bool. SetActive is called only on a real change.
                const bool* on = std::any_cast<bool>(&curve.KeyAt(time).stepped);
                if (on && object->activeSelf() != *on) object->SetActive(*on);
                break;
            }
            case AnimatedTarget::floatField: {
                // The address is that of the field's first float, and firstChannel counts from
                // there, so a curve may drive just a later part of the field.
                auto* floats = static_cast<float*>(curve.field->address(*owner));
                for (int k = 0; k < curve.channels; ++k) floats[curve.firstChannel + k] = curve.Evaluate(time, k);
                break;
            }
            case AnimatedTarget::steppedField: curve.field->assign(*owner, curve.KeyAt(time).stepped); break;
        }
    }
    return missing;
}

void AnimationTimelineClip::Write(const ClipFrame& frame, double localTime) {
    if (!clip) return;
    auto* object = frame.BindingAs<GameObject>();
    if (!object) return;
    double at = localTime;
    // A looping clip of 2 s at local time 5 is sampled at 1; one that does not loop stays at 2. A
    // length of 0 takes the other branch, because fmod by zero gives NaN.
    if (clip->loop && clip->length > 0) at = std::fmod(at, static_cast<double>(clip->length));
    else at = std::min(at, static_cast<double>(clip->length));
    int missing = SampleAnimationClip(*clip, *object, static_cast<float>(at));
    if (missing > 0 && !warned_) {
        warned_ = true;
        Log::Warning("The animation clip '" + clip->path + "' on track '" + frame.track.name + "' of '" +
                     frame.director.gameObject().name + "' animates " + std::to_string(missing) +
                     " thing(s) that '" + object->name + "' does not have; those curves are ignored.");
    }
}

void AnimationTimelineClip::ProcessFrame(const ClipFrame& frame) { Write(frame, frame.localTime); }

void AnimationTimelineClip::OnClipEnd(const ClipFrame& frame) {
    // Leaving backwards (a loop back to an earlier time) keeps the pose of where it left.
    if (frame.time < frame.clip.start) return;
    // Uses the clip's duration, not the playhead, which may already be well past the end.
    Write(frame, frame.clip.duration);
}

INKSTORY_CLIP_BEHAVIOUR(AnimationTimelineClip, "animation") { s.Field("clip", &AnimationTimelineClip::clip); }

}  // namespace Engine
