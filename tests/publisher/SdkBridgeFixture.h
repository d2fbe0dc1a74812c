/*
 * Gives each SDK bridge test its own engine, with the desktop SDK emulation configured before a
 * bridge is made. The bridge keeps its actions in static members that outlive an engine, so they
 * are cleared on both sides of a test. A test calls MakeBridge, sends requests, steps the engine
 * and counts the calls that reached the emulation.
 */
#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "packages/native_sdk/DesktopNativeSdk.h"
#include "publisher/BuildSettings.h"
#include "publisher/OstrelSDKManager.h"

namespace publisher_test {

// A fresh headless engine with the desktop SDK emulation installed under the build's class names and
// the bridge on its scene object "OstrelSDKManager".
class SdkBridgeTest : public ::testing::Test {
 protected:
  using Bridge = ru::tovrik::publisher::OstrelSDKManager;

  void SetUp() override {
    ru::tovrik::publisher::BuildSettings::Reset();
    Bridge::RewardAction = nullptr;
    Bridge::musicResumeAction = nullptr;
    Bridge::isFullShowTime = false;
    engine = std::make_unique<engine::Engine>();
    sdk = &engine->Service<native_sdk::DesktopNativeSdk>();
    native_sdk::NativeSdkOptions options;
    // An empty class name stands for a build without the SDK proxy.
    options.proxyClassName = withProxy ? ru::tovrik::publisher::BuildSettings::Current().SdkProxyClassName : "";
    options.toolsClassName = ru::tovrik::publisher::BuildSettings::Current().SdkToolsClassName;
    options.adSeconds = 5.0;
    sdk->Configure(options);
  }
  void TearDown() override {
    // The emulation is a service of the engine, so sdk must not be used after this.
    engine.reset();
    Bridge::RewardAction = nullptr;
    Bridge::musicResumeAction = nullptr;
  }

  Bridge* MakeBridge(bool debugPackage = false) {
    auto* node = engine::Node::Create("OstrelSDKManager");
    auto* bridge = node->AddComponent<Bridge>();
    bridge->isDebugPackage = debugPackage;
    return bridge;
  }
  size_t Count(const std::string& method) const { return sdk->CallsOf(method).size(); }

  // Read in SetUp, so a derived fixture has to change it in its constructor.
  bool withProxy = true;
  std::unique_ptr<engine::Engine> engine;
  native_sdk::DesktopNativeSdk* sdk = nullptr;
};

}  // namespace publisher_test
