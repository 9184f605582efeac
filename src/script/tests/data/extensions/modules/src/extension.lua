-- Requires a module beside it and reports where it came from, and whether a
-- module that exists only in the working directory can be required.
local helper = require("helper")
t.report("helper", helper.where)
local found = pcall(require, "cwdonly")
t.report("cwdonly", found)
t.report("path", package.path)
t.report("cpath", package.cpath)
t.done()
