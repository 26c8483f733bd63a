// A file of the made-up checkout the README check walks.
