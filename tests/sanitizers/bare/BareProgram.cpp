// A sanitized program built without the suite's sanitizer defaults: the check of the
// defaults must report it (tests/sanitizers/CMakeLists.txt).
int main() { return 0; }
