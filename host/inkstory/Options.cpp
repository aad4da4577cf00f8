/*
 * Turns the command line into an Options value, or into one error line at the first argument it
 * cannot accept. Arguments are read left to right, and a flag that takes a value consumes the
 * argument after it. Numbers, the backend's URL scheme and the form of an ad fault are checked
 * here; paths, scene names and languages are passed on as given. Combinations are not checked
 * either, so --keys without --autoplay is accepted.
 */
#include "host/inkstory/Options.h"

#include <charconv>

namespace Host {

// This text and the chain of comparisons in ParseOptions are separate lists, so a new flag has to
// be added to both.
std::string Usage() {
    return "usage: inkstory [--headless] [--autoplay] [--mistakes N] [--keys] [--realtime] [--frames N] [--data-dir DIR] [--content DIR]\n"
           "                [--scene NAME] [--scene-file PATH] [--screenshot FILE] [--stats] [--mix-report]\n"
           "                [--seed N] [--frame-digests FILE] [--language XX] [--backend URL] [--offline]\n"
           "                [--ad-fault KIND=FAULT]\n"
           "  --headless        no window; a virtual clock, so runs repeat exactly\n"
           "  --autoplay        a bot plays the story through and says where it is\n"
           "  --realtime        pace headless frames to the wall clock (60 a second)\n"
           "  --mistakes N      with --autoplay: try N wrong answers first in each minigame\n"
           "  --keys            with --autoplay: play with the keyboard alone (the ring, the arrows, Space, Enter)\n"
           "  --frames N        stop after N frames\n"
           "  --data-dir DIR    where saves and preferences live\n"
           "  --content DIR     the content folder\n"
           "  --scene NAME      start in this scene instead of the first of the build\n"
           "  --scene-file PATH start in this scene file (any path, not only build scenes)\n"
           "  --screenshot FILE write the last frame to a PNG\n"
           "  --stats           draw every frame and print frame times at exit (logic, drawing, worst frames)\n"
           "  --mix-report      headless: mix the game's sound and print at exit its peak, clipped samples and jumps\n"
           "  --seed N          the random seed (0 to 4294967295); headless runs use 1 unless given\n"
           "  --frame-digests FILE  write each frame's number and a hash of its pixels to FILE\n"
           "  --language XX     start in this language (AR, EN, FR, JA, KO, PT, SP, VI, ZH), not storing it\n"
           "  --backend URL     the publisher backend to talk to (an http or https base URL)\n"
           "  --offline         the device reports no network (a headless run without --backend is offline)\n"
           "  --ad-fault KIND=FAULT  the desktop ad network misbehaves for banner, interstitial or rewarded ads:\n"
           "                    failLoad, failDisplay, silent (never answers), closeEarly, noReward (may repeat)\n";
}

// The first element is parsed like the others, so the list must not include the program's name. On
// success error is left untouched. A repeated flag overwrites its earlier value, except
// --ad-fault, which collects them.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i onto the value, so the loop's own increment then moves past it. The next
        // argument is taken whatever it looks like, even when it begins with dashes. Null means
        // the list ended, and error is already filled.
        auto value = [&](const char* flag) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(flag) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--keys") {
            o.keys = true;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--mix-report") {
            o.mixReport = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--backend") {
            const std::string* v = value("--backend");
            if (!v) return std::nullopt;
            // Searching backwards from position 0 can only match at the very start, which makes
            // this a prefix test. It is case-sensitive, and the rest of the URL is not examined.
            if (v->rfind("http://", 0) != 0 && v->rfind("https://", 0) != 0) {
                error = "--backend needs an http:// or https:// URL, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.backend = *v;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument later in the line still gives an error
            // instead of the help.
            o.help = true;
        } else if (a == "--frames" || a == "--mistakes") {
            // The name a stays bound to the flag even though value() moves i on, so it can still
            // tell the two flags apart below.
            const std::string* v = value(a.c_str());
            if (!v) return std::nullopt;
            long n = 0;
            auto [ptr, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            // The number must use up the whole text: "12x" parses as 12 but stops at the x and is
            // refused, as are an empty value and a negative one. The upper limit also makes the
            // narrowing to int for --mistakes lossless.
            if (ec != std::errc() || ptr != v->data() + v->size() || n < 0 || n > 1000000000) {
                error = a + " needs a whole number, not \"" + *v + "\"";
                return std::nullopt;
            }
            if (a == "--frames") {
                o.frames = n;
            } else {
                o.mistakes = static_cast<int>(n);
            }
        } else if (a == "--seed") {
            const std::string* v = value("--seed");
            if (!v) return std::nullopt;
            // The unsigned 32-bit type sets the range by itself: 4294967296 is reported as out of
            // range, and a minus sign is not accepted. A seed of 0 remains distinct from no seed,
            // because the option is an optional.
            uint32_t n = 0;
            auto [ptr, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            if (ec != std::errc() || ptr != v->data() + v->size()) {
                error = "--seed needs a whole number from 0 to 4294967295, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.seed = n;
        } else if (a == "--ad-fault") {
            const std::string* v = value("--ad-fault");
            if (!v) return std::nullopt;
            const auto eq = v->find('=');
            // Both sides of the sign must be non-empty. In "rewarded=closeEarly" it sits at index
            // 8, so the kind is the eight characters before it and the fault is everything after.
            // Only the first sign splits, so a later one would belong to the fault.
            if (eq == std::string::npos || eq == 0 || eq + 1 == v->size()) {
                error = "--ad-fault needs KIND=FAULT (such as rewarded=closeEarly), not \"" + *v + "\"";
                return std::nullopt;
            }
            // The words are stored unchecked; this parser does not compare them with the kinds and
            // faults listed in the usage text.
            o.adFaults.emplace_back(v->substr(0, eq), v->substr(eq + 1));
        } else if (a == "--frame-digests") {
            const std::string* v = value("--frame-digests");
            if (!v) return std::nullopt;
            o.frameDigests = *v;
        } else if (a == "--language") {
            const std::string* v = value("--language");
            if (!v) return std::nullopt;
            o.language = *v;
        } else if (a == "--scene-file") {
            const std::string* v = value("--scene-file");
            if (!v) return std::nullopt;
            o.sceneFile = *v;
        } else if (a == "--data-dir" || a == "--content" || a == "--scene" || a == "--screenshot") {
            // Four flags with plain text values share this branch, and the chained conditions pick
            // the field to assign. A flag added to the test above needs its own condition below,
            // or its value would land in the screenshot path.
            const std::string* v = value(a.c_str());
            if (!v) return std::nullopt;
            (a == "--data-dir" ? o.dataDir : a == "--content" ? o.contentDir : a == "--scene" ? o.scene : o.screenshot) = *v;
        } else {
            // Bare words end up here as well as misspelt flags, since there are no positional
            // arguments.
            error = "unknown argument \"" + a + "\"";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace Host
