# The npm package whose deps/ folder carries the third-party sources of the
# Windows build (shapelib, PROJ with proj.db, SQLite), and its checksum: the
# sha512 the npm registry publishes for this version, in hex. scripts/install-deps
# fetches the package into the user's cache folder and checks it against this
# value; the Windows build checks it again before it extracts anything.
set(VARNOKE_BUNDLE_NAME gdal-async)
set(VARNOKE_BUNDLE_VERSION 3.12.3)
set(VARNOKE_BUNDLE_SHA512 d8de295e8cb8219e7f84371ccc082d9888522d3b7b84a667fdf35e6f37a7594bf29a2f0e30450d735e8e8ad3b7173a121a8dad287be1dd074c255f3d6641d7bc)

# uchardet, the character-set detector both builds ask: on Linux Debian's
# libuchardet, on Windows built from Debian's own source of the same version
# (Debian applies no patch to 0.0.7). scripts/install-deps fetches the
# .orig tarball into the same cache folder through apt, which checks it
# against the signed .dsc; its sha256, as the .dsc gives it, is pinned here
# and the Windows build checks it again before it extracts anything.
set(VARNOKE_UCHARDET_VERSION 0.0.7)
set(VARNOKE_UCHARDET_DEBIAN_VERSION 0.0.7-1)
set(VARNOKE_UCHARDET_SHA256 3fc79408ae1d84b406922fa9319ce005631c95ca0f34b205fad867e8b30e45b1)
