# zlib keeps the recorder's buffered frames compressed.
find_package(ZLIB REQUIRED)
# giflib and libimagequant are opened at the first encode (GifEncoder.cpp): only their headers here.
set(PACKAGE_DEPS tovrik::gif_headers tovrik::imagequant_headers ZLIB::ZLIB)
