-- Reports every event it receives as "name(count) type:value ...", so a
-- test sees exactly what reached Lua. Log lines are reported under "log".
local function describe(name, ...)
    local parts = { name .. "(" .. select("#", ...) .. ")" }
    for i = 1, select("#", ...) do
        local value = select(i, ...)
        parts[#parts + 1] = (math.type(value) or type(value)) .. ":" .. tostring(value)
    end
    return table.concat(parts, " ")
end

event = {}

function event.on_event(name, ...)
    if name == "lua.log" then
        t.report("log", (...))
    else
        t.report("event", describe(name, ...))
    end
end

function activate(ext)
    t.report("activated", EXTENTION_ID)
end
