/*
 * Turns level geometry into walkable navigation meshes and answers nearest-point queries on them,
 * with Recast doing the voxel work and Detour holding the result. Colliders become build sources,
 * Gather turns the sources into triangles in the data's own space, and BuildTile turns those into
 * a Blob that NavMeshData shares. Adding data to NavMeshSystem makes a Detour mesh and query from
 * that blob, and Sample searches every added instance. Updates run BuildTile on a worker thread,
 * and Poll puts the result in place on the main thread. An instance compares the blob it was built
 * from with the data's current one to notice a replacement.
 */
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Scene.h"

namespace engine {

// The build result: the Detour tile data and the polygon count.
struct NavMeshData::Blob {
  // Empty after a failed build, which Rebuild reads as "no mesh to load".
  std::vector<unsigned char> tile;
  int polygons = 0;
};

NavMeshData::NavMeshData() = default;
NavMeshData::~NavMeshData() = default;
// Gives 0 both before the first build and after one that failed, since a failed build leaves an
// empty blob.
int NavMeshData::polygonCount() const { return blob ? blob->polygons : 0; }

namespace {

// Unindexed triangle soup in the layout Recast reads: each triangle adds nine floats, three
// indices and one area, so areas[i] belongs to the indices starting at 3 * i.
struct Triangles {
  std::vector<float> vertices;  // x, y, z
  std::vector<int> indices;
  std::vector<unsigned char> areas;
  void Add(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, int area) {
    // Taken before the insert, so it is the index of the first new vertex: with 18 floats stored,
    // base is 6 and the triangle uses 6, 7 and 8.
    int base = int(vertices.size() / 3);
    for (const glm::vec3& v : {a, b, c}) vertices.insert(vertices.end(), {v.x, v.y, v.z});
    // Counter-clockwise seen from outside, as meshes are: up-facing triangles have an up normal.
    indices.insert(indices.end(), {base, base + 1, base + 2});
    // With at most 31 here, the +1 that BuildTile adds gives 1 to 32, which stays within Recast's
    // area limit of 63 and never becomes 0, the value for not walkable.
    areas.push_back(static_cast<unsigned char>(std::clamp(area, 0, 31)));
  }
};

void AddMesh(Triangles& out, const Mesh& mesh, const glm::mat4& m, int area) {
  const auto& vs = mesh.vertices;
  // Comparing i + 2 with the size, rather than i with size - 2, avoids unsigned wraparound on an
  // empty list and drops one or two leftover indices.
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    // A triangle with an index past the vertex list is skipped on its own; the rest of the mesh is
    // still added.
    if (a >= vs.size() || b >= vs.size() || c >= vs.size()) continue;
    out.Add(glm::vec3(m * glm::vec4(vs[a], 1)), glm::vec3(m * glm::vec4(vs[b], 1)), glm::vec3(m * glm::vec4(vs[c], 1)), area);
  }
}

// Brings every source into data space, because the voxel grid is aligned to the axes of the data
// and not to those of the world. A primitive or source mesh that is null adds nothing.
Triangles Gather(const std::vector<NavMeshBuildSource>& sources, const glm::mat4& toData) {
  Triangles t;
  for (const auto& s : sources) {
    glm::mat4 m = toData * s.transform;
    switch (s.shape) {
      case NavMeshBuildSource::Shape::Box:
        // The scale is applied first, in the source's own space, and the source transform after
        // it, so size follows the box's local axes.
        if (auto cube = Mesh::Primitive("Cube")) AddMesh(t, *cube, m * glm::scale(glm::mat4(1.0f), s.size), s.area);
        break;
      case NavMeshBuildSource::Shape::Sphere:
        // Only size.x counts, and it is the diameter: CollectSources stores radius * 2, so a
        // radius of 0.5 gives a scale of 1.
        if (auto sphere = Mesh::Primitive("Sphere")) AddMesh(t, *sphere, m * glm::scale(glm::mat4(1.0f), glm::vec3(s.size.x)), s.area);
        break;
      case NavMeshBuildSource::Shape::Capsule:
        // Height is halved for the y scale while the width is used whole: a radius of 0.5 and a
        // height of 2 give a scale of (1, 1, 1).
        if (auto capsule = Mesh::Primitive("Capsule"))
          AddMesh(t, *capsule, m * glm::scale(glm::mat4(1.0f), glm::vec3(s.size.x, s.size.y * 0.5f, s.size.x)), s.area);
        break;
      case NavMeshBuildSource::Shape::Mesh:
        if (s.sourceObject) AddMesh(t, *s.sourceObject, m, s.area);
        break;
    }
  }
  return t;
}

// Builds one Detour tile from triangles (in data space) inside bounds. Empty blob when nothing walks.
std::shared_ptr<NavMeshData::Blob> BuildTile(const NavMeshBuildSettings& settings, const Triangles& tris,
                                             const Bounds& bounds, std::string& error) {
  // Every failure path returns this blob still empty and never null, with the reason in error;
  // callers tell success by an empty error.
  auto blob = std::make_shared<NavMeshData::Blob>();
  if (tris.indices.empty()) {
    error = "no geometry";
    return blob;
  }
  rcContext ctx(false);
  rcConfig cfg{};
  // The lower limit keeps the divisions by cs and ch below from blowing up on a zero or negative
  // voxel size.
  cfg.cs = std::max(0.01f, settings.voxelSize);
  cfg.ch = cfg.cs * 0.5f;
  cfg.walkableSlopeAngle = settings.agentSlope;
  // Agent sizes become voxel counts, rounded against the agent: height and radius up, climb down.
  // With a voxel size of 0.25, ch is 0.125, so height 2 gives 16, climb 0.4 gives 3 (from 3.2) and
  // radius 0.6 gives 3 (from 2.4). Recast needs a walkable height of at least 3.
  cfg.walkableHeight = std::max(3, int(std::ceil(settings.agentHeight / cfg.ch)));
  cfg.walkableClimb = std::max(0, int(std::floor(settings.agentClimb / cfg.ch)));
  cfg.walkableRadius = std::max(0, int(std::ceil(settings.agentRadius / cfg.cs)));
  cfg.maxEdgeLen = int(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Converts an area in square units to a cell count: 2 at a voxel size of 0.25 is 2 / 0.0625 = 32
  // cells. The merge limit on the next line is already in cells.
  cfg.minRegionArea = std::max(0, int(settings.minRegionArea / (cfg.cs * cfg.cs)));
  cfg.mergeRegionArea = 20 * 20;
  // Detour accepts at most six vertices per polygon, so a larger value would make
  // dtCreateNavMeshData fail.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;

  // Clip the build box to the geometry so that huge default bounds do not make huge grids.
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (size_t i = 0; i < tris.vertices.size(); i += 3) {
    glm::vec3 v(tris.vertices[i], tris.vertices[i + 1], tris.vertices[i + 2]);
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  lo = glm::max(lo, bounds.min());
  hi = glm::min(hi, bounds.max());
  if (glm::any(glm::greaterThanEqual(lo, hi))) {
    error = "the geometry lies outside the bounds";
    return blob;
  }
  // Done after the clip, so the grid reaches one agent height above the highest kept point: a top
  // at 3 with an agent of 2 gives 5.
  hi.y += settings.agentHeight;
  rcVcopy(cfg.bmin, &lo.x);
  rcVcopy(cfg.bmax, &hi.x);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // The product is taken in 64 bits because two large int sizes could overflow before the
  // comparison. The limit equals a square of 4096 cells a side, or 1024 units at a voxel size of
  // 0.25.
  if (int64_t(cfg.width) * int64_t(cfg.height) > 4096LL * 4096LL) {
    error = "the build area is too large for the voxel size";
    return blob;
  }

  // Frees whatever stages exist on every return path. Stages not reached are still null, which the
  // Recast free functions accept.
  struct Cleanup {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~Cleanup() {
      rcFreeHeightField(hf);
      rcFreeCompactHeightfield(chf);
      rcFreeContourSet(cset);
      rcFreePolyMesh(pmesh);
      rcFreePolyMeshDetail(dmesh);
    }
  } c;
  c.hf = rcAllocHeightfield();
  if (!c.hf || !rcCreateHeightfield(&ctx, *c.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    error = "heightfield";
    return blob;
  }
  int ntris = int(tris.indices.size() / 3);
  // Must start at 0: rcMarkWalkableTriangles only sets the triangles within the slope limit and
  // leaves the others as they are.
  std::vector<unsigned char> areas(size_t(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, tris.vertices.data(), int(tris.vertices.size() / 3),
                          tris.indices.data(), ntris, areas.data());
  // Walkable triangles carry their source's area (+1: 0 is Recast's "not walkable").
  for (int i = 0; i < ntris; ++i)
    if (areas[size_t(i)]) areas[size_t(i)] = static_cast<unsigned char>(tris.areas[size_t(i)] + 1);
  if (!rcRasterizeTriangles(&ctx, tris.vertices.data(), int(tris.vertices.size() / 3), tris.indices.data(), areas.data(),
                            ntris, *c.hf, cfg.walkableClimb)) {
    error = "rasterize";
    return blob;
  }
  // The filters work on the solid spans and must run before the compact heightfield is built from
  // them. The first lets agents step onto obstacles within the climb height, the second removes
  // spans beside too deep a drop, and the third removes those with too little headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *c.hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *c.hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *c.hf);
  c.chf = rcAllocCompactHeightfield();
  if (!c.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *c.hf, *c.chf)) {
    error = "compact heightfield";
    return blob;
  }
  // The order matters: erosion pulls the walkable area back from walls by the agent radius, the
  // distance field is measured on what remains, and the regions grow from that field. The border
  // size is 0 because the whole build is a single tile.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *c.chf) || !rcBuildDistanceField(&ctx, *c.chf) ||
      !rcBuildRegions(&ctx, *c.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    error = "regions";
    return blob;
  }
  c.cset = rcAllocContourSet();
  if (!c.cset || !rcBuildContours(&ctx, *c.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *c.cset)) {
    error = "contours";
    return blob;
  }
  c.pmesh = rcAllocPolyMesh();
  if (!c.pmesh || !rcBuildPolyMesh(&ctx, *c.cset, cfg.maxVertsPerPoly, *c.pmesh)) {
    error = "polygon mesh";
    return blob;
  }
  c.dmesh = rcAllocPolyMeshDetail();
  if (!c.dmesh || !rcBuildPolyMeshDetail(&ctx, *c.pmesh, *c.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *c.dmesh)) {
    error = "detail mesh";
    return blob;
  }
  // Checked before the Detour step, which refuses a mesh without polygons, so that this case gets
  // its own message.
  if (c.pmesh->npolys == 0) {
    error = "nothing walkable";
    return blob;
  }
  // Area a (1-based in Recast) becomes polygon area a-1 and flag bit a-1 (what area masks select).
  for (int i = 0; i < c.pmesh->npolys; ++i) {
    unsigned char a = c.pmesh->areas[i];
    int area = a == RC_WALKABLE_AREA ? 0 : std::max(0, int(a) - 1);
    c.pmesh->areas[i] = static_cast<unsigned char>(area);
    // Polygon flags have 16 bits, so areas 15 to 31 share bit 15. A source area of 3 arrives here
    // as 4, becomes area 3 again and gets flag 8.
    c.pmesh->flags[i] = static_cast<unsigned short>(1u << std::min(area, 15));
  }
  // The pointers borrow from the Recast meshes held by c, which must live until
  // dtCreateNavMeshData has copied them into its own buffer.
  dtNavMeshCreateParams params{};
  params.verts = c.pmesh->verts;
  params.vertCount = c.pmesh->nverts;
  params.polys = c.pmesh->polys;
  params.polyAreas = c.pmesh->areas;
  params.polyFlags = c.pmesh->flags;
  params.polyCount = c.pmesh->npolys;
  params.nvp = c.pmesh->nvp;
  params.detailMeshes = c.dmesh->meshes;
  params.detailVerts = c.dmesh->verts;
  params.detailVertsCount = c.dmesh->nverts;
  params.detailTris = c.dmesh->tris;
  params.detailTriCount = c.dmesh->ntris;
  // In world units here, unlike the voxel counts in cfg.
  params.walkableHeight = settings.agentHeight;
  params.walkableRadius = settings.agentRadius;
  params.walkableClimb = settings.agentClimb;
  rcVcopy(params.bmin, c.pmesh->bmin);
  rcVcopy(params.bmax, c.pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    error = "navigation data";
    return blob;
  }
  // Detour allocated the buffer, so it is copied into the blob and given back with dtFree; the
  // blob then owns plain memory that any number of instances can load from.
  blob->tile.assign(data, data + size);
  dtFree(data);
  blob->polygons = c.pmesh->npolys;
  return blob;
}

// Rotation first, then translation, with no scale. Distances are therefore the same in both
// spaces, which lets Sample use maxDistance unchanged in data space.
glm::mat4 DataToWorld(const NavMeshData& d) { return glm::translate(glm::mat4(1.0f), d.position) * glm::mat4_cast(d.rotation); }

}  // namespace

// The navigation system of one engine: added data (each with its own Detour mesh and query) and the
// background updates to finish on the main thread.
class NavMeshSystem final : public EngineService {
 public:
  // Owns its Detour objects through raw pointers. The query refers to the mesh, so it is freed
  // first.
  struct Instance {
    std::shared_ptr<NavMeshData> data;
    std::shared_ptr<const NavMeshData::Blob> built;  // blob the Detour mesh was made from
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    ~Instance() {
      dtFreeNavMeshQuery(query);
      dtFreeNavMesh(mesh);
    }
  };
  // One running build. The worker writes result and error and then sets finished; the main thread
  // reads them only after seeing finished or joining the thread.
  struct Pending {
    std::shared_ptr<NavMeshData> data;
    std::shared_ptr<NavMeshBuildOperation> op;
    std::thread worker;
    std::shared_ptr<NavMeshData::Blob> result;
    std::string error;
    std::atomic<bool> finished{false};
  };

  explicit NavMeshSystem(Engine& engine) : _engine(engine) {
    // Results are applied in this phase callback, so meshes are replaced on the thread that runs
    // the frame.
    _phase = engine.AddPhaseCallback(FramePhase::AfterUpdate, -100, [this] { Poll(); });
  }
  // The callback goes first so that Poll cannot run again, then the workers are joined, because
  // they write into the Pending objects and a joinable std::thread must not be destroyed. Their
  // operations are not completed.
  ~NavMeshSystem() override {
    _engine.RemovePhaseCallback(_phase);
    for (auto& p : _pending)
      if (p->worker.joinable()) p->worker.join();
  }

  int Add(std::shared_ptr<NavMeshData> data) {
    // Ids start at 1, which leaves 0 to mean "no instance" in NavMeshDataInstance.
    int id = ++_nextId;
    auto inst = std::make_unique<Instance>();
    inst->data = std::move(data);
    Rebuild(*inst);
    _instances[id] = std::move(inst);
    return id;
  }
  void Remove(int id) { _instances.erase(id); }
  bool Has(int id) const { return _instances.count(id) != 0; }

  // Finds the closest point over all instances: each gives its nearest polygon within reach, and
  // hit keeps the best so far.
  bool Sample(const glm::vec3& p, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    bool found = false;
    for (auto& [id, inst] : _instances) {
      if (inst->built != inst->data->blob) Rebuild(*inst);  // updated in place
      if (!inst->query) continue;
      glm::mat4 toWorld = DataToWorld(*inst->data);
      glm::vec3 local = glm::vec3(glm::inverse(toWorld) * glm::vec4(p, 1.0f));
      float center[3] = {local.x, local.y, local.z};
      // These are half sizes of a search box, not a radius. With maxDistance 1 a corner lies about
      // 1.73 away, so the distance is checked again below.
      float extents[3] = {maxDistance, maxDistance, maxDistance};
      dtQueryFilter filter;
      // Keeps the low 16 bits, the width of polygon flags: -1 selects every area and 8 selects
      // only area 3.
      filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
      dtPolyRef ref = 0;
      float nearest[3];
      // Finding nothing still counts as success in Detour, with ref left at 0, so both are
      // checked.
      if (dtStatusFailed(inst->query->findNearestPoly(center, extents, &filter, &ref, nearest)) || !ref) continue;
      glm::vec3 world = glm::vec3(toWorld * glm::vec4(nearest[0], nearest[1], nearest[2], 1.0f));
      float d = glm::length(world - p);
      if (d > maxDistance || (found && d >= hit.distance)) continue;
      unsigned char area = 0;
      inst->mesh->getPolyArea(ref, &area);
      hit.position = world;
      hit.distance = d;
      hit.mask = 1 << area;
      hit.hit = true;
      found = true;
    }
    return found;
  }

  std::shared_ptr<NavMeshBuildOperation> StartUpdate(std::shared_ptr<NavMeshData> data, const NavMeshBuildSettings& settings,
                                                     Triangles tris, const Bounds& bounds) {
    auto pending = std::make_unique<Pending>();
    pending->data = std::move(data);
    pending->op = std::make_shared<NavMeshBuildOperation>();
    Pending* raw = pending.get();
    // The worker gets its own copies of the settings, triangles and bounds and touches nothing
    // else but its Pending. That object sits behind a unique_ptr, so raw stays valid when _pending
    // grows or shifts.
    raw->worker = std::thread([raw, settings, tris = std::move(tris), bounds] {
      raw->result = BuildTile(settings, tris, bounds, raw->error);
      raw->finished = true;
    });
    // Copied out before pending is moved from on the next line.
    auto op = raw->op;
    _pending.push_back(std::move(pending));
    return op;
  }

 private:
  // Drops the old Detour objects and loads the data's current blob. When that is missing, empty or
  // refused, query stays null and Sample skips the instance.
  void Rebuild(Instance& inst) {
    dtFreeNavMeshQuery(inst.query);
    dtFreeNavMesh(inst.mesh);
    inst.query = nullptr;
    inst.mesh = nullptr;
    // Recorded before the early returns, so a blob that gives no mesh is not tried again on every
    // Sample.
    inst.built = inst.data->blob;
    if (!inst.built || inst.built->tile.empty()) return;
    // Detour takes ownership of a copy of the tile.
    auto* copy = static_cast<unsigned char*>(dtAlloc(inst.built->tile.size(), DT_ALLOC_PERM));
    std::memcpy(copy, inst.built->tile.data(), inst.built->tile.size());
    inst.mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands the copy to the mesh, which frees it along with the tile; the blob
    // keeps its own bytes for other instances.
    if (!inst.mesh || dtStatusFailed(inst.mesh->init(copy, int(inst.built->tile.size()), DT_TILE_FREE_DATA))) {
      Log::Error("NavMesh: the navigation data could not be loaded");
      if (!inst.mesh) dtFree(copy);
      dtFreeNavMesh(inst.mesh);
      inst.mesh = nullptr;
      return;
    }
    inst.query = dtAllocNavMeshQuery();
    if (!inst.query || dtStatusFailed(inst.query->init(inst.mesh, 2048))) {
      dtFreeNavMeshQuery(inst.query);
      inst.query = nullptr;
    }
  }

  void Poll() {
    // On the virtual clock a frame takes no set wall time, so how many frames a build spans would depend
    // on the machine's load (and on whether frames are drawn): there the update lands in the first frame
    // after it started, so a run plays the same every time.
    bool deterministic = _engine.virtualClock() != nullptr;
    for (size_t i = 0; i < _pending.size();) {
      Pending& p = *_pending[i];
      // Joining waits for the worker's last step, so finished is true by the check below.
      if (deterministic && p.worker.joinable()) p.worker.join();
      if (!p.finished) {
        ++i;
        continue;
      }
      if (p.worker.joinable()) p.worker.join();
      if (!p.error.empty()) Log::Warning("NavMeshBuilder: update found " + p.error);
      // A failed build is installed too: its empty blob replaces the old one, and the instances
      // rebuilt below then have no mesh.
      p.data->blob = p.result;
      for (auto& [id, inst] : _instances)
        if (inst->data == p.data) Rebuild(*inst);
      // The operation is kept apart because erase destroys p. Raising the event last lets a
      // handler start another update, which appends to _pending, without disturbing anything still
      // in use. The index stays put, as the next entry has moved into it.
      auto op = p.op;
      _pending.erase(_pending.begin() + long(i));
      op->_done = true;
      op->completed.Raise();
    }
  }

  Engine& _engine;
  int _phase = 0;
  int _nextId = 0;
  std::map<int, std::unique_ptr<Instance>> _instances;
  std::vector<std::unique_ptr<Pending>> _pending;
};

// Can be asked at any time: without a current engine or navigation service the answer is false.
bool NavMeshDataInstance::valid() const {
  Engine* e = Engine::TryCurrent();
  auto* s = e ? e->TryService<NavMeshSystem>() : nullptr;
  return id != 0 && s && s->Has(id);
}
void NavMeshDataInstance::Remove() { NavMesh::RemoveNavMeshData(*this); }

// Lists the enabled, non-trigger colliders of the active and persistent scenes whose bounds touch
// the given box. Earlier contents of results are discarded.
void NavMeshBuilder::CollectSources(const Bounds& bounds, int includedLayerMask, int defaultArea,
                                    std::vector<NavMeshBuildSource>& results) {
  results.clear();
  Engine& engine = Engine::Current();
  std::vector<Node*> roots = engine.activeScene().GetRootGameObjects();
  for (Node* r : engine.persistentScene().GetRootGameObjects()) roots.push_back(r);
  for (Node* root : roots) {
    for (Collider* c : root->GetComponentsInChildren<Collider>()) {
      if (!c->isActiveAndEnabled() || c->isTrigger()) continue;
      // Bit n of the mask stands for layer n: a collider on layer 3 needs the bit with value 8.
      if (((includedLayerMask >> c->node()->layer()) & 1) == 0) continue;
      if (!c->bounds().Intersects(bounds)) continue;
      ColliderShape shape = c->Shape();
      NavMeshBuildSource s;
      s.area = defaultArea;
      // The center offset is applied inside the node's space, so it turns and scales with the
      // node.
      s.transform = c->node()->localToWorldMatrix() * glm::translate(glm::mat4(1.0f), shape.center);
      switch (shape.kind) {
        case ColliderShape::Kind::Box:
          s.shape = NavMeshBuildSource::Shape::Box;
          s.size = shape.size;
          break;
        case ColliderShape::Kind::Sphere:
          s.shape = NavMeshBuildSource::Shape::Sphere;
          s.size = glm::vec3(shape.radius * 2.0f);
          break;
        case ColliderShape::Kind::Capsule: {
          s.shape = NavMeshBuildSource::Shape::Capsule;
          s.size = glm::vec3(shape.radius * 2.0f, shape.height, shape.radius * 2.0f);
          // The primitive capsule stands along y: turn it onto the collider's axis.
          if (shape.direction == 0) s.transform = s.transform * glm::mat4_cast(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
          // Multiplied on the right, so the turn happens about the capsule's own center, before
          // the offset and the node's transform. Direction 1 is y and needs no turn.
          if (shape.direction == 2) s.transform = s.transform * glm::mat4_cast(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
          break;
        }
        case ColliderShape::Kind::Mesh:
          // This continue belongs to the collider loop, not the switch, so a collider without a
          // mesh adds no source.
          if (!shape.mesh) continue;
          s.shape = NavMeshBuildSource::Shape::Mesh;
          s.sourceObject = shape.mesh;
          break;
      }
      results.push_back(std::move(s));
    }
  }
}

// Builds on the calling thread and returns only when done. The result is never null; after a
// failed build it has no polygons and the reason is logged.
std::shared_ptr<NavMeshData> NavMeshBuilder::BuildNavMeshData(const NavMeshBuildSettings& settings,
                                                              const std::vector<NavMeshBuildSource>& sources,
                                                              const Bounds& localBounds, const glm::vec3& position,
                                                              const glm::quat& rotation) {
  auto data = std::make_shared<NavMeshData>();
  // Position and rotation must be set before Gather, because DataToWorld reads them to bring the
  // sources into data space.
  data->position = position;
  data->rotation = rotation;
  std::string error;
  Triangles tris = Gather(sources, glm::inverse(DataToWorld(*data)));
  data->blob = BuildTile(settings, tris, localBounds, error);
  if (!error.empty()) Log::Warning("NavMeshBuilder: the build found " + error);
  data->sourceBounds = localBounds;
  return data;
}

std::shared_ptr<NavMeshBuildOperation> NavMeshBuilder::UpdateNavMeshDataAsync(std::shared_ptr<NavMeshData> data,
                                                                              const NavMeshBuildSettings& settings,
                                                                              std::vector<NavMeshBuildSource> sources,
                                                                              const Bounds& localBounds) {
  if (!data) {
    Log::Error("NavMeshBuilder.UpdateNavMeshDataAsync: no navigation data to update");
    auto op = std::make_shared<NavMeshBuildOperation>();
    return op;  // never completes: there is nothing to update
  }
  // Geometry is read here, on the main thread; only the voxel work runs on the worker.
  Triangles tris = Gather(sources, glm::inverse(DataToWorld(*data)));
  return Engine::Current().Service<NavMeshSystem>().StartUpdate(std::move(data), settings, std::move(tris), localBounds);
}

// Null data gives back an instance that was never registered with the system.
NavMeshDataInstance NavMesh::AddNavMeshData(std::shared_ptr<NavMeshData> data) {
  NavMeshDataInstance inst;
  if (!data) return inst;
  inst.id = Engine::Current().Service<NavMeshSystem>().Add(std::move(data));
  return inst;
}

void NavMesh::RemoveNavMeshData(NavMeshDataInstance& instance) {
  Engine* e = Engine::TryCurrent();
  if (auto* s = e ? e->TryService<NavMeshSystem>() : nullptr) s->Remove(instance.id);
  // Clearing the id makes a second call harmless, since no instance is ever stored under 0.
  instance.id = 0;
}

bool NavMesh::SamplePosition(const glm::vec3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
  hit = NavMeshHit{};
  // Written as a negated comparison so that NaN is refused along with negative distances. By now
  // hit has been reset, so it holds no earlier result.
  if (!(maxDistance >= 0.0f)) return false;
  auto* s = Engine::Current().TryService<NavMeshSystem>();
  return s && s->Sample(sourcePosition, hit, maxDistance, areaMask);
}

// The index is ignored: each one gives the default settings.
NavMeshBuildSettings NavMesh::GetSettingsByIndex(int) { return NavMeshBuildSettings{}; }
// Only the id differs from the defaults; no settings are looked up by it.
NavMeshBuildSettings NavMesh::GetSettingsByID(int agentTypeID) {
  NavMeshBuildSettings s;
  s.agentTypeID = agentTypeID;
  return s;
}

}  // namespace engine
