/*
 * Finds the plot library beside the running program or at its installed place, loads it with
 * dlopen and calls its exported entry to draw the panels. load_entry keeps the entry in a
 * function-local static, so the search and loading happen on the first successful call only. A
 * failure throws out of the initializer, which leaves the static uninitialized, so a later call
 * searches again. draw_plot maps the entry's result to a return (0), WriteError (1) or fail
 * (anything else).
 */
#include "plot_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "atomic_file.h"
#include "errors.h"

namespace vannoque::spectra {
namespace {

// The folder of the running program, from the system (argv[0] may be a bare name).
std::string program_folder() {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    // A result that fills the whole buffer may be cut short, so it counts as a failure like an
    // error, and the current folder is used instead.
    if (n <= 0 || std::size_t(n) >= path.size()) return ".";
    path.resize(std::size_t(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

PlotEntry load_entry() {
    static PlotEntry entry = [] {
        const std::string folder = program_folder();
        std::string tried, reason;
        // The build location is tried first, then the installed one; each missing path is added to
        // the list the final message names.
        for (const char* relative : {VANNOQUE_PLOT_LIBRARY, VANNOQUE_PLOT_LIBRARY_INSTALLED}) {
            const std::string path = folder + "/" + relative;
            if (::access(path.c_str(), F_OK) != 0) {
                tried += (tried.empty() ? "" : ", ") + path;
                continue;
            }
            // RTLD_LOCAL: the library's own copies of the code it shares with the program stay
            // its own.
            void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) fail("cannot load the plot library: " + std::string(::dlerror()));
            if (void* symbol = ::dlsym(handle, kPlotEntry))
                return reinterpret_cast<PlotEntry>(symbol);
            fail(path + " is not the plot library of this program (no " + kPlotEntry + ")");
        }
        fail("the plot library " VANNOQUE_PLOT_LIBRARY " is not installed (looked for " + tried +
             ")");
    }();
    return entry;
}

}  // namespace

void draw_plot(const QString& path, const PlotPanels& panels) {
    const PlotEntry entry = load_entry();
    std::string message;
    switch (entry(&path, &panels, &message)) {
        case 0:
            return;
        case 1:
            throw WriteError(message, path, message);
        default:
            fail(message);
    }
}

}  // namespace vannoque::spectra
