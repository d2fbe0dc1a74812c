#!/usr/bin/env python3
"""Level generator: writes the level templates (assets/Resources/Prefabs/Levels/<Ident>.json), their
records (assets/Resources/Data/Levels/<Ident>.json), their solutions (assets/Resources/Levels/Solutions/
<Ident>.json) and the level list of the static data. Levels are side views in the x-y plane (z = 0 is the
walking lane, the camera looks along +z); the hero enters at the left and walks right.

    python3 tools/levels/build.py          # writes everything
"""
import json
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RES = os.path.join(ROOT, "assets", "Resources")

HERO = "Prefabs/Characters/Hero"
BEARER = "Prefabs/Characters/SkinBearer"
ENEMY = "Prefabs/Characters/Enemy"

# Physics layers and masks.
L_PUPPET = 9
L_GROUND_OBJECTS = 29
L_SPIKES = 30
L_GROUND = 31
L_BOMB = 25
L_ARROW = 26
L_TRAMPOLINE = 27
L_CHANGER = 28


def mask(*layers):
    m = 0
    for layer in layers:
        m |= 1 << layer
    return m - (1 << 32) if m >= (1 << 31) else m


class Level:
    def __init__(self, ident, title):
        self.ident = ident
        self.title = title
        self.children = []
        self.taps = []
        self.bounds = []
        self.count = {}

    def uniq(self, base):
        n = self.count.get(base, 0) + 1
        self.count[base] = n
        return base if n == 1 else f"{base}{n}"

    def add(self, node):
        self.children.append(node)
        return node

    def tap(self, time, button):
        self.taps.append({"time": time, "button": button})

    def frame(self, *points):
        self.bounds.extend(points)

    def to_prefab(self):
        bounds = {"name": "LevelBounds", "children": [
            {"name": f"Corner{i + 1}", "position": list(p)} for i, p in enumerate(self.bounds)]}
        return {"type": "Prefab", "root": {"name": self.ident, "children": self.children + [bounds]}}


def mesh(name, size, material, shape="Cube", position=(0, 0, 0), rotation=None):
    node = {"name": name, "position": list(position), "scale": list(size),
            "components": [{"type": "MeshRenderer", "mesh": shape, "material": material}]}
    if rotation:
        node["rotation"] = list(rotation)
    return node


def block(name, pos, size, material="Materials/Platform", tag="Ground", layer=L_GROUND_OBJECTS, kinematic=False,
          children=None, components=None):
    """A solid box: collider of the given size and its mesh."""
    comps = [{"type": "BoxCollider", "Size": list(size)}]
    if kinematic:
        comps.append({"type": "Rigidbody", "IsKinematic": True, "UseGravity": False})
    comps += components or []
    return {"name": name, "tag": tag, "layer": layer, "position": list(pos), "components": comps,
            "children": [mesh("Mesh", size, material)] + (children or [])}


def spikes(lv, x0, x1, y=0.0):
    """A bed of spikes from x0 to x1 with its top at y + 0.6."""
    width = x1 - x0
    cones = []
    n = max(1, int(width / 0.45))
    for i in range(n):
        cx = -width / 2 + (i + 0.5) * width / n
        for z in (-0.5, 0.0, 0.5):
            cones.append(mesh(f"Spike{len(cones) + 1}", (0.38, 0.6, 0.38), "Materials/Spikes", "Cone", (cx, 0, z)))
    return lv.add({"name": lv.uniq("Spikes"), "tag": "Spikes", "layer": L_SPIKES,
                   "position": [(x0 + x1) / 2, y + 0.3, 0],
                   "components": [{"type": "BoxCollider", "Size": [width, 0.6, 1.6]}],
                   "children": cones})


def ground(lv, x0, x1, top, name="Platform", material="Materials/Platform", depth=2.0):
    """A static platform from x0 to x1 whose walking surface is at height top (standing on the floor)."""
    height = max(0.5, top)
    return lv.add(block(lv.uniq(name), ((x0 + x1) / 2, top - height / 2, 0), (x1 - x0, height, depth), material))


def exit_door(lv, x, y, fake=False):
    """The exit (or a fake one): the figures' target at floor height, with its door frame."""
    name = lv.uniq("FakeExit" if fake else "Exit")
    door = "Materials/FakeExit" if fake else "Materials/Exit"
    lv.add({"name": name, "tag": "FakeExit" if fake else "Exit", "position": [x, y, 0], "children": [
        mesh("Door", (1.1, 2.0, 0.1), door, position=(0, 1.0, 0.9)),
        mesh("FrameLeft", (0.15, 2.2, 0.2), "Materials/ExitFrame", position=(-0.62, 1.1, 0.9)),
        mesh("FrameRight", (0.15, 2.2, 0.2), "Materials/ExitFrame", position=(0.62, 1.1, 0.9)),
        mesh("FrameTop", (1.4, 0.15, 0.2), "Materials/ExitFrame", position=(0, 2.2, 0.9)),
        mesh("Sign", (0.8, 0.35, 0.05), "Materials/Sign", position=(0, 2.55, 0.85)),
    ]})
    return name


def figure(lv, name, x, y, target, template=HERO, walk=True, face=90):
    ai = {"type": "CharacterAI", "moveTarget": target, "walkByDefault": walk}
    lv.add({"name": name, "prefab": template, "position": [x, y, 0], "rotation": [0, face, 0],
            "patch": {"Character Controller": {"components": [ai]}}})
    return name


def hero(lv, x, y, target):
    return figure(lv, "Hero", x, y, target)


def button(lv, x, y, calls, one_shot=True, z=-2.2, delay=0.0):
    """A level button standing in front of the lane; calls: (target node path, component type, action).
    Buttons are numbered from 1 so that their names never clash with a template's own "Button"."""
    lv.count["Button"] = lv.count.get("Button", 0) + 1
    name = f"Button{lv.count['Button']}"
    lv.add({"name": name, "position": [x, y, z], "components": [
        {"type": "LevelButton", "DisableOnPress": one_shot, "DelayBetweenClicks": delay,
         "SinglePressAnimation": f"{name}/Press", "PressAnimation": f"{name}/Press", "Tutorial": f"{name}/Tutorial",
         "OnClick": [{"target": t, "type": ty, "method": m} for (t, ty, m) in calls]},
        {"type": "BoxCollider", "Size": [1.3, 0.8, 1.3], "Center": [0, 0.3, 0]}],
        "children": [
            mesh("Base", (1.1, 0.12, 1.1), "Materials/ButtonBase", "Cylinder", (0, 0.06, 0)),
            mesh("Cap", (0.8, 0.14, 0.8), "Materials/Button", "Cylinder", (0, 0.2, 0)),
            {"name": "Press", "active": False, "components": [
                {"type": "TweenOnEnable", "Target": f"{name}/Cap", "Kind": 0, "Value": [0, -0.1, 0], "Duration": 0.12,
                 "Relative": True, "Loops": 2, "LoopType": 1, "ResetOnEnable": True}]},
            {"name": "Tutorial", "children": [
                {"name": "HandCursor", "position": [0, 1.2, 0], "children": [
                    mesh("Finger", (0.18, 0.5, 0.18), "Materials/Sign", "Capsule", (0, 0.25, 0)),
                    mesh("Palm", (0.36, 0.3, 0.2), "Materials/Sign", "Cube", (0, 0.6, 0))],
                 "components": [{"type": "TweenOnEnable", "Kind": 0, "Value": [0, 0.25, 0], "Duration": 0.5,
                                 "Relative": True, "Loops": -1, "LoopType": 1}]}]},
        ]})
    return name


def slide_bridge(lv, x0, x1, top, offset_z=3.0):
    """A step platform (two positions) that slides along z from behind the lane into the gap x0..x1."""
    name = lv.uniq("SlideBridge")
    width = x1 - x0
    lv.add(block(name, ((x0 + x1) / 2, top - 0.25, offset_z), (width, 0.5, 2.0), kinematic=True,
                 components=[{"type": "Level10Platform", "CurrentPosition": 0, "MinPosition": 0, "MaxPosition": 1,
                              "Delta": 1, "IncreaseAnimation": f"{name}/In", "DecreaseAnimation": f"{name}/Out"}],
                 children=[
                     {"name": "In", "active": False, "components": [
                         {"type": "TweenOnEnable", "Target": name, "Kind": 0, "Value": [0, 0, -offset_z],
                          "Duration": 0.6, "Relative": True, "DeactivateOnComplete": True}]},
                     {"name": "Out", "active": False, "components": [
                         {"type": "TweenOnEnable", "Target": name, "Kind": 0, "Value": [0, 0, offset_z],
                          "Duration": 0.6, "Relative": True, "DeactivateOnComplete": True}]}]))
    return name



def drawbridge(lv, x0, x1, top):
    """A swing platform hinged at x0: the plank stands up (90 degrees) and swings down across x0..x1."""
    name = lv.uniq("Drawbridge")
    length = x1 - x0
    lv.add({"name": name, "position": [x0, top, 0], "components": [
        {"type": "RotatedPlatform", "MinPosition": 0, "MaxPosition": 90, "Delta": -90, "Container": f"{name}/Hinge",
         "RotateMode": 0}],
        "children": [{"name": "Hinge", "rotation": [0, 0, 90], "children": [
            block("Plank", (length / 2, -0.25, 0), (length, 0.5, 2.0), kinematic=True)]}]})
    return name


def turn_plank(lv, x0, x1, top):
    """A stepping rotator in the middle of the gap: the plank stands upright and a quarter turn lays it
    across the gap (another quarter turn stands it up again)."""
    name = lv.uniq("TurnPlank")
    length = x1 - x0
    lv.add({"name": name, "position": [(x0 + x1) / 2, top - 0.25, 0], "rotation": [0, 0, 90], "components": [
        {"type": "Level14Rotator", "RotationAngle": -90, "RotationTime": 0.5}],
        "children": [block("Plank", (0, 0, 0), (length - 0.1, 0.5, 2.0), kinematic=True),
                     mesh("Axle", (0.5, 0.3, 0.5), "Materials/Rotator", "Cylinder", (0, 0, -1.1), (90, 0, 0))]})
    return name


def lift(lv, x, bottom, top, width=2.4):
    """A step platform that rises from bottom to top in one step (and back down on the next tap)."""
    name = lv.uniq("Lift")
    rise = top - bottom
    lv.add(block(name, (x, bottom - 0.25, 0), (width, 0.5, 2.0), kinematic=True,
                 components=[{"type": "Level10Platform", "CurrentPosition": 0, "MinPosition": 0, "MaxPosition": 1,
                              "Delta": 1, "IncreaseAnimation": f"{name}/Up", "DecreaseAnimation": f"{name}/Down"}],
                 children=[
                     {"name": "Up", "active": False, "components": [
                         {"type": "TweenOnEnable", "Target": name, "Kind": 0, "Value": [0, rise, 0],
                          "Duration": 1.2, "Relative": True, "DeactivateOnComplete": True}]},
                     {"name": "Down", "active": False, "components": [
                         {"type": "TweenOnEnable", "Target": name, "Kind": 0, "Value": [0, -rise, 0],
                          "Duration": 1.2, "Relative": True, "DeactivateOnComplete": True}]}]))
    return name


def changer(lv, x, y, target, size=(1.0, 2.0, 2.0)):
    """A trigger zone that hands any hero or bearer body part entering it a new move target."""
    name = lv.uniq("TargetChanger")
    lv.add({"name": name, "layer": L_CHANGER, "position": [x, y + size[1] / 2, 0], "components": [
        {"type": "BoxCollider", "Size": list(size), "IsTrigger": True},
        {"type": "Rigidbody", "IsKinematic": True, "UseGravity": False},
        {"type": "CharacterMoveTargetChanger", "NextMoveTarget": target, "TagToInteractWith": "PuppetPhysics"}]})
    return name


def marker(lv, name, x, y):
    lv.add({"name": lv.uniq(name), "position": [x, y, 0]})
    return name

LEVELS = []
# The first, tutorial-like levels are never replayed past the end of the list.
EXCLUDED = [1, 2, 3]


def level(fn):
    LEVELS.append(fn)
    return fn



SPEED = 1.25  # the hero's walking speed, m/s


def course(ident, title, gaps, top=2.0, bearer=False, tap_at=None):
    """A run of platforms from left to right with a spiked gap between each two; each gap gets its
    mechanism (slide, draw, turn) and a button in front of it."""
    lv = Level(ident, title)
    x = -7.0
    first = x + 4.0
    ground(lv, x, first, top)
    x = first
    buttons = []
    for i, kind in enumerate(gaps):
        g0, g1 = x, x + 2.6
        spikes(lv, g0, g1)
        if kind == "slide":
            m = slide_bridge(lv, g0, g1, top)
            call = (m, "Level10Platform", "Move")
        elif kind == "draw":
            m = drawbridge(lv, g0, g1, top)
            call = (m, "RotatedPlatform", "Move")
        else:
            m = turn_plank(lv, g0, g1, top)
            call = (m, "Level14Rotator", "Action")
        b = button(lv, (g0 + g1) / 2, 0, [call])
        buttons.append(b)
        x = g1 + (3.0 if i == len(gaps) - 1 else 2.4)
        ground(lv, g1, x, top)
    ex = exit_door(lv, x - 1.2, top)
    hero(lv, -6.2, top, ex)
    if bearer:
        figure(lv, "SkinBearer", -5.2, top, ex, template=BEARER)
    for i, b in enumerate(buttons):
        lv.tap(0.4 + 0.5 * i if tap_at is None else tap_at[i], b)
    lv.frame((-7.5, -0.5, 0), (x + 0.5, top + 3.0, 0))
    return lv


@level
def level01():
    return course("Level01", "First bridge", ["slide"])


@level
def level02():
    return course("Level02", "Drawbridge", ["draw"])


@level
def level03():
    return course("Level03", "Quarter turn", ["turn"])


@level
def level04():
    return course("Level04", "Two gaps", ["slide", "draw"])


@level
def level05():
    return course("Level05", "Friend", ["turn", "slide"], bearer=True)


@level
def level06():
    """The hero heads for a fake exit on a lift; lifted to the upper floor, a trigger sends him on."""
    lv = Level("Level06", "Wrong door")
    fake = exit_door(lv, 1.5, 0.0, fake=True)
    pad = lift(lv, 1.5, 0.25, 3.0)
    ground(lv, 2.9, 9.0, 3.0)
    ex = exit_door(lv, 7.5, 3.0)
    changer(lv, 1.5, 3.0, ex, size=(1.2, 1.6, 2.0))
    hero(lv, -5.5, 0.0, fake)
    b = button(lv, -2.0, 0, [(pad, "Level10Platform", "Move")])
    lv.tap(7.5, b)
    lv.frame((-6.5, -0.5, 0), (9.5, 6.0, 0))
    return lv


@level
def level07():
    return course("Level07", "Three steps", ["slide", "turn", "draw"])


@level
def level08():
    return course("Level08", "Bring him along", ["draw", "draw"], bearer=True)


def enemy(lv, x, y, face=-90):
    """An enemy figure standing still (its target is its own post) until it sees a hero along its line,
    then running at it."""
    name = lv.uniq("Enemy")
    post = lv.uniq(name + "Post")
    lv.add({"name": post, "position": [x, y, 0]})
    figure(lv, name, x, y, post, template=ENEMY, face=face)
    return name


def trapdoor(lv, x0, x1, top, hinge_right=False):
    """A swing platform lying flat over x0..x1, hinged at x0 (or x1): a tap swings it down (opening the
    pit), the next tap swings it back up. Hinged at the right, what lies on it rolls off to the left."""
    name = lv.uniq("Trapdoor")
    length = x1 - x0
    if hinge_right:
        at, plank_x, lo, hi, delta = x1, -length / 2, 0, 90, 90
    else:
        at, plank_x, lo, hi, delta = x0, length / 2, -90, 0, -90
    lv.add({"name": name, "position": [at, top, 0], "components": [
        {"type": "RotatedPlatform", "MinPosition": lo, "MaxPosition": hi, "Delta": delta, "Container": f"{name}/Hinge",
         "RotateMode": 0}],
        "children": [{"name": "Hinge", "children": [
            block("Plank", (plank_x, -0.25, 0), (length, 0.5, 2.0), material="Materials/PlatformDark",
                  kinematic=True)]}]})
    return name


def door(lv, x, top, height=3.0, offset_z=3.0):
    """A wall across the lane that a tap slides away along z (and the next tap slides back)."""
    name = lv.uniq("Door")
    lv.add(block(name, (x, top + height / 2, 0), (0.5, height, 2.0), material="Materials/PlatformDark",
                 kinematic=True,
                 components=[{"type": "Level10Platform", "CurrentPosition": 0, "MinPosition": 0, "MaxPosition": 1,
                              "Delta": 1, "IncreaseAnimation": f"{name}/Open", "DecreaseAnimation": f"{name}/Close"}],
                 children=[
                     {"name": "Open", "active": False, "components": [
                         {"type": "TweenOnEnable", "Target": name, "Kind": 0, "Value": [0, 0, offset_z],
                          "Duration": 0.6, "Relative": True, "DeactivateOnComplete": True}]},
                     {"name": "Close", "active": False, "components": [
                         {"type": "TweenOnEnable", "Target": name, "Kind": 0, "Value": [0, 0, -offset_z],
                          "Duration": 0.6, "Relative": True, "DeactivateOnComplete": True}]}]))
    return name


def bow(lv, x, y, direction=(-1, 0.03, 0), delay=0.3, facing_right=False):
    """A bow that shoots its arrow along `direction` (in its own space; a little upward against the
    arrow's drop) once a hero or bearer crosses the line. Facing right it is turned round."""
    name = lv.uniq("Bow")
    lv.add({"name": name, "layer": 2, "position": [x, y, 0], "rotation": [0, 180 if facing_right else 0, 0], "components": [
        {"type": "Bow", "Direction": list(direction), "LayerMask": mask(L_PUPPET, L_GROUND_OBJECTS, L_GROUND),
         "ShootLayerMask": mask(L_PUPPET), "Arrow": f"{name}/Arrow", "ShootDelay": delay}],
        "children": [
            mesh("Limb", (0.12, 0.6, 0.12), "Materials/Bow", "Capsule", (0.1, 0, 0)),
            mesh("String", (0.02, 1.1, 0.02), "Materials/BowString", "Cube", (0.2, 0, 0)),
            mesh("Post", (0.2, y - 0.2, 0.2), "Materials/Metal", "Cube", (0.35, -(y) / 2, 0)),
            {"name": "Arrow", "tag": "Spikes", "layer": L_ARROW, "position": [-0.1, 0, 0], "components": [
                {"type": "BoxCollider", "Size": [0.7, 0.05, 0.05]},
                {"type": "Rigidbody", "Mass": 3, "IsKinematic": True, "UseGravity": True},
                {"type": "Arrow"}],
             "children": [mesh("Shaft", (0.7, 0.04, 0.04), "Materials/Arrow"),
                          mesh("Head", (0.1, 0.16, 0.1), "Materials/ArrowHead", "Cone", (-0.38, 0, 0), (0, 0, 90))]}]})
    return name


@level
def level09():
    """A guard waits behind a door on a trapdoor: drop it into the spikes, close the trapdoor, open the door."""
    lv = Level("Level09", "The guard")
    top = 2.0
    ground(lv, -7, 0.5, top)
    trap = trapdoor(lv, 3.0, 5.4, top)
    ground(lv, 0.5, 3.0, top)
    spikes(lv, 3.0, 5.4)
    ground(lv, 5.4, 10.0, top)
    d = door(lv, 1.2, top)
    ex = exit_door(lv, 8.8, top)
    enemy(lv, 4.8, top)
    hero(lv, -6.2, top, ex)
    b_trap = button(lv, 4.2, 0, [(trap, "RotatedPlatform", "Move")], one_shot=False)
    b_door = button(lv, 1.2, 0, [(d, "Level10Platform", "Move")])
    lv.tap(0.3, b_trap)
    lv.tap(1.8, b_trap)
    lv.tap(3.0, b_door)
    lv.frame((-7.5, -0.5, 0), (10.5, 5.5, 0))
    return lv


@level
def level10():
    """An archer behind a shield wall: the right button bridges the gap, the other one drops the shield."""
    lv = Level("Level10", "Archer")
    top = 2.0
    ground(lv, -7, -1.5, top)
    spikes(lv, -1.5, 1.5)
    ground(lv, 1.5, 11.0, top)
    bridge = slide_bridge(lv, -1.5, 1.5, top)
    shield = door(lv, 8.0, top, height=2.5)
    bow(lv, 10.0, top + 1.1)
    ex = exit_door(lv, 6.0, top)
    hero(lv, -6.2, top, ex)
    wrong = button(lv, 8.0, 0, [(shield, "Level10Platform", "Move")])
    right = button(lv, 0.0, 0, [(bridge, "Level10Platform", "Move")])
    lv.tap(0.5, right)
    lv.frame((-7.5, -0.5, 0), (11.5, 5.5, 0))
    return lv


def lid(lv, x0, x1, top, offset_z=3.0):
    """A cover over a pit that a tap slides away along z."""
    name = lv.uniq("Lid")
    lv.add(block(name, ((x0 + x1) / 2, top - 0.25, 0), (x1 - x0, 0.5, 2.0), material="Materials/PlatformDark",
                 kinematic=True,
                 components=[{"type": "Level10Platform", "CurrentPosition": 0, "MinPosition": 0, "MaxPosition": 1,
                              "Delta": 1, "IncreaseAnimation": f"{name}/Open", "DecreaseAnimation": f"{name}/Close"}],
                 children=[
                     {"name": "Open", "active": False, "components": [
                         {"type": "TweenOnEnable", "Target": name, "Kind": 0, "Value": [0, 0, offset_z],
                          "Duration": 0.5, "Relative": True, "DeactivateOnComplete": True}]},
                     {"name": "Close", "active": False, "components": [
                         {"type": "TweenOnEnable", "Target": name, "Kind": 0, "Value": [0, 0, -offset_z],
                          "Duration": 0.5, "Relative": True, "DeactivateOnComplete": True}]}]))
    return name


def trampoline(lv, x, y, impulse):
    """A trampoline whose throw gives every body part the impulse `impulse` (its Force is a local point,
    so the pad's own position is taken off)."""
    name = lv.uniq("Trampoline")
    lv.add({"name": name, "prefab": "Prefabs/Mechanisms/Trampoline", "position": [x, y, 0], "components": [
        {"type": "Trampoline", "Force": [impulse[0] - x, impulse[1] - y, 0]}]})
    return name


def bomb(lv, x, y, radius=2.5, on_ground=False, on_spikes=False):
    """A bomb that goes off when a figure's body touches it (with on_ground also when it lands on the
    floor or a platform, with on_spikes when it falls on spikes)."""
    name = lv.uniq("Bomb")
    layers = [L_PUPPET] + ([L_GROUND_OBJECTS, L_GROUND] if on_ground else []) + ([L_SPIKES] if on_spikes else [])
    explode = mask(*layers)
    lv.add({"name": name, "prefab": "Prefabs/Hazards/Bomb", "position": [x, y, 0], "components": [
        {"type": "Bomb", "LayersToExplode": explode, "LayersToDamage": mask(L_PUPPET), "Radius": radius,
         "Force": 600}]})
    return name


def spinner(lv, x, y, length=3.0):
    """A bar on a hub that a tap sets spinning (each further tap reverses it)."""
    name = lv.uniq("Spinner")
    lv.add({"name": name, "position": [x, y, 0], "components": [
        {"type": "Level11Rotator", "RotationDirection": 0, "Speed": 90},
        {"type": "BoxCollider", "Size": [length, 0.3, 2.0]},
        {"type": "Rigidbody", "IsKinematic": True, "UseGravity": False}],
        "children": [mesh("Bar", (length, 0.3, 2.0), "Materials/Rotator"),
                     mesh("Hub", (0.6, 0.2, 0.6), "Materials/Metal", "Cylinder", (0, 0, -1.1), (90, 0, 0))]})
    return name


def rope_bomb(lv, x, anchor_y, drop):
    """A bomb hanging from an anchor on a rope; the release button lets it fall."""
    name = lv.uniq("RopeRelease")
    lv.add({"name": name, "prefab": "Prefabs/Mechanisms/RopeRelease", "position": [x, anchor_y, 0], "patch": {
        "Load": {"layer": L_BOMB, "tag": "Untagged", "components": [
            {"type": "Bomb", "LayersToExplode": mask(L_PUPPET), "LayersToDamage": mask(L_PUPPET), "Radius": 2.5,
             "Force": 600, "ExplosionTemplate": "Prefabs/Effects/Explosion"}]},
        "Load/Mesh": {"components": [{"type": "MeshRenderer", "mesh": "Sphere", "material": "Materials/Bomb"}]},
        "Button": {"position": [drop[0], drop[1], -2.2]}}})
    return name, f"{name}.Button"


@level
def level11():
    """A covered trampoline before a spiked pit: slide the cover away and the hero is thrown across."""
    lv = Level("Level11", "Bounce")
    top = 2.0
    ground(lv, -7, -0.9, top)
    lv.add(block("Pillar", (0, (top - 0.3) / 2, 0), (1.8, top - 0.3, 2.0), material="Materials/PlatformDark"))
    spikes(lv, 0.9, 4.0)
    ground(lv, 4.0, 10.0, top)
    trampoline(lv, 0.0, top - 0.3, (6.0, 9.7))
    cover = lid(lv, -0.9, 0.9, top, offset_z=3.0)
    ex = exit_door(lv, 8.6, top)
    hero(lv, -6.2, top, ex)
    b = button(lv, -1.5, 0, [(cover, "Level10Platform", "Move")])
    lv.tap(0.5, b)
    lv.frame((-7.5, -0.5, 0), (10.5, 6.5, 0))
    return lv


@level
def level12():
    """A bomb rests on a bar above a guard: spin the bar so the bomb drops on the guard, then open the door."""
    lv = Level("Level12", "Spin and drop")
    top = 2.0
    ground(lv, -7, 10.0, top)
    d = door(lv, 1.0, top)
    spinner(lv, 4.8, top + 3.6, 3.0)
    bomb(lv, 5.9, top + 4.1, on_ground=True)
    enemy(lv, 4.6, top)
    ex = exit_door(lv, 8.8, top)
    hero(lv, -6.2, top, ex)
    b_spin = button(lv, 4.8, 0, [("Spinner", "Level11Rotator", "Action")])
    b_door = button(lv, 1.0, 0, [(d, "Level10Platform", "Move")])
    lv.tap(0.3, b_spin)
    lv.tap(3.5, b_door)
    lv.frame((-7.5, -0.5, 0), (10.5, 7.0, 0))
    return lv


@level
def level13():
    """A bomb on a rope above a guard: cut the rope, then open the door."""
    lv = Level("Level13", "Cut the rope")
    top = 2.0
    ground(lv, -7, 10.0, top)
    d = door(lv, 1.0, top)
    rope, rope_button = rope_bomb(lv, 4.7, top + 5.4, (-1.7, -(top + 5.4)))
    enemy(lv, 4.7, top)
    ex = exit_door(lv, 8.8, top)
    hero(lv, -6.2, top, ex)
    b_door = button(lv, 1.0, 0, [(d, "Level10Platform", "Move")])
    lv.tap(0.3, rope_button)
    lv.tap(3.5, b_door)
    lv.frame((-7.5, -0.5, 0), (10.5, 7.5, 0))
    return lv


@level
def level14():
    """A bomb lies on a trapdoor in the path: drop it into the pit, close the trapdoor, walk on."""
    lv = Level("Level14", "Mine")
    top = 2.0
    ground(lv, -7, 1.5, top)
    spikes(lv, 1.5, 3.9)
    trap = trapdoor(lv, 1.5, 3.9, top, hinge_right=True)
    ground(lv, 3.9, 10.0, top)
    bomb(lv, 2.8, top + 0.35, on_spikes=True)
    ex = exit_door(lv, 8.6, top)
    hero(lv, -6.2, top, ex)
    figure(lv, "SkinBearer", -5.2, top, ex, template=BEARER)
    b = button(lv, 2.7, 0, [(trap, "RotatedPlatform", "Move")], one_shot=False)
    lv.tap(0.5, b)
    lv.tap(2.5, b)
    lv.frame((-7.5, -0.5, 0), (10.5, 5.5, 0))
    return lv


@level
def level15():
    """The hero heads for a fake exit; lifted at the right moment, a trigger turns him to the real one
    upstairs on the left."""
    lv = Level("Level15", "Upstairs")
    top = 2.0
    ground(lv, -7, 0.0, top)
    pad = lift(lv, 1.2, top, top + 3.0)
    ground(lv, 2.4, 8.0, top)
    fake = exit_door(lv, 1.2, top, fake=True)
    exit_door(lv, 6.8, top, fake=True)
    lv.add(block("UpperFloor", (-3.5, top + 2.75, 0), (7.0, 0.5, 2.0)))
    ex = exit_door(lv, -5.5, top + 3.0)
    changer(lv, 1.2, top + 3.0, ex, size=(1.2, 1.6, 2.0))
    hero(lv, -6.2, top, fake)
    b = button(lv, -1.5, 0, [(pad, "Level10Platform", "Move")])
    lv.tap(7.5, b)
    lv.frame((-7.5, -0.5, 0), (8.5, 8.5, 0))
    return lv


@level
def level16():
    """Two gaps and an archer behind its shield; the friend follows. One button of three is wrong."""
    lv = Level("Level16", "Covered")
    top = 2.0
    ground(lv, -7, -3.0, top)
    spikes(lv, -3.0, 0.0)
    ground(lv, 0.0, 3.0, top)
    spikes(lv, 3.0, 6.0)
    ground(lv, 6.0, 13.0, top)
    first = turn_plank(lv, -3.0, 0.0, top)
    second = slide_bridge(lv, 3.0, 6.0, top)
    shield = door(lv, 10.8, top, height=2.5)
    bow(lv, 12.6, top + 1.1)
    ex = exit_door(lv, 9.2, top)
    hero(lv, -6.2, top, ex)
    figure(lv, "SkinBearer", -5.2, top, ex, template=BEARER)
    b1 = button(lv, -1.5, 0, [(first, "Level14Rotator", "Action")], one_shot=False)
    b2 = button(lv, 4.5, 0, [(second, "Level10Platform", "Move")])
    button(lv, 10.8, 0, [(shield, "Level10Platform", "Move")])
    lv.tap(0.4, b1)
    lv.tap(0.9, b2)
    lv.frame((-7.5, -0.5, 0), (13.5, 5.5, 0))
    return lv


@level
def level17():
    """A bridge, then a guard on a trapdoor behind a door."""
    lv = Level("Level17", "Gatekeeper")
    top = 2.0
    ground(lv, -7, -3.5, top)
    spikes(lv, -3.5, -0.5)
    bridge = drawbridge(lv, -3.5, -0.5, top)
    ground(lv, -0.5, 3.0, top)
    trap = trapdoor(lv, 5.0, 7.4, top)
    ground(lv, 3.0, 5.0, top)
    spikes(lv, 5.0, 7.4)
    ground(lv, 7.4, 12.0, top)
    d = door(lv, 3.6, top)
    enemy(lv, 6.8, top)
    ex = exit_door(lv, 10.8, top)
    hero(lv, -6.2, top, ex)
    b_bridge = button(lv, -2.0, 0, [(bridge, "RotatedPlatform", "Move")])
    b_trap = button(lv, 6.2, 0, [(trap, "RotatedPlatform", "Move")], one_shot=False)
    b_door = button(lv, 3.6, 0, [(d, "Level10Platform", "Move")])
    lv.tap(0.4, b_bridge)
    lv.tap(1.0, b_trap)
    lv.tap(2.6, b_trap)
    lv.tap(4.0, b_door)
    lv.frame((-7.5, -0.5, 0), (12.5, 5.5, 0))
    return lv


@level
def level18():
    """A drawbridge, then a covered trampoline over a wide pit; the friend comes along."""
    lv = Level("Level18", "Leap of faith")
    top = 2.0
    ground(lv, -7, -3.5, top)
    spikes(lv, -3.5, -0.5)
    bridge = drawbridge(lv, -3.5, -0.5, top)
    ground(lv, -0.5, 1.6, top)
    lv.add(block("Pillar", (2.5, (top - 0.3) / 2, 0), (1.8, top - 0.3, 2.0), material="Materials/PlatformDark"))
    spikes(lv, 3.4, 6.5)
    ground(lv, 6.5, 12.0, top)
    trampoline(lv, 2.5, top - 0.3, (6.0, 9.7))
    cover = lid(lv, 1.6, 3.4, top)
    ex = exit_door(lv, 10.6, top)
    hero(lv, -6.2, top, ex)
    figure(lv, "SkinBearer", -5.2, top, ex, template=BEARER)
    b1 = button(lv, -2.0, 0, [(bridge, "RotatedPlatform", "Move")])
    b2 = button(lv, 1.0, 0, [(cover, "Level10Platform", "Move")])
    lv.tap(0.4, b1)
    lv.tap(1.0, b2)
    lv.frame((-7.5, -0.5, 0), (12.5, 6.5, 0))
    return lv


@level
def level19():
    """A bomb on a rope over a guard behind a door, and an archer behind a shield at the far end."""
    lv = Level("Level19", "Rope and arrow")
    top = 2.0
    ground(lv, -9.0, 12.0, top)
    bow(lv, -8.6, top + 1.1, facing_right=True)
    shield = door(lv, -7.6, top, height=2.5)
    d = door(lv, 1.0, top)
    rope, rope_button = rope_bomb(lv, 4.7, top + 5.4, (-1.7, -(top + 5.4)))
    enemy(lv, 4.7, top)
    ex = exit_door(lv, 10.0, top)
    hero(lv, -6.2, top, ex)
    button(lv, -7.6, 0, [(shield, "Level10Platform", "Move")])
    b_door = button(lv, 1.0, 0, [(d, "Level10Platform", "Move")])
    lv.tap(0.3, rope_button)
    lv.tap(3.5, b_door)
    lv.frame((-9.5, -0.5, 0), (12.5, 7.5, 0))
    return lv


@level
def level20():
    """Turn the plank, drop the bomb from the spinner on the guard, open the door; the friend follows."""
    lv = Level("Level20", "Clockwork")
    top = 2.0
    ground(lv, -7, -3.5, top)
    spikes(lv, -3.5, -0.5)
    plank = turn_plank(lv, -3.5, -0.5, top)
    ground(lv, -0.5, 13.0, top)
    d = door(lv, 3.0, top)
    spinner(lv, 6.8, top + 3.6, 3.0)
    bomb(lv, 7.9, top + 4.1, on_ground=True)
    enemy(lv, 6.6, top)
    ex = exit_door(lv, 11.6, top)
    hero(lv, -6.2, top, ex)
    figure(lv, "SkinBearer", -5.2, top, ex, template=BEARER)
    b_plank = button(lv, -2.0, 0, [(plank, "Level14Rotator", "Action")], one_shot=False)
    b_spin = button(lv, 6.8, 0, [("Spinner", "Level11Rotator", "Action")], one_shot=False)
    b_door = button(lv, 3.0, 0, [(d, "Level10Platform", "Move")])
    lv.tap(0.4, b_plank)
    lv.tap(0.8, b_spin)
    lv.tap(5.5, b_door)
    lv.frame((-7.5, -0.5, 0), (13.5, 7.0, 0))
    return lv


@level
def level21():
    """Both figures head for a fake exit on a lift: raise it while both stand on it (the other button
    opens a trapdoor under their feet)."""
    lv = Level("Level21", "Elevator")
    top = 2.0
    ground(lv, -7, -4.0, top)
    spikes(lv, -4.0, -1.6)
    trap = trapdoor(lv, -4.0, -1.6, top)
    ground(lv, -1.6, 0.0, top)
    pad = lift(lv, 1.4, top, top + 3.0, width=2.8)
    ground(lv, 2.8, 5.0, top)
    fake = exit_door(lv, 1.4, top, fake=True)
    lv.add(block("UpperFloor", (5.9, top + 2.75, 0), (6.2, 0.5, 2.0)))
    ex = exit_door(lv, 7.8, top + 3.0)
    changer(lv, 1.4, top + 3.0, ex, size=(1.4, 1.6, 2.0))
    hero(lv, -6.2, top, fake)
    figure(lv, "SkinBearer", -5.2, top, fake, template=BEARER)
    button(lv, -2.8, 0, [(trap, "RotatedPlatform", "Move")])
    b = button(lv, 1.4, 0, [(pad, "Level10Platform", "Move")])
    lv.tap(8.5, b)
    lv.frame((-7.5, -0.5, 0), (9.5, 8.5, 0))
    return lv


@level
def level22():
    """Everything at once: a bridge, a mine on a trapdoor, a guard under a rope bomb behind a door, a
    covered trampoline and the friend to bring along."""
    lv = Level("Level22", "The gauntlet")
    top = 2.0
    ground(lv, -7, -3.5, top)
    spikes(lv, -3.5, -0.9)
    bridge = slide_bridge(lv, -3.5, -0.9, top)
    ground(lv, -0.9, 0.9, top)
    spikes(lv, 0.9, 3.1)
    trap = trapdoor(lv, 0.9, 3.1, top, hinge_right=True)
    bomb(lv, 2.0, top + 0.35, on_spikes=True)
    ground(lv, 3.1, 11.2, top)
    d = door(lv, 4.6, top)
    rope, rope_button = rope_bomb(lv, 7.8, top + 5.4, (-1.4, -(top + 5.4)))
    enemy(lv, 7.8, top)
    lv.add(block("Pillar", (12.1, (top - 0.3) / 2, 0), (1.8, top - 0.3, 2.0), material="Materials/PlatformDark"))
    spikes(lv, 13.0, 16.1)
    ground(lv, 16.1, 20.5, top)
    trampoline(lv, 12.1, top - 0.3, (6.0, 9.7))
    cover = lid(lv, 11.2, 13.0, top)
    ex = exit_door(lv, 19.2, top)
    hero(lv, -6.2, top, ex)
    figure(lv, "SkinBearer", -5.2, top, ex, template=BEARER)
    b_bridge = button(lv, -2.2, 0, [(bridge, "Level10Platform", "Move")])
    b_trap = button(lv, 2.0, 0, [(trap, "RotatedPlatform", "Move")], one_shot=False)
    b_door = button(lv, 4.6, 0, [(d, "Level10Platform", "Move")])
    b_cover = button(lv, 10.6, 0, [(cover, "Level10Platform", "Move")])
    lv.tap(0.4, b_bridge)
    lv.tap(0.8, b_trap)
    lv.tap(2.4, b_trap)
    lv.tap(3.0, rope_button)
    lv.tap(6.4, b_door)
    lv.tap(8.0, b_cover)
    lv.frame((-7.5, -0.5, 0), (21.0, 7.5, 0))
    return lv


def write_json(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    levels = [fn() for fn in LEVELS]
    refs = []
    for lv in levels:
        write_json(os.path.join(RES, "Prefabs", "Levels", lv.ident + ".json"), lv.to_prefab())
        write_json(os.path.join(RES, "Data", "Levels", lv.ident + ".json"),
                   {"type": "LevelStaticData", "Ident": lv.ident, "Type": "Levels",
                    "LevelTemplate": "Prefabs/Levels/" + lv.ident})
        write_json(os.path.join(RES, "Levels", "Solutions", lv.ident + ".json"),
                   {"level": lv.ident, "taps": lv.taps})
        refs.append("Data/Levels/" + lv.ident)
    static_path = os.path.join(RES, "StaticData.json")
    # Only the level list and the reuse exclusions change; the rest of the file keeps its layout.
    with open(static_path) as f:
        text = f.read()
    text = re.sub(r'"Levels": \[[^\]]*\]', '"Levels": ' + json.dumps(refs), text)
    text = re.sub(r'"ExcludedLevelIndexesFromReuse": \[[^\]]*\]',
                  '"ExcludedLevelIndexesFromReuse": ' + json.dumps(EXCLUDED), text)
    with open(static_path, "w") as f:
        f.write(text)
    print(f"wrote {len(levels)} levels", file=sys.stderr)


if __name__ == "__main__":
    main()
