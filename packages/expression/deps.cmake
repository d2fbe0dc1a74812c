# The formula evaluator runs on muParser (Debian: libmuparser-dev).
set(PACKAGE_DEPS PkgConfig::MUPARSER)
