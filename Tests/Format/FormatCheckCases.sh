#!/bin/sh
# FormatCheckCases.sh TOP: runs TOP's scripts/check-format in a scratch
# repository that has TOP's .clang-format, on three changes.
set -eu
top=$1
repo=$PWD/format-check-repo
rm -rf "$repo"
mkdir -p "$repo/scripts"
cp "$top/scripts/check-format" "$top/scripts/change-base" "$repo/scripts/"
cp "$top/.clang-format" "$repo/"
cd "$repo"
git init -q -b main .
git config user.email check@localhost
git config user.name check
# An old line written otherwise ("int  Old( ) {"): no change touches it.
printf 'int  Old( ) { return 1; }\n' > old.cpp
printf 'int Kept()\n{\n    return 2;\n}\n' > kept.cpp
git add -A && git commit -qm base
git checkout -q -b change

failures=0
expect() {  # expect EXIT-STATUS TEXT: runs the check, wants both
  status=0
  out=$(scripts/check-format 2>&1) || status=$?
  if [ "$status" != "$1" ] || ! printf '%s\n' "$out" | grep -q -- "$2"; then
    echo "FAILED: wanted exit $1 and '$2', got exit $status:"
    printf '%s\n' "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "ok: exit $status, '$2'"
  fi
}

# A new function written as the tree is: passes, old.cpp untouched.
printf 'int Added(int a)\n{\n    if (a > 0)\n        return a;\n    return -a;\n}\n' > added.cpp
git add -A && git commit -qm formatted
expect 0 "in 1 files are formatted"

# A change with the brace on the line of the function and a tab: fails,
# and the diff names the file and the line it wants.
printf 'int Kept()\n{\n    return 2;\n}\nint Braces() {\n\treturn 3;\n}\n' > kept.cpp
git add -A && git commit -qm unformatted
expect 1 "^+++ kept.cpp"
expect 1 "^+int Braces()$"

# Formatted again: passes, though old.cpp's line still differs.
printf 'int Kept()\n{\n    return 2;\n}\nint Braces()\n{\n    return 3;\n}\n' > kept.cpp
git add -A && git commit -qm reformatted
expect 0 "in 2 files are formatted"

# On main itself the last commit is what is checked.
git checkout -q main
git merge -q --no-ff -m merged change
expect 0 "in 2 files are formatted"

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all cases passed"
