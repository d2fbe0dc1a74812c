#pragma once
#include <string>

namespace ru::tovrik::publisher {

// Build settings of the publisher release, kept in one place. The values are read at run time through
// Current(), so tests (and the desktop command line) can point them elsewhere; each engine starts with these
// defaults, and Reset() restores them.
struct BuildSettings {
  // Crash reporter application id (10 lowercase hexadecimal characters).
  std::string CrashReporterAppId = "5c0e7a19b3";
  // Title written into the crash reporter's log at start-up.
  std::string ApplicationTitle = "Tovrik";
  // The publisher's privacy-policy page.
  std::string PublisherPrivacyPageUrl = "https://www.ostrel.com/privacy/tovrik.html";
  // Fully qualified name of the SDK's Java proxy class.
  std::string SdkProxyClassName = "com.ostrel.ads.proxy.PolyProxy";
  // The publisher's tools class (analytics id and channel).
  std::string SdkToolsClassName = "com.ostrel.ads.utils.OstrelTools";
  // Any web server whose answer carries a "Date" header.
  std::string TimeServerUrl = "https://www.example.com/";

  static BuildSettings& Current();
  static void Reset();
};

}  // namespace ru::tovrik::publisher
