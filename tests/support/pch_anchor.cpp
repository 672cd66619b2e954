// The one source of the target that makes the in-process test programs'
// shared precompiled header (tests/CMakeLists.txt): a target needs a source
// to compile the header with.
