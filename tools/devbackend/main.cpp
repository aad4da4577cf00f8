// The development backend on the command line:
//   devbackend [--port N] [--db FILE] [--fault ENDPOINT=MODE ...] [--slow-ms N] [--latest-build N]
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "tools/devbackend/DevBackend.h"

namespace {
// 64 is the customary exit code for wrong usage, distinct from the 1 of a failed start.
int Usage() {
    std::fputs("usage: devbackend [--port N] [--db FILE] [--fault ENDPOINT=MODE ...] [--slow-ms N] [--latest-build N]\n"
               "  endpoints: auth config document proxy tracking xpromo impression promo image link build push\n"
               "  modes: refuse timeout 500 garbage truncated slow none\n",
               stderr);
    return 64;
}
}  // namespace

int main(int argc, char** argv) {
    DevBackend::Options options;
    // Unlike the library defaults, a fixed port and a file: the address stays the same and the
    // data outlives the run.
    options.port = 8765;
    options.database = "devbackend.sqlite";
    std::vector<std::pair<std::string, DevBackend::Fault>> faults;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on, so the value is not read as an option. At the end of the line it gives "",
        // on which stoi throws and usage is printed.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        try {
            if (a == "--port") options.port = std::stoi(next());
            else if (a == "--db") options.database = next();
            else if (a == "--slow-ms") options.slowMilliseconds = std::stoi(next());
            else if (a == "--latest-build") options.latestBuild = next();
            else if (a == "--fault") {
                std::string f = next();
                // Splits at the first '=': "auth=500" gives endpoint "auth" and
                // Fault::serverError.
                auto eq = f.find('=');
                auto mode = eq == std::string::npos ? std::nullopt : DevBackend::ParseFault(f.substr(eq + 1));
                if (!mode) return Usage();
                faults.emplace_back(f.substr(0, eq), *mode);
            } else return Usage();
        } catch (const std::exception&) {
            return Usage();
        }
    }
    // Signals are taken by sigwait below, never by a handler inside the server's threads.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before Start, because new threads inherit the mask; an unblocked thread would let
    // the signal end the process without Stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    DevBackend::Server server(options);
    for (auto& [endpoint, mode] : faults) server.SetFault(endpoint, mode);
    if (!server.Start()) {
        std::fprintf(stderr, "devbackend: %s\n", server.Error().c_str());
        return 1;
    }
    std::printf("devbackend listening on %s (database %s)\n", server.BaseUrl().c_str(), options.database.c_str());
    // Output to a pipe is buffered, so a waiting script would not see the address without this.
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
