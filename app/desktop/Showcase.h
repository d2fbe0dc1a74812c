#pragma once

namespace engine {
class Engine;
class Node;
}

namespace app::desktop {

// A small lit sample level built in code (ground, platforms, a stick figure, spikes, a bomb, a button
// and an exit) with a camera and a light, for looking at the renderer and the palette when the scene to
// play has no camera of its own. Returns its root.
engine::Node* BuildShowcase(engine::Engine& engine);

// Adds a camera and a light to the active scene when it has no camera; true when it added them.
bool EnsureCamera(engine::Engine& engine);

}  // namespace app::desktop
