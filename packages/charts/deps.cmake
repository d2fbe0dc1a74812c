# Charts are drawn with cairo (Debian: libcairo2-dev), which writes PNG and SVG; cairo and fontconfig
# (whose caches are released at exit) are opened by name when the first chart is saved: only their headers
# at build time.
if(NOT TARGET PkgConfig::CAIRO)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
endif()
if(NOT TARGET PkgConfig::FONTCONFIG)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET GLOBAL fontconfig)
endif()
if(NOT TARGET tovrik::cairo_headers)
  tovrik_headers_only(tovrik::cairo_headers PkgConfig::CAIRO)
  tovrik_headers_only(tovrik::fontconfig_headers PkgConfig::FONTCONFIG)
endif()
set(PACKAGE_DEPS tovrik::cairo_headers tovrik::fontconfig_headers)
