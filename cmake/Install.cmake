# Install and package.
#   cmake --install <build> --prefix <prefix>   puts the game under <prefix>: bin/tovrik (the layers are
#                                               linked into it), the content in share/tovrik/, a desktop
#                                               entry and its icon;
#   make package                                builds the "shipping" configuration and a Debian package
#                                               of it (build/shipping/tovrik_<version>_<arch>.deb).
# The executable finds its content next to itself (bin/../share/tovrik), so an installed or unpacked game
# runs from any folder; only development builds fall back to the source tree.
install(TARGETS tovrik RUNTIME DESTINATION bin)
install(DIRECTORY ${TOVRIK_ROOT}/assets/ DESTINATION share/tovrik)
install(FILES ${TOVRIK_ROOT}/app/desktop/tovrik.desktop DESTINATION share/applications)
install(FILES ${TOVRIK_ROOT}/assets/Resources/Icons/Resources/Skin.Red.png DESTINATION share/icons/hicolor/128x128/apps
  RENAME tovrik.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovrik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "tovrik developers <tovrik@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Physics puzzle game with ragdoll stick figures")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The dependencies are the runtime packages of the libraries the binaries link (dpkg-shlibdeps), plus
# what is loaded by name at run time: the fonts; OpenGL for the window and EGL for offscreen pictures,
# which SDL opens itself (libgl1 and libegl1 bring Mesa's GLX and EGL libraries), and the Mesa drivers;
# the CJK font only for those languages; and the libraries opened when first used (SDL, sound, web
# requests, charts, bundles, GIFs; engine/platform/LazySdl.cpp and SharedLibrary).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1, libgl1-mesa-dri, libsdl2-2.0-0 (>= 2.26.0), libcurl4 (>= 7.85.0), libcairo2 (>= 1.16.0), libfontconfig1 (>= 2.12.6), libzip4 (>= 1.7.3), libgif7 (>= 5.2.1), libimagequant0 (>= 2.17.0)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei")
include(CPack)
