#pragma once

// Writes a report of the working directory, the graphics set-up, the TLS
// library and the primary screen to the log as info lines. Main thread.
void LogSystemInfo();
