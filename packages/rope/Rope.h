#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/physics/ProjectLayers.h"

namespace engine {
class Node;
class Rigidbody;
}  // namespace engine

namespace rope {

// A rope of linked capsule bodies (tag "Rope", layer 10) laid from StartPoint to EndPoint (points in the
// rope node's local space), joined end to end by free ball joints. The links are made as children of the
// rope node when it awakes; RopeAttachment components pin link ends to objects. The rope itself pins
// nothing: without attachments it falls. A LineRenderer on the rope node, if any, is given the rope's
// polyline every frame.
// Template fields: StartPoint, EndPoint, Segments, Radius, LinkMass, LinkLayer, LinkTag.
class Rope : public engine::Behaviour {
 public:
  glm::vec3 StartPoint{0.0f};
  glm::vec3 EndPoint{0.0f, -2.0f, 0.0f};
  int Segments = 10;
  float Radius = 0.05f;
  float LinkMass = 0.3f;
  int LinkLayer = engine::ProjectLayers::ROPE;
  std::string LinkTag = "Rope";

  // Builds the links now if they are not built yet (attachments call it).
  void Build();
  int linkCount() const { return int(_links.size()); }
  engine::Rigidbody* GetLink(int index) const;
  // First link for index 0, last for -1 (or linkCount()-1).
  engine::Rigidbody* LinkAtEnd(bool end) const;
  // World point of a link's outer end (the rope's start for link 0's start, its end for the last link's
  // end); `atEnd` chooses which end of the link.
  glm::vec3 LinkEndPoint(int index, bool atEnd) const;
  // The polyline of the rope now (linkCount()+1 points from start to end), for drawing.
  std::vector<glm::vec3> positions() const;
  float linkLength() const { return _linkLength; }

  template <class V>
  void Visit(V& v) {
    v("StartPoint", StartPoint);
    v("EndPoint", EndPoint);
    v("Segments", Segments);
    v("Radius", Radius);
    v("LinkMass", LinkMass);
    v("LinkLayer", LinkLayer);
    v("LinkTag", LinkTag);
  }

  void Awake() override;
  void LateUpdate() override;

 private:
  std::vector<engine::Ref<engine::Rigidbody>> _links;
  float _linkLength = 0.2f;
  bool _built = false;
};

}  // namespace rope
