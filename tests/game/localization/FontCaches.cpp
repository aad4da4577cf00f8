// Fontconfig keeps its font caches until exit (the glyph checks and text labels fill them);
// that is not a leak of the game.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
