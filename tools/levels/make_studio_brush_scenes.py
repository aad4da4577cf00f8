#!/usr/bin/env python3
"""Writes the studio's two tracing levels: Join the Dots (three pictures, each joined in one
stroke clear of the ink blots) and Paint Inky's Face (three patterns, each painted in one stroke
and shown with the tick), and their intro timelines. The shapes come from the studio's art
script, so the dots sit on the pictures; run both again after changing a shape:

    tools/levels/make_studio_brush_scenes.py [--content content]
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "art"))

import make_hill_scenes  # noqa: E402
from make_hill_scenes import action, audio, obj, ref, sprite, write  # noqa: E402
from make_studio_art import (BOARD_CENTRE, BOARD_SIDE, CANVAS_HALF, DOT_BLOTS, DOT_SHAPES,  # noqa: E402
                             FACE_PATTERNS)

TARGETS = 9          # the layer of dots and blots, the only one the probe watches
BRUSH_LAYER = 30     # what the canvas camera draws
FEEDBACK = "animations/feedback.controller.json"
FRAME_OUTSIDE = BOARD_SIDE * 400 / 370  # the frame's hole is the board


def animator():
    return {"type": "Animator", "fields": {"controller": FEEDBACK}}


def circle(radius):
    return {"type": "CircleCollider2D", "fields": {"radius": radius, "isTrigger": True}}


def layered(o, layer):
    o["layer"] = layer
    return o


def canvas_objects(clear_texture, paint_material, stamp_scale):
    """The canvas camera, the brush's stamp and the board the player paints on."""
    x0 = (CANVAS_HALF - BOARD_SIDE / 2 + BOARD_CENTRE[0]) / (2 * CANVAS_HALF)
    y0 = (CANVAS_HALF - BOARD_SIDE / 2 + BOARD_CENTRE[1]) / (2 * CANVAS_HALF)
    scale = BOARD_SIDE / (2 * CANVAS_HALF)
    board_material = {"mainTextureScale": [round(scale, 6)] * 2, "mainTextureOffset": [round(x0, 6), round(y0, 6)],
                      "repeatTexture": False}
    events = {"useDragThreshold": False}
    for event, op in [("pointerDown", "OnTouchDown"), ("drag", "OnTouchDrag"), ("pointerUp", "OnTouchUp"),
                      ("pointerEnter", "OnTouchEnter"), ("pointerExit", "OnTouchExit")]:
        events[event] = [action("brush", "Brush", op)]
    camera = obj("CanvasCamera", (0, 0, -10), [{
        "type": "Camera", "id": "canvasCamera",
        "fields": {"orthographic": True, "orthographicSize": CANVAS_HALF / 0.25, "clearFlags": "depth",
                   "backgroundColor": "#fbf3e4", "depth": -10, "cullingMask": 1 << BRUSH_LAYER,
                   "targetTexture": "render/paint_canvas.rendertexture"}}])
    stamp = layered(obj("BrushStamp", None, [{"type": "MeshRenderer", "fields": {
        "mesh": "builtin/circle", "material": paint_material}}], id_="stamp", active=False), BRUSH_LAYER)
    stamp["transform"] = {"scale": [stamp_scale, stamp_scale, 1]}
    board = obj("Board", BOARD_CENTRE, [
        {"type": "TouchArea", "fields": {"shape": "box", "size": [BOARD_SIDE, BOARD_SIDE, 0], "sortingOrder": 20}},
        {"type": "EventTrigger", "fields": events},
        {"type": "DrawCanvas", "id": "canvas", "fields": {
            "canvasCamera": ref("canvasCamera"), "brushObj": ref("stamp"), "maxBrushDistance": 0.25, "brushSize": 0.25,
            "mainCameraOrthoSize": CANVAS_HALF, "drawCanvasRenderer": ref("boardPicture"), "clearTexture": clear_texture}},
        {"type": "Brush", "id": "brush", "fields": {"drawCanvas": ref("canvas")}},
    ], [
        {"name": "Picture", "transform": {"scale": [BOARD_SIDE, BOARD_SIDE, 1]}, "components": [
            {"type": "MeshRenderer", "id": "boardPicture",
             "fields": {"mesh": "builtin/quad", "material": "render/paint_board.material.json", "sortingOrder": 20}}]},
        obj("Frame", None, [sprite("art/studio_board_frame.svg", (FRAME_OUTSIDE, FRAME_OUTSIDE), 21)]),
    ])
    probe = obj("Probe", (0, 6, 0), [
        {"type": "Rigidbody2D", "fields": {"gravityScale": 0, "allowSleep": False}},
        circle(0.08),
        {"type": "CollisionDetector2D", "id": "probe", "fields": {"useLayerFilter": True, "filterLayers": 1 << TARGETS}},
    ])
    return [camera, stamp, board, probe], board_material


def dot(name, at, art, size, collider, number=None):
    body_children = [obj("Lit", None, [sprite("art/paint_dot_lit.svg", (size * 1.7, size * 1.7), 23)], active=False)]
    if number is not None:
        body_children.append(obj("Number", None, [{"type": "TextLabel", "fields": {
            "text": str(number), "fontSize": size * 0.55, "color": "#fdf0d5", "bold": True, "boxSize": [size, size],
            "sortingOrder": 25}}]))
    body = obj("Body", None, [sprite(art, (size, size), 24)], body_children)
    return layered(obj(name, at, [circle(collider), animator()], [body], id_=name.replace(" ", "")), TARGETS)


def blot(name, at):
    body = obj("Body", None, [sprite("art/paint_blot.svg", (0.7, 0.7), 22)])
    return layered(obj(name, at, [circle(0.3), animator()], [body], id_=name.replace(" ", "")), TARGETS)


def frame(hint, answers, children, components=()):
    return {"format": 1, "objects": [{
        "template": "templates/MinigameFrame.json",
        "id": "frame",
        "overrides": {
            "hint": {"text": hint},
            "puzzle": {"sequencedAnswers": [ref(a) for a in answers], "mustAnswerInOrder": True,
                       "listenToCurrentOnly": True, "canLose": True, "acceptedWrongCount": 2},
        },
        "components": list(components),
        "children": children + [{"template": "templates/ProgressCounter.json", "id": "counter"}],
    }]}


def feedback(answers):
    return obj("Feedback", None, [
        {"type": "BrushFeedback", "fields": {
            "answers": [ref(a) for a in answers], "brush": ref("brush"), "strokeAudio": ref("paintSound"),
            "dotAudio": ref("dotSound"), "wrongAudio": ref("blotSound"), "litChild": "Body/Lit"}},
        audio("paintSound", "paint_swish.wav"),
        audio("dotSound", "dot_chime.wav"),
        audio("blotSound", "smudge.wav"),
        audio("sparkle", "shape_sparkle.wav"),
    ])


def join_the_dots():
    names = list(DOT_SHAPES)
    children, board_material = canvas_objects("art/paint_paper.svg", "render/paint_ink.material.json", 0.9)
    answers = []
    for i, shape in enumerate(names):
        answer = f"{shape}Answer"
        answers.append(answer)
        dots = [dot(f"{shape.title()} Dot {k + 1}", p, "art/paint_dot.svg", 0.4, 0.26, k + 1)
                for k, p in enumerate(DOT_SHAPES[shape])]
        blots = [blot(f"{shape.title()} Blot {k + 1}", p) for k, p in enumerate(DOT_BLOTS[shape])]
        done = [action("canvas", "DrawCanvas", "ClearImage"),
                action(f"picture{i}", "GameObject", "SetActive", False),
                action(f"thumb{i}", "GameObject", "SetActive", True),
                action("sparkle", "AudioSource", "Play")]
        if i + 1 < len(names):
            done.append(action(f"picture{i + 1}", "GameObject", "SetActive", True))
        picture = obj(f"Picture {shape.title()}", None, [{
            "type": "ConnectDotsAnswer", "id": answer, "fields": {
                "dottedPath": [ref(d["id"]) for d in dots], "detector": ref("probe"), "maxWrongCount": 0,
                "intermittentConnect": False, "brush": ref("brush"),
                "onCorrectActions": done, "onIncorrectActions": [action("canvas", "DrawCanvas", "ClearImage")]}}],
            dots + blots, id_=f"picture{i}", active=(i == 0))
        children.append(picture)
    # The pictures joined so far, small, in a row over the board.
    row = []
    for i, shape in enumerate(names):
        thumb = obj("Thumb", None, [animator()], [obj("Body", None, [sprite(f"art/dots_{shape}_thumb.svg", (0.72, 0.72), 21)])],
                    id_=f"thumb{i}", active=False)
        row.append(obj(f"Card {shape.title()}", (-1.1 + 1.1 * i, 2.62, 0), [sprite("art/studio_card.svg", (0.9, 0.9), 20)], [thumb]))
    children.append(obj("Pictures", None, [], row))
    children.append(feedback(answers))
    return frame("Join the dots in one line, miss the blots", answers, children), board_material


def paint_the_face():
    names = list(FACE_PATTERNS)
    children, board_material = canvas_objects("art/paint_face_board.svg", "render/paint_face.material.json", 1.1)
    answers, components = [], []
    for i, pattern in enumerate(names):
        answer = f"{pattern}Answer"
        answers.append(answer)
        dots = [dot(f"{pattern.replace('_', ' ').title()} Dot {k + 1}", p, "art/paint_face_dot.svg", 0.42, 0.2)
                for k, p in enumerate(FACE_PATTERNS[pattern])]
        done = [action("canvas", "DrawCanvas", "ClearImage"),
                action(f"pattern{i}", "GameObject", "SetActive", False),
                action("tickObject", "GameObject", "SetActive", False),
                action("tapTick", "GameObject", "SetActive", False)]
        if i + 1 < len(names):
            done.append(action(f"pattern{i + 1}", "GameObject", "SetActive", True))
        show = f"show{i}"
        components += [
            {"type": "Sequencer", "id": f"closing{i}", "fields": {"steps": [ref(show), ref(f"sparkle{i}")]}},
            {"type": "ToggleObjectsStep", "id": show, "fields": {"objectsToEnable": [ref(f"painted{i}"), ref("tapTick")]}},
            {"type": "ActionListStep", "id": f"sparkle{i}", "fields": {"actions": [action("sparkle", "AudioSource", "Play")]}},
        ]
        children.append(obj(f"Pattern {pattern.replace('_', ' ').title()}", None, [{
            "type": "FacePaintAnswer", "id": answer, "fields": {
                "dottedPath": [ref(d["id"]) for d in dots], "detector": ref("probe"), "maxWrongCount": 0,
                "intermittentConnect": False, "brush": ref("brush"), "endSequenceButton": ref("tickObject"),
                "sequence": ref(f"closing{i}"),
                "onCorrectActions": done, "onIncorrectActions": [action("canvas", "DrawCanvas", "ClearImage")]}}],
            dots, id_=f"pattern{i}", active=(i == 0)))
        # The pattern as it is meant, kept on the face once painted.
        children.append(obj(f"Painted {pattern.replace('_', ' ').title()}", BOARD_CENTRE,
                            [sprite(f"art/face_{pattern}.svg", (BOARD_SIDE, BOARD_SIDE), 22)], id_=f"painted{i}", active=False))
    children.append(obj("TapTick", (0, -3.75, 0), [
        {"type": "TextLabel", "fields": {"text": "Lovely! Tap the tick", "fontSize": 0.34, "color": "#ffd166",
                                         "boxSize": [3.6, 0.8], "bold": True, "sortingOrder": 30}},
        {"type": "LocalizedText", "fields": {"textId": "BRUSH_TAP_TICK"}}], id_="tapTick", active=False))
    tick = {"name": "Tick", "id": "tickObject", "active": False, "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-96, 96],
                                             "sizeDelta": [128, 128]}},
        {"type": "Image", "fields": {"sprite": "art/icon_done.svg"}},
        {"type": "ActionButton", "id": "tick", "fields": {
            "sfxToPlay": "clip0", "OnSubmitted": [action(a, "FacePaintAnswer", "EndSubmit") for a in answers]}}]}
    children.append({"name": "Buttons", "components": [{"type": "Canvas", "fields": {"sortingOrder": 6}}], "children": [tick]})
    children.append(feedback(answers))
    return frame("Paint each pattern in one stroke", answers, children, components), board_material


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", default=os.path.join(HERE, "..", "..", "content"))
    content = parser.parse_args().content
    dots, board_material = join_the_dots()
    face, _ = paint_the_face()
    write(os.path.join(content, "scenes", "minigames", "Mini_JoinDots.json"), dots)
    write(os.path.join(content, "scenes", "minigames", "Mini_PaintFace.json"), face)
    write(os.path.join(content, "render", "paint_board.material.json"), board_material)
    write(os.path.join(content, "render", "paint_ink.material.json"), {"color": [0.114, 0.145, 0.251, 1]})
    write(os.path.join(content, "render", "paint_face.material.json"), {"color": [1, 0.82, 0.4, 1]})
    write(os.path.join(content, "render", "paint_canvas.rendertexture"), {"width": 768, "height": 768, "format": "rgba32"})
    # The intros are the hill's: a bubble, a line of dialogue, Next.
    make_hill_scenes.CONTENT = content
    write(os.path.join(content, "timelines", "intro_0_3_2.json"), make_hill_scenes.intro("BRUSH_INTRO_0"))
    write(os.path.join(content, "timelines", "intro_0_3_3.json"), make_hill_scenes.intro("BRUSH_INTRO_1"))
    print("wrote the studio's tracing levels")


if __name__ == "__main__":
    main()
