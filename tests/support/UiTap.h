#pragma once
#include <string>

#include <glm/glm.hpp>

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace tests {

// Finds a node by a dotted path of names ("ShopWindow.CloseButton"); each name is searched anywhere below
// the previous hit, over the active scene's roots and then the roots that survive scene loads.
engine::Node* FindNodeByPath(const std::string& path);
// Centre of a UI node's rectangle in screen pixels.
glm::vec2 ScreenCenterOf(engine::Node* node);
// Whether a tap at the node's centre would reach it (the topmost UI element there is the node or inside it).
bool IsTappable(engine::Node* node);

// Queues a tap (down and up) at a screen point and runs one frame.
void TapAt(engine::Engine& engine, glm::vec2 screenPoint);
// Taps the centre of a node and runs one frame. Returns false (and taps nothing) when the node is missing,
// inactive or covered by another element.
bool TapNode(engine::Engine& engine, engine::Node* node);
bool TapNode(engine::Engine& engine, const std::string& path);

}  // namespace tests
