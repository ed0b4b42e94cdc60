// The plot library of vannoque-spectra (libvannoque-spectra-plot.so), loaded by draw_plot
// (plot_library.h) only for --plot: the one place the program touches QtGui and QtSvg.
#include <QGuiApplication>
#include <new>
#include <string>

#include "atomic_file.h"
#include "errors.h"
#include "plot.h"
#include "plot_library.h"

using namespace vannoque;
using namespace vannoque::spectra;

extern "C" __attribute__((visibility("default"))) int vannoque_spectra_draw_plot(
    const QString* path, const PlotPanels* panels, std::string* message) {
    try {
        // QtGui draws text and images through a platform, even with no display. Its notices (a
        // missing runtime folder, fonts) are no failure of a record: standard error keeps to one
        // line per failed file.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "vannoque-spectra: %s\n", text.toLocal8Bit().constData());
        });
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "vannoque-spectra";
        static char* argv[] = {name, nullptr};
        QGuiApplication app(argc, argv);

        std::vector<SpectrumPlot> drawn;
        if (panels->suite) drawn.push_back(suite_plot(*panels->suite));
        if (!panels->curves.empty()) drawn.push_back(records_plot(panels->curves, panels->title));
        if (!panels->fourier.empty()) drawn.push_back(fourier_plot(panels->fourier));
        write_plot(*path, drawn);
        return 0;
    } catch (const WriteError& e) {
        *message = e.reason;
        return 1;
    } catch (const AppError& e) {
        *message = e.what();
        return 2;
    } catch (const std::bad_alloc&) {
        *message = "out of memory";
        return 2;
    }
}
