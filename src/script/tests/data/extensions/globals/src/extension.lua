-- Reports the globals every extension gets and the argument of activate.
function activate(ext)
    t.report("id", EXTENTION_ID)
    t.report("id type", type(EXTENTION_ID))
    t.report("path", EXTENTION_PATH)
    t.report("argument path", ext.EXTENTION_PATH)
    t.report("argument fields", (function()
        local n = 0
        for _ in pairs(ext) do n = n + 1 end
        return n
    end)())
    t.report("name", EXTENTION_NAME)
    t.report("version", EXTENTION_VERSION)
    t.report("object type", type(EXTENTION_OBJECT))
    t.done()
end

return "values returned by the chunk are dropped"
