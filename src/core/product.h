#pragma once

// Who the program is, as the build names it: the version, and the reverse-DNS name of its
// desktop entry, icons and metainfo.
inline constexpr const char* kVersion = TARNWICK_VERSION;
inline constexpr const char* kApplicationId = TARNWICK_APP_ID;
