/*
 * Reads and writes asset bundles: zip archives with an index entry that maps asset names to
 * archive entries. LoadFromFile checks the sizes and the index before it hands out a bundle.
 * LoadAsset looks in the cache, then goes through ReadEntry, Decode and Finish; LoadAssetAsync
 * does only the read on a worker and leaves the rest to Request::asset. A bundle's mutex guards
 * its archive handle and cache, and is taken in short steps because ReadEntry and Finish lock it
 * themselves. BuildBundles packs folders into bundles, plus a main one that carries the manifest.
 */
#include "publisher/AssetBundle.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <zip.h>

#include "engine/assets/Prefab.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/platform/SharedLibrary.h"
#include "engine/render/Texture.h"

namespace {

// libzip is opened at the first bundle (most runs never touch one; linked, it and the crypto library it
// pulls in cost every process about 1.6 MB of mapped and relocated pages).
#define TOVRIK_ZIP_FUNCTIONS(X) \
  X(zip_close) X(zip_discard) X(zip_error_fini) X(zip_error_init_with_code) X(zip_error_strerror) X(zip_fclose) X(zip_file_add) X(zip_fopen) X(zip_fread) X(zip_get_num_entries) X(zip_open) X(zip_source_buffer) X(zip_source_file) X(zip_source_free) X(zip_stat) X(zip_stat_index) X(zip_stat_init) X(zip_strerror)

// Holds one pointer per listed function, typed from zip.h through decltype, which does not
// evaluate its operand and so needs no linked libzip. A new libzip call needs its name added to
// the list above.
struct ZipLibrary {
#define TOVRIK_ZIP_POINTER(name) decltype(&::name) name = nullptr;
  TOVRIK_ZIP_FUNCTIONS(TOVRIK_ZIP_POINTER)
#undef TOVRIK_ZIP_POINTER
  std::string error;  // why it is not available; "" when it is
};

const ZipLibrary& Zip() {
  // The static initialiser runs once, even when several threads arrive together. The library
  // object is static as well, so it is not destroyed at the lambda's return while z still holds
  // its pointers.
  static const ZipLibrary zip = [] {
    ZipLibrary z;
    static engine::platform::SharedLibrary library("libzip.so.4");
    bool ok = true;
// Bind stands left of &&, so the remaining names are still bound after one fails; a single missing
// function is enough to set the error.
#define TOVRIK_ZIP_BIND(name) ok = library.Bind(z.name, #name) && ok;
    TOVRIK_ZIP_FUNCTIONS(TOVRIK_ZIP_BIND)
#undef TOVRIK_ZIP_BIND
    if (!ok) z.error = "no zip library (" + library.error() + ")";
    return z;
  }();
  return zip;
}

}  // namespace

namespace ru::tovrik::publisher {
namespace {

namespace fs = std::filesystem;
using engine::Json;

// Goes up once for each archive that opens, even if LoadFromFile then rejects its contents.
std::atomic<uint64_t> gFilesOpened{0};

// These must match ManifestAssetName and MainAbName in AbManager. The first serves both as the
// JSON type that Decode recognises and as the asset name BuildBundles gives the manifest.
constexpr const char* kManifestType = "AssetBundleManifest";
constexpr const char* kMainBundle = "Android";

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Entry names inside an archive: relative, no "..", no absolute paths (nothing is extracted to disk,
// but a bundle made elsewhere must not name entries it could not have been built from).
bool IsSafeEntry(const std::string& entry) {
  // The backslash is refused outright because the split below knows only '/': "a\..\b" would
  // otherwise pass as one part.
  if (entry.empty() || entry.size() > 512 || entry[0] == '/' || entry.find('\\') != std::string::npos) return false;
  std::stringstream parts(entry);
  std::string part;
  // "assets/a.png" splits into "assets" and "a.png" and passes; "a//b" yields an empty part and
  // fails.
  while (std::getline(parts, part, '/'))
    if (part.empty() || part == "." || part == "..") return false;
  return std::none_of(entry.begin(), entry.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// A bundle without a "dependencies" member gets an empty list, so GetAllAssetBundles still names
// it. On an error the manifest may be partly filled; Decode then drops it.
bool ReadManifest(const Json& j, AssetBundleManifest& manifest, std::string& error) {
  auto bundles = j.find("bundles");
  if (bundles == j.end() || !bundles->is_object()) {
    error = "/bundles: the manifest needs a \"bundles\" object";
    return false;
  }
  for (auto& [name, entry] : bundles->items()) {
    std::vector<std::string> deps;
    if (entry.is_object()) {
      auto list = entry.find("dependencies");
      if (list != entry.end()) {
        if (!list->is_array()) {
          error = "/bundles/" + name + "/dependencies: not a list";
          return false;
        }
        for (auto& d : *list) {
          if (!d.is_string()) {
            error = "/bundles/" + name + "/dependencies: not a list of names";
            return false;
          }
          deps.push_back(d.get<std::string>());
        }
      }
    }
    manifest.dependencies[name] = std::move(deps);
  }
  return true;
}

}  // namespace

// Applies to bundle names, which are joined to a folder path, and to asset names. "ui.main"
// passes, while "ui..main", ".ui" and "ui/main" do not. Bytes from 0x80 up are allowed, so UTF-8
// names work.
bool IsSafeBundleName(const std::string& name) {
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  if (name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

// An unknown bundle gives an empty list, not an error; LoadMainAB then finds out from the file
// itself whether the bundle exists.
std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundle) const {
  auto it = dependencies.find(bundle);
  return it == dependencies.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  for (auto& [name, deps] : dependencies) out.push_back(name);
  return out;
}

uint64_t AssetBundle::filesOpened() { return gFilesOpened.load(); }

// Also closes the archive when LoadFromFile returns early and drops its half-built bundle.
AssetBundle::~AssetBundle() { Unload(); }

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& file, std::string& error) {
  if (!Zip().error.empty()) {
    error = file + ": " + Zip().error;
    return nullptr;
  }
  int code = 0;
  zip_t* archive = Zip().zip_open(file.c_str(), ZIP_RDONLY, &code);
  if (!archive) {
    zip_error_t ze;
    Zip().zip_error_init_with_code(&ze, code);
    error = file + ": " + Zip().zip_error_strerror(&ze);
    Zip().zip_error_fini(&ze);
    return nullptr;
  }
  ++gFilesOpened;
  zip_int64_t entries = Zip().zip_get_num_entries(archive, 0);
  // Until the bundle takes over the handle below, each early return has to discard the archive
  // itself.
  if (entries < 0 || entries > MAX_ENTRIES) {
    Zip().zip_discard(archive);
    error = file + ": holds " + std::to_string(entries) + " entries (at most " + std::to_string(MAX_ENTRIES) + ")";
    return nullptr;
  }
  uint64_t total = 0;
  for (zip_int64_t i = 0; i < entries; ++i) {
    zip_stat_t st;
    Zip().zip_stat_init(&st);
    // An entry without a known size is left out of the sum; ReadEntry refuses it later for the
    // same reason.
    if (Zip().zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
    total += st.size;
    // These are the sizes the archive declares, tested before anything is unpacked. Testing in
    // each round also keeps the sum meaningful: only a huge st.size could make it wrap, and the
    // first condition catches that.
    if (st.size > MAX_ENTRY_BYTES || total > MAX_TOTAL_BYTES) {
      Zip().zip_discard(archive);
      // The shift by 20 turns bytes into MB: 268435456 becomes 256.
      error = file + ": unpacks to more than " + std::to_string((st.size > MAX_ENTRY_BYTES ? MAX_ENTRY_BYTES : MAX_TOTAL_BYTES) >> 20) +
              " MB" + (st.size > MAX_ENTRY_BYTES ? " in one entry" : "");
      return nullptr;
    }
  }
  std::shared_ptr<AssetBundle> bundle(new AssetBundle());
  // A weak reference to itself lets LoadAssetAsync share ownership with a request without the
  // bundle keeping itself alive.
  bundle->_self = bundle;
  bundle->_file = file;
  // From here on the destructor closes the archive, so the returns below need no zip_discard.
  bundle->_zip = archive;
  std::string readError;
  auto index = bundle->ReadEntry(INDEX_ENTRY, readError);
  if (!index) {
    error = file + ": not a bundle (" + readError + ")";
    return nullptr;
  }
  // With exceptions turned off, broken text gives a discarded value, which has to be tested before
  // any member is read.
  Json j = Json::parse(*index, nullptr, false);
  if (j.is_discarded() || !j.is_object() || engine::StringMember(j, "format") != FORMAT) {
    error = file + ": /" + std::string(INDEX_ENTRY) + " is not a bundle index";
    return nullptr;
  }
  if (j.contains("name") && !j["name"].is_string()) {
    error = file + ": /" + std::string(INDEX_ENTRY) + "/name: expected a string";
    return nullptr;
  }
  bundle->_name = engine::StringMember(j, "name");
  auto assets = j.find("assets");
  if (assets == j.end() || !assets->is_array()) {
    error = file + ": /assets: the index needs an \"assets\" list";
    return nullptr;
  }
  for (size_t i = 0; i < assets->size(); ++i) {
    const Json& a = (*assets)[i];
    std::string name = engine::StringMember(a, "name");
    std::string entry = engine::StringMember(a, "entry");
    if (!IsSafeBundleName(name) || !IsSafeEntry(entry)) {
      error = file + ": /assets/" + std::to_string(i) + ": unsafe or missing asset name or entry";
      return nullptr;
    }
    // If the index repeats a name, the last entry wins. Whether the archive really holds the entry
    // shows only when the asset is loaded.
    bundle->_entries[name] = entry;
  }
  return bundle;
}

// Answers from the index, which Unload leaves in place, so the result stays the same after
// unloading.
bool AssetBundle::Contains(const std::string& assetName) const {
  std::lock_guard lock(_mutex);
  return _entries.count(assetName) > 0;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::lock_guard lock(_mutex);
  std::vector<std::string> out;
  for (auto& [name, entry] : _entries) out.push_back(name);
  return out;
}

bool AssetBundle::unloaded() const {
  std::lock_guard lock(_mutex);
  return _zip == nullptr;
}

// May be called again, as a null handle is skipped. Clearing the cache drops only the bundle's own
// references, so assets held elsewhere live on. The index is kept, so a later LoadAsset of a
// listed name reports the unloaded bundle rather than a missing asset.
void AssetBundle::Unload() {
  std::lock_guard lock(_mutex);
  if (_zip) Zip().zip_discard(_zip);
  _zip = nullptr;
  _loaded.clear();
}

// The lock is held for the whole read: a libzip handle must not be used by two threads at once,
// and Unload must not close it halfway. A load on the main thread may therefore wait for a
// worker's read.
std::optional<std::string> AssetBundle::ReadEntry(const std::string& entry, std::string& error) {
  std::lock_guard lock(_mutex);
  if (!_zip) {
    error = "the bundle was unloaded";
    return std::nullopt;
  }
  zip_stat_t st;
  Zip().zip_stat_init(&st);
  if (Zip().zip_stat(_zip, entry.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    error = "no entry \"" + entry + "\"";
    return std::nullopt;
  }
  if (st.size > MAX_ENTRY_BYTES) {
    error = "entry \"" + entry + "\" is too large";
    return std::nullopt;
  }
  zip_file_t* f = Zip().zip_fopen(_zip, entry.c_str(), 0);
  if (!f) {
    error = "cannot open entry \"" + entry + "\"";
    return std::nullopt;
  }
  std::string bytes(size_t(st.size), '\0');
  zip_int64_t n = Zip().zip_fread(f, bytes.data(), st.size);
  Zip().zip_fclose(f);
  // A short read counts as damage: an entry listed with 100 bytes that yields 80 would otherwise
  // end in 20 zero bytes.
  if (n < 0 || zip_uint64_t(n) != st.size) {
    error = "entry \"" + entry + "\" is damaged";
    return std::nullopt;
  }
  return bytes;
}

// Picks the loader by the entry's extension, and for .json by its "type" member. It takes no lock
// and leaves the cache to Finish, so two threads may decode the same asset and Finish settles
// which object stays.
std::shared_ptr<engine::Asset> AssetBundle::Decode(const std::string& assetName, const std::string& entry,
                                                   const std::string& bytes, std::string& error) {
  std::string ext = Lower(fs::path(entry).extension().string());
  std::shared_ptr<engine::Asset> asset;
  if (ext == ".json") {
    Json j = Json::parse(bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      error = "not a valid JSON object";
      return nullptr;
    }
    // Without a "type", a "root" member makes the object a template: {"root": {}} becomes a
    // Prefab, while {"a": 1} leaves the type empty and is kept as plain text.
    std::string type = engine::StringMember(j, "type", j.contains("root") ? "Prefab" : "");
    if (j.contains("type") && !j["type"].is_string()) {
      error = "/type: expected a string";
      return nullptr;
    }
    if (type == "Prefab") {
      if (!j.contains("root") || !j["root"].is_object()) {
        error = "/root: a template needs a \"root\" node object";
        return nullptr;
      }
      auto prefab = std::make_shared<engine::Prefab>();
      prefab->root = std::move(j["root"]);
      asset = prefab;
    } else if (type == kManifestType) {
      auto manifest = std::make_shared<AssetBundleManifest>();
      if (!ReadManifest(j, *manifest, error)) return nullptr;
      asset = manifest;
    } else if (type.empty()) {
      auto text = std::make_shared<engine::TextAsset>();
      text->text = bytes;
      asset = text;
    } else if (const engine::TypeInfo* info = engine::TypeRegistry::Instance().Find(type);
               info && !info->isComponent && info->create) {
      std::unique_ptr<engine::Object> made = info->create();
      auto* raw = dynamic_cast<engine::Asset*>(made.get());
      if (!raw) {
        error = "/type: \"" + type + "\" is not an asset type";
        return nullptr;
      }
      // Ownership moves only after the cast succeeded; until then the unique_ptr deletes an object
      // that turns out not to be an asset.
      made.release();
      asset.reset(raw);
      std::vector<std::string> errors;
      engine::JsonReader reader(j, errors);
      if (info->read) info->read(asset.get(), reader);
      if (!errors.empty()) {
        error = errors.front();
        return nullptr;
      }
    } else {
      error = "/type: unknown asset type \"" + type + "\"";
      return nullptr;
    }
  } else if (ext == ".txt" || ext == ".csv" || ext == ".bytes") {
    auto text = std::make_shared<engine::TextAsset>();
    text->text = bytes;
    asset = text;
  } else if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
    auto texture = engine::Texture::FromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
    if (!texture) return nullptr;
    asset = texture;
  } else {
    error = "no loader for \"" + ext + "\" entries";
    return nullptr;
  }
  // The path is a label, not a file: asset "Logo" of bundle "ui" gets "ui/Logo", which AbManager
  // shows in its messages.
  asset->path = _name + "/" + assetName;
  return asset;
}

// Last step for a freshly decoded asset. The filter runs after the asset is cached, so one refused
// for its type is still there for a later load that asks for the right type.
std::shared_ptr<engine::Asset> AssetBundle::Finish(const std::string& assetName, std::shared_ptr<engine::Asset> asset,
                                                   const AssetTypeFilter& filter, std::string& error) {
  if (!asset) return nullptr;
  {
    std::lock_guard lock(_mutex);
    // Unload may have run between the read and this point; without this second test the asset
    // would enter the cache of a closed bundle.
    if (!_zip) {
      error = "the bundle was unloaded";
      return nullptr;
    }
    auto [it, inserted] = _loaded.emplace(assetName, asset);
    asset = it->second;  // a concurrent load of the same name keeps the first object
  }
  if (filter && !filter(asset.get())) {
    error = "asset \"" + assetName + "\" is of another type";
    return nullptr;
  }
  return asset;
}

std::shared_ptr<engine::Asset> AssetBundle::LoadAsset(const std::string& assetName, const AssetTypeFilter& filter,
                                                      std::string& error) {
  if (!IsSafeBundleName(assetName)) {
    error = "unsafe asset name";
    return nullptr;
  }
  // Copied out of the index so that the lock can end with the block: ReadEntry takes the same
  // mutex.
  std::string entry;
  {
    std::lock_guard lock(_mutex);
    if (auto it = _loaded.find(assetName); it != _loaded.end()) {
      if (filter && !filter(it->second.get())) {
        error = "asset \"" + assetName + "\" is of another type";
        return nullptr;
      }
      return it->second;
    }
    auto it = _entries.find(assetName);
    if (it == _entries.end()) {
      error = "bundle \"" + _name + "\" has no asset \"" + assetName + "\"";
      return nullptr;
    }
    entry = it->second;
  }
  auto bytes = ReadEntry(entry, error);
  if (!bytes) return nullptr;
  auto asset = Decode(assetName, entry, *bytes, error);
  if (!asset) {
    error = _file + ": " + entry + ": " + error;
    return nullptr;
  }
  return Finish(assetName, std::move(asset), filter, error);
}

// Starts the read at once. An unknown or refused name is not reported here: the worker finishes
// without bytes, and asset() then gets the error from LoadAsset. An asset already in the cache is
// read as well, but asset() prefers the cached object.
std::shared_ptr<AssetBundle::Request> AssetBundle::LoadAssetAsync(const std::string& assetName,
                                                                  const AssetTypeFilter& filter) {
  auto request = std::make_shared<Request>();
  request->_bundle = _self.lock();
  request->_name = assetName;
  request->_filter = filter;
  std::string entry;
  bool known = false;
  if (IsSafeBundleName(assetName)) {
    std::lock_guard lock(_mutex);
    auto it = _entries.find(assetName);
    known = it != _entries.end();
    if (known) entry = it->second;
  }
  auto read = std::make_shared<Request::Read>();
  request->_read = read;
  auto bundle = request->_bundle;
  // The worker owns what it touches (the bundle and the result slot), so it may outlive the request.
  std::thread([read, bundle, entry, known] {
    std::optional<std::string> bytes;
    if (known && bundle) {
      std::string ignored;
      // The error text is dropped because asset() repeats the load when there are no bytes and
      // gets the reason there.
      bytes = bundle->ReadEntry(entry, ignored);
    }
    std::lock_guard lock(read->mutex);
    // Bytes and flag change under one lock, so whoever sees done as true also finds the bytes in
    // place.
    read->bytes = std::move(bytes);
    read->done = true;
  }).detach();
  return request;
}

bool AssetBundle::Request::isDone() const {
  if (_resolved) return true;
  std::lock_guard lock(_read->mutex);
  return _read->done;
}

// Call it once isDone() is true: before that there are no bytes yet, and the entry would be read a
// second time on the calling thread.
std::shared_ptr<engine::Asset> AssetBundle::Request::asset() {
  if (_resolved) return _asset;
  // Set before the work, so a later call returns the stored result, null included, without
  // decoding again.
  _resolved = true;
  // The entry was read on the worker; decoding and the bundle's cache stay on the main thread.
  std::optional<std::string> bytes;
  {
    std::lock_guard lock(_read->mutex);
    bytes = std::move(_read->bytes);
  }
  if (!_bundle) {
    _error = "no bundle";
    return nullptr;
  }
  if (!bytes) {
    _asset = _bundle->LoadAsset(_name, _filter, _error);  // reports the precise reason
    return _asset;
  }
  {
    std::lock_guard lock(_bundle->_mutex);
    // Another load may have cached the same name while the worker was reading. That object is
    // taken and the bytes are ignored, so both callers share one asset.
    if (auto it = _bundle->_loaded.find(_name); it != _bundle->_loaded.end()) {
      _asset = it->second;
    }
  }
  if (!_asset) {
    std::string entry;
    {
      std::lock_guard lock(_bundle->_mutex);
      // The worker got bytes only for a name found in the index, so operator[] finds it here and
      // adds nothing. Decode then runs without the lock.
      entry = _bundle->_entries[_name];
    }
    auto decoded = _bundle->Decode(_name, entry, *bytes, _error);
    if (!decoded) {
      _error = _bundle->_file + ": " + entry + ": " + _error;
      return nullptr;
    }
    _asset = _bundle->Finish(_name, std::move(decoded), _filter, _error);
    return _asset;
  }
  // Reached only with an object from the cache, which has not been tested against this request's
  // filter; Finish does that for a new one.
  if (_filter && !_filter(_asset.get())) {
    _error = "asset \"" + _name + "\" is of another type";
    _asset.reset();
  }
  return _asset;
}

// Known types are copied field by field, others through the type registry; null means that neither
// way fits.
std::shared_ptr<engine::Asset> DuplicateAsset(const engine::Asset& asset) {
  std::shared_ptr<engine::Asset> copy;
  if (auto* text = dynamic_cast<const engine::TextAsset*>(&asset)) {
    auto c = std::make_shared<engine::TextAsset>();
    c->text = text->text;
    copy = c;
  } else if (auto* prefab = dynamic_cast<const engine::Prefab*>(&asset)) {
    auto c = std::make_shared<engine::Prefab>();
    c->root = prefab->root;
    copy = c;
  } else if (auto* texture = dynamic_cast<const engine::Texture*>(&asset)) {
    auto c = std::make_shared<engine::Texture>();
    c->SetPixels(texture->width(), texture->height(), texture->pixels());
    c->filterMode = texture->filterMode;
    c->wrapMode = texture->wrapMode;
    copy = c;
  } else if (auto* manifest = dynamic_cast<const AssetBundleManifest*>(&asset)) {
    auto c = std::make_shared<AssetBundleManifest>();
    c->dependencies = manifest->dependencies;
    copy = c;
  } else if (const engine::TypeInfo* info = engine::TypeRegistry::Instance().FindFor(&asset);
             info && info->create && info->read && info->write) {
    std::unique_ptr<engine::Object> made = info->create();
    auto* raw = dynamic_cast<engine::Asset*>(made.get());
    if (!raw) return nullptr;
    made.release();
    copy.reset(raw);
    // Registered types are copied by writing their fields to JSON and reading them back, so only
    // what write and read handle carries over.
    Json fields = Json::object();
    engine::JsonWriter writer(fields);
    info->write(&asset, writer);
    std::vector<std::string> errors;
    engine::JsonReader reader(fields, errors);
    info->read(copy.get(), reader);
  } else {
    return nullptr;
  }
  copy->path = asset.path;
  return copy;
}

namespace {

// Writes to a ".part" file beside the target and renames it at the end, so a failure while packing
// leaves an existing bundle as it was. Files come from disk, texts from memory, and both are
// listed in the index.
bool WriteArchive(const fs::path& target, const std::string& bundleName,
                  const std::vector<std::pair<std::string, fs::path>>& files,
                  const std::vector<std::pair<std::string, std::string>>& texts, std::string& error) {
  fs::path temp = target;
  // Appends to the file name without a separator: "out/ui" becomes "out/ui.part".
  temp += ".part";
  std::error_code ec;
  fs::remove(temp, ec);
  if (!Zip().error.empty()) {
    error = "cannot create " + temp.string() + ": " + Zip().error;
    return false;
  }
  int code = 0;
  zip_t* archive = Zip().zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) {
    error = "cannot create " + temp.string();
    return false;
  }
  Json index = {{"format", AssetBundle::FORMAT}, {"version", 1}, {"name", bundleName}, {"assets", Json::array()}};
  std::vector<std::string> buffers;  // zip_source_buffer reads them at zip_close
  // Needed for correctness, not speed: growing the vector would move the strings, and short ones
  // keep their characters inside the string object, so libzip's pointers would dangle. The extra
  // place is for the index.
  buffers.reserve(texts.size() + 1);
  bool ok = true;
  auto addBuffer = [&](const std::string& entry, std::string data) {
    buffers.push_back(std::move(data));
    zip_source_t* src = Zip().zip_source_buffer(archive, buffers.back().data(), buffers.back().size(), 0);
    if (!src || Zip().zip_file_add(archive, entry.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      // The archive owns the source once zip_file_add succeeds, so it is freed here only after a
      // failure.
      if (src) Zip().zip_source_free(src);
      ok = false;
    }
  };
  for (auto& [name, path] : files) {
    // The extension stays in the entry name because Decode chooses the loader by it.
    std::string entry = "assets/" + path.filename().string();
    // libzip reads the file's contents at zip_close, so the source files have to stay in place
    // until then.
    zip_source_t* src = Zip().zip_source_file(archive, path.c_str(), 0, -1);
    if (!src || Zip().zip_file_add(archive, entry.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      if (src) Zip().zip_source_free(src);
      ok = false;
      break;
    }
    index["assets"].push_back({{"name", name}, {"entry", entry}});
  }
  for (auto& [name, text] : texts) {
    // The .json ending sends the text to Decode's JSON branch when it is loaded.
    std::string entry = "assets/" + name + ".json";
    addBuffer(entry, text);
    index["assets"].push_back({{"name", name}, {"entry", entry}});
  }
  // The index goes in last because the two loops above fill its asset list.
  if (ok) addBuffer(AssetBundle::INDEX_ENTRY, index.dump(2));
  if (!ok) {
    // The message is built before the discard, which frees the archive it comes from.
    error = "cannot add the files of " + bundleName + ": " + Zip().zip_strerror(archive);
    Zip().zip_discard(archive);
    fs::remove(temp, ec);
    return false;
  }
  // The data is written here. After a failed close the archive is still open, so it has to be
  // discarded.
  if (Zip().zip_close(archive) != 0) {
    error = "cannot write " + temp.string() + ": " + Zip().zip_strerror(archive);
    Zip().zip_discard(archive);
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, target, ec);
  if (ec) {
    error = "cannot move " + temp.string() + " into place";
    return false;
  }
  return true;
}

}  // namespace

// Makes one bundle per direct subfolder, then the main bundle. A name enters made only once its
// archive is in place, so after a failure the list shows what was written.
bool BuildBundles(const std::string& sourceDir, const std::string& outDir, std::vector<std::string>& made,
                  std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(sourceDir, ec)) {
    error = sourceDir + " is not a folder";
    return false;
  }
  fs::create_directories(outDir, ec);
  if (ec) {
    error = "cannot create " + outDir;
    return false;
  }
  std::vector<fs::path> folders;
  for (auto& entry : fs::directory_iterator(sourceDir, ec))
    if (entry.is_directory()) folders.push_back(entry.path());
  // Directory order is unspecified; sorting makes the order of the bundles repeatable.
  std::sort(folders.begin(), folders.end());
  // Collected before the loop so that a folder may depend on one that comes later, such as "a" on
  // "b".
  std::set<std::string> names;
  for (auto& f : folders) names.insert(f.filename().string());

  Json manifest = {{"type", kManifestType}, {"bundles", Json::object()}};
  for (auto& folder : folders) {
    std::string name = folder.filename().string();
    // The main bundle's name is reserved for the manifest archive, which would replace a folder's
    // bundle of that name at the end.
    if (!IsSafeBundleName(name) || name == kMainBundle) {
      error = "folder \"" + name + "\" cannot be a bundle name";
      return false;
    }
    std::vector<std::string> deps;
    fs::path config = folder / AssetBundle::INDEX_ENTRY;
    // The config is optional, and without it the bundle has no dependencies. It shares its name
    // with the index entry, so the file list below leaves it out and the generated index takes
    // that place in the archive.
    if (fs::exists(config)) {
      std::ifstream in(config);
      std::stringstream text;
      text << in.rdbuf();
      Json c = Json::parse(text.str(), nullptr, false);
      auto list = c.is_object() ? c.find("dependencies") : c.end();
      if (c.is_discarded() || !c.is_object() || (list != c.end() && !list->is_array())) {
        error = config.string() + ": expected {\"dependencies\": [bundle names]}";
        return false;
      }
      if (list != c.end()) {
        for (auto& d : *list) {
          // A folder may not name itself, but two folders may name each other: LoadMainAB follows
          // only direct dependencies, so that cannot loop.
          if (!d.is_string() || !names.count(d.get<std::string>()) || d.get<std::string>() == name) {
            error = config.string() + ": a dependency is not another bundle folder";
            return false;
          }
          deps.push_back(d.get<std::string>());
        }
      }
    }
    std::vector<std::pair<std::string, fs::path>> files;
    std::set<std::string> assetNames;
    std::vector<fs::path> entries;
    for (auto& entry : fs::directory_iterator(folder, ec))
      if (entry.is_regular_file() && entry.path().filename() != AssetBundle::INDEX_ENTRY) entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    for (auto& path : entries) {
      std::string assetName = path.stem().string();
      // Asset names drop the extension, so "hero.png" and "hero.json" in one folder collide and
      // the build stops. The insert doubles as the duplicate test.
      if (!IsSafeBundleName(assetName) || !assetNames.insert(assetName).second) {
        error = path.string() + ": unsafe or duplicate asset name \"" + assetName + "\"";
        return false;
      }
      files.emplace_back(assetName, path);
    }
    if (!WriteArchive(fs::path(outDir) / name, name, files, {}, error)) return false;
    made.push_back(name);
    manifest["bundles"][name] = {{"dependencies", deps}};
  }
  // Written last, when the bundles it lists are already in place. The manifest goes in as a text,
  // stored as "assets/AssetBundleManifest.json", and its type member leads Decode to ReadManifest.
  if (!WriteArchive(fs::path(outDir) / kMainBundle, kMainBundle, {}, {{kManifestType, manifest.dump(2)}}, error))
    return false;
  made.push_back(kMainBundle);
  return true;
}

}  // namespace ru::tovrik::publisher
