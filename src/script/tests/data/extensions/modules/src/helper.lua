return { where = "src" }
