# Charts are drawn with cairo (Debian: libcairo2-dev), which writes PNG and SVG.
if(NOT TARGET PkgConfig::CAIRO)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
endif()
# Fontconfig (Debian: libfontconfig-dev, pulled in by libcairo2-dev) only to release its caches at exit.
if(NOT TARGET PkgConfig::FONTCONFIG)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET GLOBAL fontconfig)
endif()
set(PACKAGE_DEPS PkgConfig::CAIRO PkgConfig::FONTCONFIG)
