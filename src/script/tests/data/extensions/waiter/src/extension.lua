-- Holds the extension thread on the event "wait" until the file named in it
-- exists. Reports log lines under "log" and every other event as
-- "name:first value" under "event".
event = {}

function event.on_event(name, value)
    if name == "wait" then
        t.report("waiting", value)
        t.wait_file(value)
        t.report("released", value)
    elseif name == "lua.log" then
        t.report("log", value)
    else
        t.report("event", name .. ":" .. tostring(value))
    end
end
