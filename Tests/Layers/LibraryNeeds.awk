# awk -f LibraryNeeds.awk [-v graph=LibraryGraph.txt] [-v nm=nm] table
#
# Reads the libraries' symbols and prints the symbols a library needs that
# only libraries of a higher layer define, one line each:
#   Library -> Higher (symbol)
# The table holds one library a line: "Library layer-index layer-name
# archive" (the layer name without blanks). An archive whose name ends in
# ".txt" is read as the listing itself (what "nm -g -P" prints), so the
# check can be held against made-up libraries. With a graph (lines
# "Library: linked..."), also prints what a library needs from one of its
# own layer or a lower one that it reaches through no link, as
#   Library -> Lower (symbol) [not linked]
# Such a need is met only in a program that happens to link the other
# library too; any other program that pulls the object in fails to link.
#
# Only strong needs count ("U"): a weak undefined symbol the program may
# leave unresolved. Symbol names are printed as the object files hold them
# (mangled); c++filt makes them readable.
BEGIN { if (nm == "") nm = "nm" }

function read_listing(library, source,   line) {
  while ((getline line < source) > 0)
    note(library, line)
  close(source)
}

function note(library, line,   fields, count, name, type) {
  count = split(line, fields, " ")
  # Member headers ("archive[member]:") and blank lines carry no symbol.
  if (count < 2) return
  name = fields[1]
  type = fields[2]
  if (type == "U") {
    if (!((library, name) in needs)) {
      needs[library, name] = 1
      needed_by[library] = needed_by[library] SUBSEP name
    }
  } else if (type != "w" && type != "v") {
    if (!((library, name) in defines)) {
      defines[library, name] = 1
      definers[name] = definers[name] " " library
    }
  }
}

{
  library = $1
  layer[library] = $2 + 0
  layer_name[library] = $3
  archive = $4
  libraries[++library_count] = library
  if (archive ~ /\.txt$/) {
    read_listing(library, archive)
  } else {
    command = nm " -g -P '" archive "' 2>&1"
    while ((command | getline line) > 0)
      note(library, line)
    if (close(command) != 0) {
      print "nm could not read " archive " of " library > "/dev/stderr"
      failed = 1
    }
  }
}

# reach[a, b]: a links b, directly or through other libraries.
function read_graph(   line, fields, count, i, from, a, b, c, changed) {
  while ((getline line < graph) > 0) {
    count = split(line, fields, " ")
    if (count < 1) continue
    from = fields[1]
    sub(/:$/, "", from)
    for (i = 2; i <= count; ++i)
      if (fields[i] !~ /^\[/ && fields[i] !~ /\]$/)
        reach[from, fields[i]] = 1
  }
  close(graph)
  # Closure; the graph has a few dozen libraries.
  do {
    changed = 0
    for (a = 1; a <= library_count; ++a)
      for (b = 1; b <= library_count; ++b)
        if ((libraries[a], libraries[b]) in reach)
          for (c = 1; c <= library_count; ++c)
            if ((libraries[b], libraries[c]) in reach && !((libraries[a], libraries[c]) in reach)) {
              reach[libraries[a], libraries[c]] = 1
              changed = 1
            }
  } while (changed)
}

END {
  if (failed) exit 2
  if (graph != "") read_graph()
  for (i = 1; i <= library_count; ++i) {
    library = libraries[i]
    count = split(needed_by[library], names, SUBSEP)
    for (j = 2; j <= count; ++j) {
      name = names[j]
      if (!(name in definers)) continue   # outside the project (system libraries)
      split(substr(definers[name], 2), holders, " ")
      lowest = -1
      for (k in holders)
        if (lowest < 0 || layer[holders[k]] < lowest) lowest = layer[holders[k]]
      if (lowest > layer[library]) {
        for (k in holders)
          if (layer[holders[k]] == lowest)
            print library " -> " holders[k] " (" name ")"
      } else if (graph != "" && !((library, name) in defines)) {
        reached = 0
        for (k in holders)
          if ((library, holders[k]) in reach) reached = 1
        if (!reached)
          for (k in holders)
            if (layer[holders[k]] == lowest)
              print library " -> " holders[k] " (" name ") [not linked]"
      }
    }
  }
}
