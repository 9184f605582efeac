#pragma once

#include <QString>

namespace pennaro::test {

// The temporary directory that HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and
// XDG_RUNTIME_DIR point into for this test process. It is created before main
// runs and removed at exit unless PENNARO_TEST_KEEP_HOME is set.
QString TestHomePath();

} // namespace pennaro::test
