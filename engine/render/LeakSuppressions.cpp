// Fontconfig, pango, harfbuzz and glib keep process-wide caches until the process ends (text
// layout fills them), and libxml2 drops the entity table of an SVG document it refuses; none is
// a leak of ours. Every program that draws gets these, so sanitizer runs report our own leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz\nleak:libglib\nleak:xmlParseEntityValue\n";
}
