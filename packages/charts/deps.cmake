# Charts are drawn with cairo (Debian: libcairo2-dev), which writes PNG and SVG.
if(NOT TARGET PkgConfig::CAIRO)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
endif()
set(PACKAGE_DEPS PkgConfig::CAIRO)
