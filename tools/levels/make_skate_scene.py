#!/usr/bin/env python3
"""Writes the playground's skating level, "Pop on the Go" (Mini_PlaygroundSkate): Inky skates up
the park path and throws a beanbag with the sling at three balloons drifting across it. The
numbers are the tables below; run it again after changing one:

    tools/levels/make_skate_scene.py [--content content]

The physics is a top view without gravity. Inky's body really moves along +z (the roller-skater
drives it); the screen shows only x and y, so its picture shows depth as height (DepthView).
The beanbag and the balloons live in the screen plane, where the sling throws.
"""
import argparse
import json
import os

from make_hill_scenes import action, ref, sprite

SFX = "mixers/main.json#SFX"

# Inky's body: where it starts, how fast it skates, and the depth where the path ends.
SKATER_Y = -3.7
SKATE_SPEED = 0.25
FINISH_Z = 4.4
HAND = (0, 0.62)  # the raised hand, on the picture
INKY_LAYER = 9
BALLOON_LAYER = 8
EDGE_LAYER = 10
EDGE_X = 2.35

# Balloons: colour, height of their row, where they start and their drift speed.
BALLOONS = [
    ("red", -0.9, -1.2, 0.8),
    ("blue", 1.0, 1.1, -1.1),
    ("yellow", 2.4, -0.3, 1.35),
]
BAG_FORCE = 300  # a full pull (1.2) throws at 7.2 units a second
MAX_PULL = 1.2
MISSES_FORGIVEN = 2


def audio(clip):
    return {"type": "AudioSource", "fields": {"clip": f"audio/{clip}", "playOnAwake": False,
                                                          "outputAudioMixerGroup": SFX}}


def obj(name, position=None, components=None, children=None, id_=None, active=None, layer=None):
    o = {"name": name}
    if id_:
        o["id"] = id_
    if position is not None:
        o["transform"] = {"position": list(position)}
    if active is not None:
        o["active"] = active
    o["components"] = components or []
    if children:
        o["children"] = children
    if layer is not None:
        o["layer"] = layer
    return o


def body(**fields):
    f = {"useGravity": False, "freezeRotationX": True, "freezeRotationY": True, "freezeRotationZ": True}
    f.update(fields)
    return {"type": "Rigidbody", "fields": f}


def inky():
    # Stops where it is: at the end of the path, and at a win or a loss.
    stop = [action("skater", "RollerBladeCharacter", "ToggleSkating", False),
            action("inky", "ControlledCharacter", "SetForwardVelocity", 0)]
    picture = obj("Inky Picture", [0, SKATER_Y, 0], [
        {"type": "Animator", "id": "inkyAnimator", "fields": {"controller": "animations/skate_inky.controller.json"}},
        {"type": "DepthView", "fields": {"source": ref("inky"), "depthScale": 1}},
    ], [
        obj("Body", [0, 0], [sprite("art/inky.svg", (1.1, 1.29), 20)], [
            obj("Skates", [0, -0.64], [sprite("art/skate_skates.svg", (0.8, 0.34), 19)]),
        ]),
        obj("Anchor", list(HAND), id_="anchor"),
        obj("Hand", list(HAND), id_="hand"),
        obj("Pouch", list(HAND), [
            sprite("art/dunk_kick_ring.svg", (0.62, 0.62), 26),
            {"type": "TouchArea", "fields": {"shape": "circle", "radius": 0.75}},
            {"type": "TouchSelectable", "id": "pouchHandle", "fields": {
                "dragWithFinger": True, "dragPlane": "worldXY",
                "selectActions": [action("stretchSound", "AudioSource", "Play")]}},
        ], id_="pouch"),
    ], id_="inkyPicture")
    # The picture is not a child of the body: it stays in the screen plane (z 0) with the hand,
    # where the beanbag and the balloons are.
    return obj("Inky", [0, SKATER_Y, 0], [
        body(mass=1, freezePositionX=True, freezePositionY=True),
        {"type": "SphereCollider", "fields": {"radius": 0.3}},
        {"type": "RollerBladeCharacter", "id": "skater", "fields": {
            "sling": ref("sling"), "animator": ref("inkyAnimator"), "speed": SKATE_SPEED, "skating": True}},
        {"type": "ControlledCharacter", "id": "inkyMover"},
    ], id_="inky", layer=INKY_LAYER), picture, stop


def balloon(index, colour, y, x, speed):
    name = f"Balloon {colour.capitalize()}"
    id_ = f"balloon{index}"
    return obj(name, [x, y, 0], [
        body(mass=4, freezePositionY=True, freezePositionZ=True),
        {"type": "SphereCollider", "fields": {"radius": 0.34}},
        # Hears only the beanbag (layer 0), not the edges that turn the balloon.
        {"type": "CollisionDetector", "id": f"{id_}Detector", "fields": {"useLayerFilter": True, "filterLayers": 1}},
        {"type": "VelocitySetter", "fields": {"defaultVelocity": [speed, 0, 0], "setDefaultVelocityOnStart": True}},
        {"type": "ControlledCharacter", "id": f"{id_}Mover"},
    ], [
        obj("Picture", [0, 0.18], [
            {"type": "Animator", "id": f"{id_}Animator", "fields": {"controller": "animations/skate_balloon.controller.json"}},
        ], [
            obj("Body", [0, 0], [sprite(f"art/skate_balloon_{colour}.svg", (0.72, 1.2), 18)]),
            obj("Burst", [0, -0.18], [sprite("art/skate_burst.svg", (1.1, 1.1), 27)], active=False),
        ]),
    ], id_=id_, layer=BALLOON_LAYER)


def edges(index, y, speed):
    # A trigger at each side of the balloon's row turns it back: the row's steered character.
    out = []
    for side, sign in (("Left", 1), ("Right", -1)):
        out.append(obj(f"Edge {side} {index}", [-sign * EDGE_X, y, 0], [
            {"type": "BoxCollider", "fields": {"size": [0.3, 0.9, 1], "isTrigger": True}},
            {"type": "CollisionDetector", "fields": {
                "useLayerFilter": True, "filterLayers": 1 << BALLOON_LAYER,
                "OnTriggerEnterActions": [action(f"balloon{index}", "ControlledCharacter", "SetHorizontalVelocity",
                                                 sign * abs(speed))]}},
        ], layer=EDGE_LAYER))
    return out


def answer(index):
    b = f"balloon{index}"
    return {"type": "TargetHitAnswer", "id": f"hit{index}", "fields": {
        "shot": ref("shot"), "targetDetector": ref(f"{b}Detector"), "hideAfter": 0.35,
        "onCorrectActions": [action("popSound", "AudioSource", "Play"),
                             action(f"{b}Animator", "Animator", "SetTrigger", "Pop"),
                             action(b, "ControlledCharacter", "SetHorizontalVelocity", 0),
                             action("inkyAnimator", "Animator", "SetTrigger", "Cheer")]}}


def scene():
    skater, picture, stop = inky()
    ending = [action("inkyAnimator", "Animator", "SetBoolTrue", "Over")] + stop
    frame = {
        "template": "templates/MinigameFrame.json",
        "id": "frame",
        "overrides": {
            "hint": {"text": "Pop the three balloons on the way"},
            "puzzle": {"sequencedAnswers": [ref(f"hit{i}") for i in range(len(BALLOONS))],
                       "wrongAnswers": [ref("shot")], "mustAnswerInOrder": False,
                       "canLose": True, "acceptedWrongCount": MISSES_FORGIVEN},
            "win": {"steps": [ref(s) for s in ("winAct", "frame/winShow", "frame/winSound", "winDelay", "frame/winAttempt",
                                                "frame/completed", "frame/advance", "frame/complete")]},
            "lose": {"steps": [ref(s) for s in ("loseAct", "frame/loseAttempt", "frame/loseShow", "frame/loseSound",
                                                 "frame/loseDelay", "frame/reload")]},
        },
        "components": [
            {"type": "ActionListStep", "id": "winAct", "fields": {"actions": ending + [
                action("inkyAnimator", "Animator", "SetTrigger", "Won"), action("cheerSound", "AudioSource", "Play")]}},
            {"type": "ActionListStep", "id": "loseAct", "fields": {"actions": ending + [
                action("inkyAnimator", "Animator", "SetTrigger", "Lost")]}},
            {"type": "DelayStep", "id": "winDelay", "fields": {"delay": 1.2}},
        ],
    }
    children = [obj("Backdrop", [0, 0], [sprite("art/skate_lane.svg", (5.7, 10.2), 11)])]
    children.append(obj("Finish Picture", [0, SKATER_Y + FINISH_Z - 0.45], [sprite("art/skate_finish.svg", (3.2, 1.04), 13)]))
    # The end of the path, at its depth: reached with balloons left, the level is lost.
    children.append(obj("Finish Line", [0, SKATER_Y, FINISH_Z], [
        {"type": "BoxCollider", "fields": {"size": [6, 1, 0.3], "isTrigger": True}},
        {"type": "CollisionDetector", "fields": {
            "useLayerFilter": True, "filterLayers": 1 << INKY_LAYER,
            "OnTriggerEnterActions": [action("frame/puzzle", "SequencedPuzzleManager", "Lose")] + stop}},
    ]))
    for i, (colour, y, x, speed) in enumerate(BALLOONS):
        children.append(balloon(i, colour, y, x, speed))
        children.extend(edges(i, y, speed))
    children.append(skater)
    children.append(picture)
    children.append(obj("Aim", components=[
        {"type": "PolylineRenderer", "fields": {"width": 0.07, "color": "#ffd166", "sortingOrder": 22}},
        {"type": "PolylineThrough", "fields": {"points": [ref("anchor"), ref("pouch")]}},
    ]))
    children.append(obj("Bag", [HAND[0], SKATER_Y + HAND[1], 0], [
        body(mass=1, isKinematic=True, freezePositionZ=True),
        {"type": "SphereCollider", "fields": {"radius": 0.17}},
        {"type": "SlingedProyectile", "id": "bag", "fields": {
            "sling": ref("sling"), "forceMultiplier": BAG_FORCE, "path": ref("preview"), "pathSize": 6, "pathMaxLength": 3.2}},
    ], [obj("Body", [0, 0], [sprite("art/skate_bag.svg", (0.4, 0.4), 24)])], id_="bagObject"))
    children.append(obj("Sling", components=[{"type": "SlingPull", "id": "sling", "fields": {
        "selectable": ref("pouchHandle"), "anchorPoint": ref("anchor"), "dragPoint": ref("pouch"), "maxPull": MAX_PULL,
        "OnReleasedActions": [action("twangSound", "AudioSource", "Play")]}}]))
    children.append(obj("Preview", components=[{"type": "TrajectoryPath", "id": "preview",
                                                "fields": {"dot": ref("dotModel"), "dotCount": 6}}],
                        children=[obj("Dot", [0, 0], [sprite("art/preview_dot.svg", (0.16, 0.16), 23)], id_="dotModel",
                                      active=False)]))
    # The top and sides of the screen: a throw that reaches them missed, and the bag stops there.
    children.append(obj("Fence", [0, 0, 0], [
        {"type": "BoxCollider", "fields": {"size": [5.6, 0.4, 1], "center": [0, 4.45, 0]}},
        {"type": "BoxCollider", "fields": {"size": [0.4, 10, 1], "center": [-3.05, 0, 0]}},
        {"type": "BoxCollider", "fields": {"size": [0.4, 10, 1], "center": [3.05, 0, 0]}},
        {"type": "CollisionDetector", "id": "fenceDetector"},
    ]))
    children.append(obj("Shot", components=[{"type": "CarriedShot", "id": "shot", "fields": {
        "projectile": ref("bag"), "restPoint": ref("hand"), "missDetector": ref("fenceDetector"),
        "missAfter": 2.0, "resetDelay": 0.5,
        "onIncorrectActions": [action("thudSound", "AudioSource", "Play"),
                               action("inkyAnimator", "Animator", "SetTrigger", "Wince")]}}]
        + [answer(i) for i in range(len(BALLOONS))]))
    bags = [obj(f"Bag {i + 1}", [i * 0.42, 0], [sprite("art/skate_bag.svg", (0.34, 0.34), 30)], id_=f"bagIcon{i}")
            for i in range(MISSES_FORGIVEN + 1)]
    children.append(obj("Bags Left", [1.45, 3.4], [{"type": "TriesLeftIcons", "fields": {
        "puzzle": ref("frame/puzzle"), "icons": [ref(f"bagIcon{i}") for i in range(MISSES_FORGIVEN + 1)]}}], bags))
    children.append({"template": "templates/ProgressCounter.json", "id": "counter"})
    for id_, clip in (("stretchSound", "sling_stretch.wav"), ("twangSound", "sling_twang.wav"), ("popSound", "pop.wav"),
                      ("thudSound", "thud.wav"), ("cheerSound", "correct.wav")):
        children.append(obj(id_, components=[audio(clip)], id_=id_))
    frame["children"] = children
    return {"format": 1, "objects": [frame]}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", default=os.path.join(here, "..", "..", "content"))
    args = parser.parse_args()
    path = os.path.join(args.content, "scenes", "minigames", "Mini_PlaygroundSkate.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(scene(), f, indent=2, ensure_ascii=False)
        f.write("\n")
    print(f"wrote {os.path.normpath(path)}")


if __name__ == "__main__":
    main()
