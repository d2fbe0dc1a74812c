// tovrik bundle build DIR OUT: makes asset bundles (one per sub-folder of DIR) and the main bundle with
// the manifest in OUT.
#include <iostream>

#include "app/CommandTable.h"
#include "publisher/AssetBundle.h"

namespace {

struct BundleOptions {
  std::string source;
  std::string out;
};

app::CommandRegistrar registrar({"bundle", "Asset bundle tools",
                                 [](CLI::App& sub, app::CommonOptions&) -> std::function<int()> {
                                   // The two paths are bound here but filled during parsing, after
                                   // this lambda has returned; the returned function's copy of the
                                   // shared pointer keeps them alive until the build.
                                   auto options = std::make_shared<BundleOptions>();
                                   // Exactly one sub-command must be given, so a bare "bundle" is
                                   // refused while parsing, and the function below can go straight
                                   // to the build without asking which one was chosen.
                                   sub.require_subcommand(1);
                                   CLI::App* build = sub.add_subcommand("build", "Build bundles from asset folders");
                                   build->add_option("DIR", options->source, "Folder with one sub-folder per bundle")
                                       ->required();
                                   build->add_option("OUT", options->out, "Folder the bundle files go to")->required();
                                   return [options]() -> int {
                                     std::vector<std::string> made;
                                     std::string error;
                                     // The names in made are listed only after success; on failure
                                     // just the reason goes to standard error, whatever made holds
                                     // by then.
                                     if (!ru::tovrik::publisher::BuildBundles(options->source, options->out, made, error)) {
                                       std::cerr << "bundle build: " << error << "\n";
                                       return 1;
                                     }
                                     for (auto& name : made) std::cout << "bundle " << name << "\n";
                                     return 0;
                                   };
                                 },
                                 60});

}  // namespace
