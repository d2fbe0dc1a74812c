# zlib keeps the recorder's buffered frames compressed.
find_package(ZLIB REQUIRED)
set(PACKAGE_DEPS PkgConfig::GIFLIB PkgConfig::IMAGEQUANT ZLIB::ZLIB)
