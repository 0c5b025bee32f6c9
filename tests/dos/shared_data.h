// An inline variable that two of RTTEST.COM's sources both use, as the
// core's sources share the directory tables: the link into a flat binary
// must give each the one copy it keeps.
#pragma once

inline constexpr unsigned char shared_data[4] = {1, 2, 3, 4};

// Where the other source finds shared_data (shared_data_user.cpp).
const unsigned char *shared_data_seen_elsewhere();
