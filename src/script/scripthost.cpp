/*
 * Keeps one process-wide ScriptHost, made at first use; setting it replaces it by move.
 */
#include "scripthost.h"

namespace silk {

namespace {

ScriptHost &Host()
{
    static ScriptHost host;
    return host;
}

} // namespace

void SetScriptHost(ScriptHost host)
{
    Host() = std::move(host);
}

const ScriptHost &GetScriptHost()
{
    return Host();
}

} // namespace silk
