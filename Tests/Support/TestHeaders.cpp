// The unit that makes the test programs' shared precompiled header (see
// vexel_test_headers in cmake/Vexel.cmake): it has no code of its own.
