# awk -v top=FOLDER -v files=LibraryFiles.txt -f LibraryIncludes.awk table
#
# Reads the quoted includes of every file of every library and prints each
# include of a file that a library of a higher layer is built from, one
# line each:
#   Library -> Higher (file -> included file)
# with both files as paths from the top of the tree. The table holds one
# library a line: "Library layer-index layer-name" (the layer name without
# blanks). FILES, which the build writes, holds one file a line: "Library
# path" (the path from TOP), every source and header a library is built
# from; a file of no library (a generated one, a test's) is not followed.
# An include is looked for beside the including file first, then from the
# top of the tree, as the compiler does with the tree's one include folder.
#
# A library's code reaches one of a higher layer only through a named
# interface that its own layer declares; an include of the higher
# library's header is a link the graph does not show.

function normal(path,   parts, count, i, out, kept, n) {
  count = split(path, parts, "/")
  n = 0
  for (i = 1; i <= count; i++) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == ".." && n > 0) { n--; continue }
    kept[++n] = parts[i]
  }
  out = ""
  for (i = 1; i <= n; i++) out = out (i > 1 ? "/" : "") kept[i]
  return out
}

function folder(path) {
  if (path !~ /\//) return ""
  sub(/\/[^\/]*$/, "", path)
  return path
}

{
  layer[$1] = $2 + 0
  layer_name[$1] = $3
}

END {
  while ((getline line < files) > 0) {
    split(line, fields, " ")
    owner[fields[2]] = fields[1]
    order[++count] = fields[2]
  }
  close(files)
  for (i = 1; i <= count; i++) {
    file = order[i]
    library = owner[file]
    if (!(library in layer)) continue
    source = top "/" file
    while ((getline text < source) > 0) {
      if (text !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
      name = text
      sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", name)
      sub(/".*$/, "", name)
      beside = normal((folder(file) == "" ? "" : folder(file) "/") name)
      included = (beside in owner) ? beside : normal(name)
      if (!(included in owner)) continue
      other = owner[included]
      if (other == library || !(other in layer)) continue
      if (layer[other] > layer[library])
        print library " -> " other " (" file " -> " included ")"
    }
    close(source)
  }
}
