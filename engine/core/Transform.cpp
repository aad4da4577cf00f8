/*
 * Derives world position, rotation and scale from the local values by walking up the parent chain
 * on each call; nothing is cached, so a change to a parent shows in its descendants at once. The
 * hierarchy edits work on the lists in which GameObjects and scenes own their objects. SetParent
 * ties both halves together: it takes the world pose, moves the ownership, then solves for new
 * local values and lets the World refresh activation.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent_;
    return p ? &p->transform() : nullptr;
}

// Scale, then rotation, then translation, then the same for each ancestor. With scale 2, no
// rotation and position (5,0,0), the local point (1,0,0) becomes (7,0,0) in the parent's space.
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = localPosition_ + localRotation_ * Vec3::Scale(localScale_, local);
    Transform* parentT = parent();
    return parentT ? parentT->TransformPoint(p) : p;
}

// Undoes TransformPoint from the root down: ancestors first, then translation, rotation and scale
// of this level. An axis with scale near 0 has no inverse and gives 0 instead of infinity.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Transform* parentT = parent();
    Vec3 p = parentT ? parentT->InverseTransformPoint(world) : world;
    Vec3 unrotated = localRotation_.Inverse() * (p - localPosition_);
    auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
    return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
            safeDiv(unrotated.z, localScale_.z)};
}

Vec3 Transform::position() const {
    Transform* parentT = parent();
    return parentT ? parentT->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 p) {
    Transform* parentT = parent();
    localPosition_ = parentT ? parentT->InverseTransformPoint(p) : p;
}

Quat Transform::rotation() const {
    Transform* parentT = parent();
    return parentT ? (parentT->rotation() * localRotation_).Normalized() : localRotation_;
}

// World rotation is parent * local, so the local part is the parent's inverse times q, in that
// order.
void Transform::SetRotation(Quat q) {
    Transform* parentT = parent();
    localRotation_ = (parentT ? parentT->rotation().Inverse() * q : q).Normalized();
}

Vec3 Transform::lossyScale() const {
    Transform* parentT = parent();
    return parentT ? Vec3::Scale(parentT->lossyScale(), localScale_) : localScale_;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject& g = gameObject();
    if (newParent == parent()) return;
    // A cycle would cut the subtree off from its scene and make the upward walks endless.
    // IsChildOf also counts the transform itself.
    if (newParent && (newParent == this || newParent->IsChildOf(*this))) {
        Log::Error("'" + g.name + "' cannot become a child of itself or of its own descendant.");
        return;
    }
    // The pose and scene must be read before Detach, which clears both parent_ and scene_.
    Vec3 pos = position(), scale = lossyScale();
    Quat rot = rotation();
    World& world = g.world();
    Scene* scene = g.scene();
    std::unique_ptr<GameObject> owned = world.Detach(g);
    if (newParent) {
        g.parent_ = &newParent->gameObject();
        g.parent_->children_.push_back(std::move(owned));
    } else {
        g.scene_ = scene ? scene : world.ActiveScene();
        g.scene_->roots_.push_back(std::move(owned));
    }
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        // Read after the move, so it is the new parent's scale: world scale 3 under a parent of
        // scale 2 gives local 1.5. An axis where the parent's scale is near 0 keeps the world
        // value.
        Vec3 parentScale = newParent ? newParent->lossyScale() : Vec3::One();
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        localScale_ = {safeDiv(scale.x, parentScale.x), safeDiv(scale.y, parentScale.y),
                       safeDiv(scale.z, parentScale.z)};
    }
    // The new parent may differ in activity, so hooks can run here, after the pose is final.
    if (!g.destroying_) world.RefreshActivation(g);
}

Transform* Transform::root() const {
    const GameObject* g = &gameObject();
    while (g->parent_) g = g->parent_;
    return &g->transform();
}

int Transform::childCount() const { return static_cast<int>(gameObject().children_.size()); }

Transform* Transform::GetChild(int index) const {
    auto& children = gameObject().children_;
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return &children[static_cast<size_t>(index)]->transform();
}

// Each part matches direct children only, and the first of several equal names wins without
// backtracking. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& child : current->gameObject().children_) {
            if (child->name == part) {
                next = &child->transform();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
    GameObject& g = gameObject();
    auto& list = g.parent_ ? g.parent_->children_ : g.scene()->roots_;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == &g) return static_cast<int>(i);
    }
    return -1;
}

// The index counts positions after the object is taken out: moving A to 2 in [A, B, C] gives [B,
// C, A]. Out-of-range values go to the nearest end.
void Transform::SetSiblingIndex(int index) {
    GameObject& g = gameObject();
    auto& list = g.parent_ ? g.parent_->children_ : g.scene()->roots_;
    int from = GetSiblingIndex();
    if (from < 0) return;
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto owned = std::move(list[static_cast<size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(owned));
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent()) {
        if (t == &other) return true;
    }
    return false;
}

}  // namespace Engine
