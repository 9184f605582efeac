/*
 * Returns PENNARO_TEST_HOME's value, empty when the variable is unset.
 */
#include "testhome.h"

#include <QtGlobal>

namespace pennaro::test {

QString TestHomePath()
{
    return qEnvironmentVariable("PENNARO_TEST_HOME");
}

} // namespace pennaro::test
