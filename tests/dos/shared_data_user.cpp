// The second source of RTTEST.COM that uses shared_data.
#include "shared_data.h"

const unsigned char *shared_data_seen_elsewhere() { return shared_data; }
