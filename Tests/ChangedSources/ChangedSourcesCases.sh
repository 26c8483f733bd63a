#!/bin/sh
# ChangedSourcesCases.sh TOP: runs TOP's scripts/changed-sources in a
# scratch repository, on one change after another.
set -eu
top=$1
repo=$PWD/changed-sources-repo
rm -rf "$repo"
mkdir -p "$repo/scripts" "$repo/lib" "$repo/other" "$repo/app"
cp "$top/scripts/changed-sources" "$top/scripts/change-base" "$top/scripts/check-compiles-alone" "$repo/scripts/"
cd "$repo"
git init -q -b main .
git config user.email check@localhost
git config user.name check
# lib/a.h is reached by lib/b.h through its own folder, by app/c.cpp
# through lib/b.h (with the include folder's spelling), by app/e.hpp
# through a relative path and by app/f.cpp through app/e.hpp. other/a.h
# only shares its name; app/g.cpp includes it and the system's <a.h>.
printf 'int A();\n' > lib/a.h
printf '#include "a.h"\n' > lib/b.h
printf '#include "lib/b.h"\nint C() { return A(); }\n' > app/c.cpp
printf '  #  include "../lib/a.h"\n' > app/e.hpp
printf '#include "e.hpp"\n#include "table.inc"\n' > app/f.cpp
printf '1, 2,\n' > app/table.inc
printf 'int O();\n' > other/a.h
printf '#include "other/a.h"\n#include <a.h>\n' > app/g.cpp
printf 'int D() { return 4; }\n' > app/d.cpp
git add -A && git commit -qm base

failures=0
expect() {  # expect "FILE..." after a commit: exactly these, sorted
  want=$(printf '%s\n' $1 | sort)
  got=$(scripts/changed-sources HEAD^ 2>/dev/null)
  if [ "$got" != "$want" ]; then
    echo "FAILED after '$(git log -1 --format=%s)': wanted"
    printf '%s\n' "$want" | sed 's/^/    /'
    echo "  got"
    printf '%s\n' "$got" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "ok: '$(git log -1 --format=%s)': $(echo $got)"
  fi
}

printf 'int A(int);\n' > lib/a.h
git commit -qam "the deep header"
expect "lib/a.h lib/b.h app/c.cpp app/e.hpp app/f.cpp"

printf '3, 4,\n' > app/table.inc
git commit -qam "an included table"
expect "app/table.inc app/f.cpp"

printf 'int D() { return 5; }\n' > app/d.cpp
git commit -qam "a source alone"
expect "app/d.cpp"

printf 'int O(int);\n' > other/a.h
git commit -qam "the header of the same name"
expect "other/a.h app/g.cpp"

printf '# notes\n' > README
git add README && git commit -qm "no code"
expect ""
# The compile-alone check of such a change has nothing to compile: it
# passes, and says so, without configuring a build.
if out=$(scripts/check-compiles-alone HEAD^ 2>&1) && [ ! -e build-alone ] &&
   echo "$out" | grep -q "no C or C++ file changed"; then
  echo "ok: the compile-alone check of 'no code': $out"
else
  echo "FAILED: the compile-alone check of 'no code' said: $out"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all cases passed"
