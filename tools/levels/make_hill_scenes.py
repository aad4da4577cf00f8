#!/usr/bin/env python3
"""Writes the scenes of the hill (chapter two's first place): its HUB, the line-paint house, the
pipes to the flower and the pose bubbles, their intro timelines and the animations. The boards are
tables below; run it again after changing one:

    tools/levels/make_hill_scenes.py [--content content]
"""
import argparse
import copy
import json
import math
import os

SFX = "mixers/main.json#SFX"


def ref(name):
    return {"ref": name}


def action(target, component, operation, argument=None):
    a = {"target": ref(target), "component": component, "operation": operation}
    if argument is not None:
        a["argument"] = argument
    return a


def sprite(path, size, order, color=None):
    fields = {"sprite": path, "size": list(size), "sortingOrder": order}
    if color:
        fields["color"] = color
    return {"type": "SpriteRenderer", "fields": fields}


def audio(id_, clip):
    return {"type": "AudioSource", "id": id_, "fields": {"clip": f"audio/{clip}", "playOnAwake": False,
                                                          "outputAudioMixerGroup": SFX}}


def obj(name, position=None, components=None, children=None, id_=None, rotation=None, active=None):
    o = {"name": name}
    if id_:
        o["id"] = id_
    if position is not None or rotation is not None:
        o["transform"] = {}
        if position is not None:
            o["transform"]["position"] = list(position)
        if rotation is not None:
            o["transform"]["rotation"] = list(rotation)
    if active is not None:
        o["active"] = active
    o["components"] = components or []
    if children:
        o["children"] = children
    return o


def frame(hint, answer, win_steps, extra_components):
    return {
        "template": "templates/MinigameFrame.json",
        "id": "frame",
        "overrides": {
            "hint": {"text": hint},
            "puzzle": {"sequencedAnswers": [ref(answer)]},
            "win": {"steps": [ref(s) for s in win_steps]},
        },
        "components": extra_components,
        "children": [],
    }


def bristle(position, id_="bristle", extra=None, children=None, upright=(0, 0, 0)):
    """The painter: its Animator drives 'Upright/Body' (the sprite stands facing the view)."""
    body = obj("Body", components=[sprite("art/bristle.svg", (0.86, 0.9), 22)])
    up = obj("Upright", rotation=upright, children=[body])
    comps = [{"type": "Animator", "fields": {"controller": "animations/bristle.controller.json"}}]
    return obj("Bristle", position, comps + (extra or []), [up] + (children or []), id_=id_)


# ---- the line-paint house ----------------------------------------------------------------------

# Grid points from (-2, -2) to (2, 2), one unit apart, in the board's X-Z plane; the painter
# starts at (0, -2). The house: its floor, walls, the line under the roof and the roof; two
# bare segments in the middle and two beside the floor that the walk must leave clean.
HOUSE = [((-1, -2), (0, -2), True), ((0, -2), (1, -2), True), ((-1, -2), (-1, -1), True), ((-1, -1), (-1, 0), True),
         ((1, -2), (1, -1), True), ((1, -1), (1, 0), True), ((-1, 0), (0, 0), True), ((0, 0), (1, 0), True),
         ((-1, 0), (0, 1), True), ((0, 1), (1, 0), True),
         ((0, -2), (0, -1), False), ((0, -1), (0, 0), False), ((-2, -2), (-1, -2), False), ((1, -2), (2, -2), False)]
HOUSE_START = (0, -2)
BOARD_AT = (0, -0.75, 0)
STAND_UP = (-90, 0, 0)  # the board's +Z is the screen's up
FACE_VIEW = 90           # about X, for what lies on the board and must face the view

DIRECTIONS = [("up", 0, 1), ("down", 0, -1), ("left", -1, 0), ("right", 1, 0),
              ("upLeft", -1, 1), ("upRight", 1, 1), ("downLeft", -1, -1), ("downRight", 1, -1)]


def paint_house():
    comps = [
        {"type": "ActionListStep", "id": "winAct", "fields": {"actions": [
            action("bristle", "Animator", "SetTrigger", "Won"), action("brush", "AudioSource", "Play")]}},
        {"type": "DelayStep", "id": "winDelay", "fields": {"delay": 1.4}},
    ]
    f = frame("Swipe or use the arrow keys to paint the house", "houseAnswer",
              ["winAct", "frame/winSound", "winDelay", "frame/winAttempt", "frame/completed", "frame/advance",
               "frame/complete"], comps)
    board_children = [obj("Paper", (0, -0.02, 0), [sprite("art/lp_board.svg", (4.9, 4.99), 14)], rotation=(FACE_VIEW, 0, 0))]
    board_children.append(obj("Min", (-2, 0, -2), id_="boardMin"))
    board_children.append(obj("Max", (2, 0, 2), id_="boardMax"))
    for x in range(-2, 3):
        for z in range(-2, 3):
            board_children.append(obj(f"Dot {x} {z}", (x, -0.01, z), [sprite("art/lp_dot.svg", (0.2, 0.2), 16)],
                                      rotation=(FACE_VIEW, 0, 0)))
    checks = []
    for i, (a, b, correct) in enumerate(HOUSE):
        mid = ((a[0] + b[0]) / 2, 0, (a[1] + b[1]) / 2)
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        angle = math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))
        cid = f"check{i}"
        stroke = obj("Ink", components=[sprite("art/lp_ink.svg" if correct else "art/lp_smudge.svg",
                                               (length * 0.98, 0.24), 18)], id_=f"{cid}Ink", active=False)
        kids = [stroke]
        if correct:
            kids.insert(0, obj("Guide", components=[sprite("art/lp_guide.svg", (length * 0.9, 0.18), 17)]))
        paint_sound = "brush" if correct else "smudge"
        react = "React" if correct else "Oops"
        comps = [
            {"type": "BoxCollider", "fields": {"size": [0.3, 0.3, 0.3], "isTrigger": True}},
            {"type": "LinePaintCheck", "id": cid,
             "fields": {"correctState": correct, "paintSequence": ref(f"{cid}Paint"), "unPaintSequence": ref(f"{cid}Unpaint")}},
            {"type": "Sequencer", "id": f"{cid}Paint", "fields": {"steps": [ref(f"{cid}Show"), ref(f"{cid}PaintFx")]}},
            {"type": "ToggleObjectsStep", "id": f"{cid}Show", "fields": {"objectsToEnable": [ref(f"{cid}Ink")]}},
            {"type": "ActionListStep", "id": f"{cid}PaintFx", "fields": {"actions": [
                action(paint_sound, "AudioSource", "Play"), action("bristle", "Animator", "SetTrigger", react)]}},
            {"type": "Sequencer", "id": f"{cid}Unpaint", "fields": {"steps": [ref(f"{cid}Hide"), ref(f"{cid}UnpaintFx")]}},
            {"type": "ToggleObjectsStep", "id": f"{cid}Hide", "fields": {"objectsToDisable": [ref(f"{cid}Ink")]}},
            {"type": "ActionListStep", "id": f"{cid}UnpaintFx", "fields": {"actions": [action("rub", "AudioSource", "Play")]}},
        ]
        checks.append(cid)
        board_children.append(obj(f"Check {i}", mid, comps, kids, rotation=(FACE_VIEW, 0, angle)))
    arrows = []
    for name, dx, dz in DIRECTIONS:
        angle = math.degrees(math.atan2(dz, dx)) - 90
        k = 0.55 / math.hypot(dx, dz)
        arrows.append(obj(f"Arrow {name}", (dx * k, 0.01, dz * k), [sprite("art/lp_arrow.svg", (0.3, 0.375), 24)],
                          id_=f"arrow_{name}", rotation=(FACE_VIEW, 0, angle), active=False))
    indicator = obj("Arrows", components=[{"type": "LinePaintIndicatorManager", "id": "arrows",
                                           "fields": {"arrowIndicators": [ref(f"arrow_{n}") for n, _, _ in DIRECTIONS]}}],
                    children=arrows)
    painter = bristle((HOUSE_START[0], 0, HOUSE_START[1]), extra=[
        {"type": "Rigidbody", "fields": {"useGravity": False, "freezeRotationX": True, "freezeRotationY": True,
                                         "freezeRotationZ": True}},
        {"type": "SphereCollider", "fields": {"radius": 0.1}},
        {"type": "CollisionDetector", "id": "painterDetector"},
        {"type": "LinePaintCharacter", "id": "painter", "fields": {
            "detector": ref("painterDetector"), "characterSpeed": 3, "characterStepDistance": 1,
            "minPosition": ref("boardMin"), "maxPosition": ref("boardMax"), "indicatorManager": ref("arrows"),
            "OnStepActions": [action("hop", "AudioSource", "Play"), action("bristle", "Animator", "SetTrigger", "Step")]}},
    ], children=[indicator], upright=(FACE_VIEW, 0, 0))
    board_children.append(painter)
    board = obj("Board", BOARD_AT, [], board_children, rotation=STAND_UP)
    sounds = obj("Sounds", components=[audio("hop", "hop.wav"), audio("brush", "brush.wav"), audio("rub", "ink_rub.wav"),
                                       audio("smudge", "smudge.wav")])
    answer = obj("House Answer", components=[{"type": "LinePaintAnswer", "id": "houseAnswer", "fields": {
        "levelLineChecks": [ref(c) for c in checks], "paintCharacter": ref("painter")}}])
    f["children"] = [board, sounds, answer]
    return {"format": 1, "objects": [f]}


# ---- the pipes to the flower -------------------------------------------------------------------

# (column, row) from the top left; kind, start direction, accepted directions. Unturned, a
# straight piece runs up and down and a corner joins the top and the right edge; each
# direction turns it a quarter further (counter-clockwise on screen).
PIPES = [((0, 0), "corner", "up", ["down"]),
         ((0, 1), "straight", "right", ["up", "down"]),
         ((0, 2), "corner", "right", ["up"]),
         ((1, 2), "straight", "up", ["right", "left"]),
         ((2, 2), "corner", "left", ["right"]),
         ((2, 1), "straight", "up", ["up", "down"]),
         ((2, 0), "corner", "right", ["left"])]
TILE = 1.3
GRID_AT = (0, -0.2)


def tile_at(col, row):
    return (GRID_AT[0] + (col - 1) * TILE, GRID_AT[1] - (row - 1) * TILE)


def pipe_flower():
    comps = [
        {"type": "ActionListStep", "id": "winAct", "fields": {"actions": [
            action("bristle", "Animator", "SetTrigger", "Won"), action("water", "AudioSource", "Play")]}},
        {"type": "ToggleObjectsStep", "id": "bloom", "fields": {"objectsToEnable": [ref("flowerBloom")],
                                                                "objectsToDisable": [ref("flowerDry")]}},
        {"type": "DelayStep", "id": "winDelay", "fields": {"delay": 1.6}},
    ]
    f = frame("Turn the pipes to bring the water to the flower", "pipesAnswer",
              ["winAct", "bloom", "frame/winSound", "winDelay", "frame/winAttempt", "frame/completed",
               "frame/advance", "frame/complete"], comps)
    children = []
    ids = []
    for i, ((col, row), kind, start, correct) in enumerate(PIPES):
        pid = f"pipe{i}"
        x, y = tile_at(col, row)
        children.append(obj(f"Pipe {i + 1}", (x, y), [
            sprite(f"art/pipe_{kind}.svg", (1.25, 1.25), 20),
            {"type": "TouchArea", "fields": {"shape": "box", "size": [TILE, TILE, 0]}},
            {"type": "PipesObject", "id": pid, "fields": {"startDirection": start, "correctDirections": correct}},
            {"type": "TappableObject", "fields": {"OnTapActions": [
                action(pid, "PipesObject", "ToggleDirection"), action("turn", "AudioSource", "Play"),
                action("bristle", "Animator", "SetTrigger", "Step")]}},
        ]))
        ids.append(pid)
    children.append(obj("Pipe Board", GRID_AT, [sprite("art/screen_panel.svg", (3 * TILE + 0.3, 3 * TILE + 0.3), 15,
                                                        [0.16, 0.2, 0.36, 0.92])]))
    for (col, row), art in [((1, 0), "art/stone.svg"), ((1, 1), "art/bush.svg")]:
        x, y = tile_at(col, row)
        children.append(obj("Scenery", (x, y), [sprite(art, (0.8, 0.8), 20)]))
    bx, by = tile_at(-1, 0)
    children.append(obj("Barrel", (bx + 0.25, by), [sprite("art/pipe_barrel.svg", (0.95, 0.95), 20)]))
    fx, fy = tile_at(3, 0)
    children.append(obj("Flower", (fx - 0.25, fy + 0.05), [], [
        obj("Dry", components=[sprite("art/flower_dry.svg", (1.0, 1.0), 20)], id_="flowerDry"),
        obj("Bloom", components=[sprite("art/flower_bloom.svg", (1.0, 1.0), 21)], id_="flowerBloom", active=False)]))
    children.append(obj("Pieces Right", (0, 2.2), [
        {"type": "TextLabel", "id": "piecesText", "fields": {"text": "", "fontSize": 0.42, "color": "#fdf6e3",
                                                             "boxSize": [2, 0.6], "bold": True, "sortingOrder": 30}},
        {"type": "PipesProgress", "fields": {"answer": ref("pipesAnswer"), "progressText": ref("piecesText")}}]))
    children.append(bristle((1.5, -3.1)))
    children.append(obj("Sounds", components=[audio("turn", "pipe_turn.wav"), audio("water", "water_flow.wav")]))
    children.append(obj("Pipes Answer", components=[{"type": "PipesPuzzleAnswer", "id": "pipesAnswer",
                                                     "fields": {"pipes": [ref(p) for p in ids]}}]))
    f["children"] = children
    return {"format": 1, "objects": [f]}


# ---- the pose bubbles ---------------------------------------------------------------------------

# Three rails from the top down to a pad each; the middle one winds through its bends.
RAILS = [(-1.6, [], 1), (0.0, [(0.7, 1.1), (-0.7, -0.1), (0.0, -1.2)], 2), (1.6, [], 3)]
RAIL_TOP, RAIL_END, PAD_Y = 1.55, -3.05, -2.35
LIVES = 3


def bubble_template(pose):
    return {
        "comment": f"A pose bubble of pose {pose}: it glides down its rail; popped it bursts, missed it fades.",
        "name": f"Pose Bubble {pose}",
        "components": [
            {"type": "Rigidbody", "fields": {"useGravity": False, "freezeRotationX": True, "freezeRotationY": True,
                                             "freezeRotationZ": True, "freezePositionZ": True}},
            {"type": "SphereCollider", "fields": {"radius": 0.3}},
            {"type": "Animator", "fields": {"controller": "animations/pose_bubble.controller.json"}},
            {"type": "AudioSource", "id": "popSound", "fields": {"clip": "audio/pop.wav", "playOnAwake": False,
                                                                   "outputAudioMixerGroup": SFX}},
            {"type": "AudioSource", "id": "missSound", "fields": {"clip": "audio/poof.wav", "playOnAwake": False,
                                                                    "outputAudioMixerGroup": SFX}},
            {"type": "BodyBuilderBubble", "id": "bubble", "fields": {
                "vanishDelay": 0.4,
                "OnBubblePoppedActions": [action("root", "Animator", "SetTrigger", "Pop"), action("popSound", "AudioSource", "Play"),
                                          action("bubble", "BodyBuilderBubble", "Vanish")],
                "OnBubbleMissedActions": [action("root", "Animator", "SetTrigger", "Miss"), action("missSound", "AudioSource", "Play"),
                                          action("bubble", "BodyBuilderBubble", "Vanish")]}},
        ],
        "children": [obj("Body", components=[sprite(f"art/pose_bubble_{pose}.svg", (0.7, 0.7), 26)])],
        "id": "root",
    }


def pose_bubbles():
    comps = [
        {"type": "ActionListStep", "id": "winAct", "fields": {"actions": [action("bristle", "Animator", "SetTrigger", "Won")]}},
        {"type": "DelayStep", "id": "winDelay", "fields": {"delay": 1.4}},
        {"type": "ActionListStep", "id": "loseAct", "fields": {"actions": [action("bristle", "Animator", "SetTrigger", "Lost")]}},
        {"type": "PlayAudioStep", "id": "loseSound", "fields": {"audioType": "wrong"}},
        {"type": "DelayStep", "id": "loseDelay", "fields": {"delay": 1.6}},
    ]
    f = frame("Tap a pad while a bubble passes through it", "posesAnswer",
              ["winAct", "frame/winSound", "winDelay", "frame/winAttempt", "frame/completed", "frame/advance",
               "frame/complete"], comps)
    f["overrides"]["puzzle"]["canLose"] = True
    f["overrides"]["lose"] = {"steps": [ref(x) for x in ["loseAct", "loseSound", "frame/loseAttempt", "loseDelay", "frame/reload"]]}
    children = []
    rails = []
    for i, (x, bends, pose) in enumerate(RAILS):
        points = [(x, RAIL_TOP)] + [(x + bx, by) for bx, by in bends] + [(x, RAIL_END)]
        children.append(obj(f"Rail {i + 1}", components=[{"type": "PolylineRenderer", "fields": {
            "points": [[px, py, 0] for px, py in points], "width": 0.1, "color": [0.99, 0.94, 0.84, 0.55], "sortingOrder": 18}}],
            children=[obj("Start", (x, RAIL_TOP), id_=f"rail{i}Start"), obj("End", (x, RAIL_END), id_=f"rail{i}End")] +
                     [obj(f"Bend {k + 1}", (x + bx, by), id_=f"rail{i}Bend{k}") for k, (bx, by) in enumerate(bends)]))
        pad = f"pad{i}"
        children.append(obj(f"Pad {i + 1}", (x, PAD_Y), [
            {"type": "Animator", "fields": {"controller": "animations/pose_pad.controller.json"}},
            {"type": "TouchArea", "fields": {"shape": "box", "size": [1.2, 1.2, 0]}},
            {"type": "TouchSelectable", "id": f"{pad}Touch"},
            {"type": "BoxCollider", "fields": {"size": [0.9, 0.7, 1.0], "isTrigger": True}},
            {"type": "CollisionDetector", "id": f"{pad}Zone"},
            {"type": "BodyBuilderButton", "id": pad, "fields": {
                "selectable": ref(f"{pad}Touch"), "detector": ref(f"{pad}Zone"),
                "OnRightTap": [action(f"{pad}Obj", "Animator", "SetTrigger", "Press"), action("flex", "AudioSource", "Play"),
                               action("bristle", "Animator", "SetTrigger", "React")],
                "OnWrongTap": [action(f"{pad}Obj", "Animator", "SetTrigger", "Press"), action("buzz", "AudioSource", "Play"),
                               action("bristle", "Animator", "SetTrigger", "Oops")]}},
        ], [obj("Art", components=[sprite("art/pose_pad.svg", (1.05, 1.05), 20)])], id_=f"{pad}Obj"))
        rails.append({"railStart": ref(f"rail{i}Start"), "railEnd": ref(f"rail{i}End"),
                      "railPoints": [ref(f"rail{i}Bend{k}") for k in range(len(bends))],
                      "pose": ["one", "two", "three"][pose - 1], "bubblePrefab": f"templates/PoseBubble{pose}.json",
                      "railButton": ref(pad)})
    hearts = []
    for k in range(LIVES):
        hx = -2.2 + 0.55 * k
        children.append(obj(f"Heart {k + 1}", (hx, 2.15), [sprite("art/heart_empty.svg", (0.45, 0.43), 28)], children=[
            obj("Full", components=[sprite("art/heart.svg", (0.45, 0.43), 29)], id_=f"heart{k}")]))
        hearts.append([{"target": ref(f"heart{k}"), "component": "GameObject", "operation": "SetActive", "argument": False},
                       action("ouch", "AudioSource", "Play"), action("bristle", "Animator", "SetTrigger", "Oops")])
    children.append(obj("Poses Done", (1.7, 2.15), [
        {"type": "TextLabel", "id": "posesText", "fields": {"text": "", "fontSize": 0.42, "color": "#fdf6e3",
                                                            "boxSize": [2, 0.6], "bold": True, "sortingOrder": 30}},
        {"type": "BodyBuilderProgress", "fields": {"manager": ref("posesAnswer"), "progressText": ref("posesText")}}]))
    children.append(bristle((2.25, -3.55)))
    children.append(obj("Sounds", components=[audio("flex", "hop.wav"), audio("buzz", "buzz.wav"), audio("ouch", "smudge.wav")]))
    children.append(obj("Poses", components=[{"type": "BodyBuilderManager", "id": "posesAnswer", "fields": {
        "rails": rails, "timeIntervals": [0.9, 1.4], "speed": 2.2, "posesCount": 10, "lifesActions": hearts}}]))
    f["children"] = children
    return {"format": 1, "objects": [f]}


# ---- the HUB, its intros and the painter's animations -------------------------------------------

LEVELS = [("Paint the House", "HILL_DIALOGUE_HOUSE_INTRO"), ("Water the Flower", "HILL_DIALOGUE_FLOWER_INTRO"),
          ("Strike a Pose", "HILL_DIALOGUE_POSE_INTRO")]


def hub(content):
    with open(os.path.join(content, "scenes", "Hub_0_1.json"), encoding="utf-8") as f:
        scene = json.load(f)
    root = scene["objects"][0]
    for child in root["children"] + scene["objects"][1:]:
        comps = {c["type"]: c for c in child.get("components", [])}
        if child["name"] == "Backdrop":
            comps["SpriteRenderer"]["fields"]["sprite"] = "art/hub_hill.svg"
        elif child["name"] == "Title":
            comps["TextLabel"]["fields"]["text"] = "Windmill Hill"
            comps["LocalizedText"]["fields"]["textId"] = "HILL_HUB_NAME"
        elif child["name"] == "Inky":
            child["transform"]["position"] = [-1.5, -3.1]
        elif child["name"] == "Music":
            comps["HUBMusic"]["fields"]["music"] = "audio/music_hill.wav"
        elif child["name"] == "HUBManager":
            comps["HUBManager"]["fields"]["hubId"] = {"chapter": 1, "hub": 0}
            comps["HUBManager"]["fields"]["levels"] = [ref(f"level{i}") for i in range(len(LEVELS))]
        elif child["name"] == "Levels":
            template = [c for c in child["children"] if c.get("id") == "levelTemplate"][0]
            levels = []
            for i, (title, _) in enumerate(LEVELS):
                intro = f"level{i}Intro"
                player = {"type": "PlayableDirector", "fields": {
                    "asset": f"timelines/intro_1_0_{i}.json", "playOnAwake": False, "wrapMode": "none",
                    "bindings": [{"track": "Control", "target": ref(intro)}, {"track": "Dialogue", "target": ref("bubble")},
                                 {"track": "Bubble", "target": ref("bubble")}]}}
                levels.append(obj(f"Level {title}", components=[{"type": "HUBStoryLevelManager", "fields": {
                    "levelIndex": {"chapter": 1, "hub": 0, "level": i}, "intro": ref(intro)}}],
                    children=[obj("Intro", components=[player], id_=intro)], id_=f"level{i}"))
            child["children"] = levels + [template]
    return scene


def intro(dialogue):
    with open(os.path.join(CONTENT, "timelines", "intro_0_2_1.json"), encoding="utf-8") as f:
        timeline = json.load(f)
    for track in timeline["tracks"]:
        for clip in track.get("clips", []):
            if clip.get("kind") == "DialogueClip":
                clip["data"]["dialogueId"] = dialogue
    return timeline


CONTROLLER = {
    "comment": "Bristle the painter hedgehog: breathes while waiting, bobs at each step, beams at a good stroke, "
               "flinches at a smudge, dances at a win and droops at a loss.",
    "parameters": [{"name": n, "type": "trigger"} for n in ("Step", "React", "Oops", "Won", "Lost")],
    "layers": [{
        "name": "Base",
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "clip": "animations/bristle_idle.anim.json"},
            {"name": "Step", "clip": "animations/bristle_step.anim.json", "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0.05}]},
            {"name": "React", "clip": "animations/bristle_react.anim.json", "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0.1}]},
            {"name": "Oops", "clip": "animations/bristle_oops.anim.json", "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0.1}]},
            {"name": "Win", "clip": "animations/bristle_win.anim.json"},
            {"name": "Lose", "clip": "animations/bristle_lose.anim.json"},
        ],
        "anyState": [
            {"to": "Win", "conditions": [{"parameter": "Won"}], "duration": 0.1},
            {"to": "Lose", "conditions": [{"parameter": "Lost"}], "duration": 0.15},
            {"to": "Oops", "conditions": [{"parameter": "Oops"}], "canTransitionToSelf": True, "duration": 0.05},
            {"to": "React", "conditions": [{"parameter": "React"}], "canTransitionToSelf": True, "duration": 0.05},
            {"to": "Step", "conditions": [{"parameter": "Step"}], "canTransitionToSelf": True, "duration": 0.05},
        ],
    }],
}

BUBBLE_CONTROLLER = {
    "comment": "A pose bubble: wobbles on its way, bursts when popped, fades grey when missed.",
    "parameters": [{"name": "Pop", "type": "trigger"}, {"name": "Miss", "type": "trigger"}],
    "layers": [{"name": "Base", "defaultState": "Idle", "states": [
        {"name": "Idle", "clip": "animations/pose_bubble_idle.anim.json"},
        {"name": "Pop", "clip": "animations/pose_bubble_pop.anim.json"},
        {"name": "Miss", "clip": "animations/pose_bubble_miss.anim.json"}],
        "anyState": [{"to": "Pop", "conditions": [{"parameter": "Pop"}], "duration": 0},
                     {"to": "Miss", "conditions": [{"parameter": "Miss"}], "duration": 0}]}],
}

PAD_CONTROLLER = {
    "comment": "A rail's pad: sits still and squashes when pressed.",
    "parameters": [{"name": "Press", "type": "trigger"}],
    "layers": [{"name": "Base", "defaultState": "Idle", "states": [
        {"name": "Idle", "clip": "animations/pose_pad_idle.anim.json"},
        {"name": "Press", "clip": "animations/pose_pad_press.anim.json", "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0.05}]}],
        "anyState": [{"to": "Press", "conditions": [{"parameter": "Press"}], "canTransitionToSelf": True, "duration": 0}]}],
}

BODY = "Upright/Body"
CLIPS = {
    "bristle_idle": {"comment": "Breathing, the brushes swaying.", "length": 1.8, "loop": True, "curves": [
        {"path": BODY, "component": "Transform", "property": "scale", "interpolation": "smooth",
         "keys": [[0, [1, 1]], [0.9, [1.04, 0.96]], [1.8, [1, 1]]]},
        {"path": BODY, "component": "Transform", "property": "rotation.z", "interpolation": "smooth",
         "keys": [[0, -2], [0.9, 2], [1.8, -2]]}]},
    "bristle_step": {"comment": "A bob with each step.", "length": 0.3, "curves": [
        {"path": BODY, "component": "Transform", "property": "scale", "keys": [[0, [1.08, 0.92]], [0.15, [0.95, 1.06]], [0.3, [1, 1]]]}]},
    "bristle_react": {"comment": "A proud little spin.", "length": 0.45, "curves": [
        {"path": BODY, "component": "Transform", "property": "rotation.z", "keys": [[0, 0], [0.2, 14], [0.45, 0]]},
        {"path": BODY, "component": "Transform", "property": "scale", "keys": [[0, [1, 1]], [0.2, [1.15, 1.15]], [0.45, [1, 1]]]}]},
    "bristle_oops": {"comment": "A flinch and a red flush at a smudge.", "length": 0.5, "curves": [
        {"path": BODY, "component": "Transform", "property": "rotation.z", "keys": [[0, 0], [0.08, -10], [0.18, 10], [0.3, -6], [0.5, 0]]},
        {"path": BODY, "component": "SpriteRenderer", "property": "color", "keys": [[0, [1, 0.6, 0.6, 1]], [0.5, [1, 1, 1, 1]]]}]},
    "bristle_win": {"comment": "A happy dance.", "length": 0.6, "loop": True, "curves": [
        {"path": BODY, "component": "Transform", "property": "position.y", "interpolation": "smooth", "keys": [[0, 0], [0.3, 0.35], [0.6, 0]]},
        {"path": BODY, "component": "Transform", "property": "rotation.z", "keys": [[0, -10], [0.3, 10], [0.6, -10]]}]},
    "bristle_lose": {"comment": "Drooping, greyed.", "length": 0.6, "curves": [
        {"path": BODY, "component": "Transform", "property": "scale", "interpolation": "outQuad", "keys": [[0, [1, 1]], [0.6, [1.1, 0.8]]]},
        {"path": BODY, "component": "SpriteRenderer", "property": "color", "keys": [[0, [1, 1, 1, 1]], [0.6, [0.55, 0.55, 0.7, 1]]]}]},
}


OTHER_CLIPS = {
    "pose_bubble_idle": {"comment": "A soft wobble.", "length": 0.8, "loop": True, "curves": [
        {"path": "Body", "component": "Transform", "property": "scale", "interpolation": "smooth",
         "keys": [[0, [1, 1]], [0.4, [1.06, 0.95]], [0.8, [1, 1]]]}]},
    "pose_bubble_pop": {"comment": "Bursting: swells and vanishes.", "length": 0.3, "curves": [
        {"path": "Body", "component": "Transform", "property": "scale", "keys": [[0, [1, 1]], [0.3, [1.8, 1.8]]]},
        {"path": "Body", "component": "SpriteRenderer", "property": "color", "keys": [[0, [1, 1, 1, 1]], [0.3, [1, 1, 1, 0]]]}]},
    "pose_bubble_miss": {"comment": "Missed: shrinks and greys away.", "length": 0.4, "curves": [
        {"path": "Body", "component": "Transform", "property": "scale", "keys": [[0, [1, 1]], [0.4, [0.4, 0.4]]]},
        {"path": "Body", "component": "SpriteRenderer", "property": "color", "keys": [[0, [0.6, 0.6, 0.7, 1]], [0.4, [0.5, 0.5, 0.6, 0]]]}]},
    "pose_pad_idle": {"comment": "At rest.", "length": 1, "loop": True, "curves": [
        {"path": "Art", "component": "Transform", "property": "scale", "keys": [[0, [1, 1]], [1, [1, 1]]]}]},
    "pose_pad_press": {"comment": "A squash under the finger.", "length": 0.2, "curves": [
        {"path": "Art", "component": "Transform", "property": "scale", "keys": [[0, [0.85, 0.85]], [0.2, [1, 1]]]}]},
}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=2, ensure_ascii=False)
        f.write("\n")


CONTENT = "content"


def main():
    global CONTENT
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", default=os.path.join(here, "..", "..", "content"))
    CONTENT = parser.parse_args().content
    write(os.path.join(CONTENT, "scenes", "minigames", "Mini_PaintHouse.json"), paint_house())
    write(os.path.join(CONTENT, "scenes", "minigames", "Mini_PipeFlower.json"), pipe_flower())
    write(os.path.join(CONTENT, "scenes", "minigames", "Mini_PoseBubbles.json"), pose_bubbles())
    for pose in (1, 2, 3):
        write(os.path.join(CONTENT, "templates", f"PoseBubble{pose}.json"), bubble_template(pose))
    write(os.path.join(CONTENT, "animations", "pose_bubble.controller.json"), BUBBLE_CONTROLLER)
    write(os.path.join(CONTENT, "animations", "pose_pad.controller.json"), PAD_CONTROLLER)
    for name, clip in OTHER_CLIPS.items():
        write(os.path.join(CONTENT, "animations", f"{name}.anim.json"), clip)
    write(os.path.join(CONTENT, "scenes", "Hub_1_0.json"), hub(CONTENT))
    for i, (_, dialogue) in enumerate(LEVELS):
        write(os.path.join(CONTENT, "timelines", f"intro_1_0_{i}.json"), intro(dialogue))
    write(os.path.join(CONTENT, "animations", "bristle.controller.json"), CONTROLLER)
    for name, clip in CLIPS.items():
        write(os.path.join(CONTENT, "animations", f"{name}.anim.json"), clip)
    print("wrote the hill's scenes, timelines and animations")


if __name__ == "__main__":
    main()
