# The Debian package, made by CPack from the install rules. In a build directory
# (CMAKE_BUILD_TYPE=Release):  cpack -G DEB  gives pagelark_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME pagelark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pagelark Software")
set(CPACK_PACKAGE_CONTACT "Pagelark Software <maintainer@pagelark.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.pagelark.example/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "put JPEG images into one PDF, one image per page")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
# Directories in the package are rwxr-xr-x whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # name_version_architecture.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from dpkg-shlibdeps: the run-time packages of the libraries the two
# programs are linked with (Qt 6, libjpeg, the C and C++ run times).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# plkw carries its own translations; Qt's dialogs (files, message boxes) speak the user's
# language with Qt's, which it does without.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Pagelark turns an ordered list of JPEG files into one PDF document, one
image per page. Each page is exactly as large as its image, and each JPEG
file's bytes go into the PDF unchanged: nothing is decoded, re-compressed or
scaled, so no quality is lost and large sets convert at the speed of copying.
Baseline and progressive JPEG files in RGB or CMYK are accepted.

The package holds two programs: plkw, a window where the list is gathered,
reordered by drag and drop, previewed, saved and exported; and plkc, a
command that puts the JPEG files of a folder matching a mask into one PDF,
ordered by name.]=])

include(CPack)
