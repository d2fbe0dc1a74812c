#!/usr/bin/env python3
"""Writes assets/Scenes/SampleScene.json, the level-play scene: the game root first, the level container,
the camera rig with the main camera, the level UI, the floor and the sun."""
import json
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

scene = {
    "type": "Scene",
    "roots": [
        {"name": "Root", "components": [{"type": "GM"}]},
        {"name": "LevelContainer"},
        {
            "name": "CameraTargetGroup",
            "components": [{"type": "CameraTargetGroup"}],
            "children": [
                {
                    "name": "Main Camera",
                    "tag": "MainCamera",
                    # Looks down at the course; the framing rig moves it, the angle stays.
                    "position": [0, 16, -18],
                    "rotation": [30, 0, 0],
                    "components": [
                        {
                            "type": "Camera",
                            "fieldOfView": 38,
                            "nearClipPlane": 0.3,
                            "farClipPlane": 200,
                            "backgroundColor": [0.62, 0.86, 1.0, 1],
                            "backgroundTopColor": [0.33, 0.62, 0.98, 1],
                        },
                        # Frames the level's bounds and buttons; the level controller fills the group.
                        {"type": "GroupFramingCamera", "group": "#CameraTargetGroup", "padding": 1.04,
                         "damping": 0.45, "minDistance": 8},
                        {"type": "AudioListener"},
                    ],
                }
            ],
        },
        {
            "name": "MainUi",
            "prefab": "Prefabs/UI/MainUi",
            # The level controller enables the progress panel once the game's managers are there.
            "patch": {"TopBar/LevelsProgressPanel": {"components": [{"type": "LevelsProgressPanel", "enabled": False}]}},
        },
        {
            "name": "Ground",
            "tag": "Ground",
            "layer": 31,
            "position": [0, -0.5, 0],
            "scale": [400, 1, 400],
            "components": [
                {"type": "MeshRenderer", "mesh": "Cube", "material": "Materials/Ground", "castShadows": False, "receiveShadows": True},
                {"type": "BoxCollider", "Size": [1, 1, 1]},
            ],
        },
        {
            "name": "Directional Light",
            "rotation": [50, -30, 0],
            "components": [{"type": "Light", "color": [1, 0.97, 0.92, 1], "intensity": 1.1, "shadows": 2}],
        },
    ],
}

if __name__ == "__main__":
    out = os.path.join(ROOT, "assets", "Scenes", "SampleScene.json")
    with open(out, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(out, ROOT), file=sys.stderr)
