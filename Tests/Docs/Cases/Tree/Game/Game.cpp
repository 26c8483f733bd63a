// The file's whole content is one bare word, not a compilable program.
code
