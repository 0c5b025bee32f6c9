// The start-up code (start.cpp) prepares the segment and calls the
// program's dos_main; its result becomes the exit status.
#pragma once

extern "C" int dos_main();
