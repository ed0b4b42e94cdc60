#include "export_file.h"

#include <QStringEncoder>

#include "atomic_file.h"
#include "checked.h"
#include "numbers.h"

namespace vannoque {

namespace {

QString scientific(double value, int digits, std::string_view separator) {
    return QString::fromStdString(format_scientific(value, digits, separator));
}
QString fixed(double value, int decimals, std::string_view separator) {
    return QString::fromStdString(format_fixed(value, decimals, separator));
}

// Where the decimal separator is the comma, a comma between fields would split every number in
// two: the fields are then separated by a semicolon, as spreadsheets of such locales expect.
QChar field_separator(std::string_view decimal_separator) {
    return decimal_separator == "," ? u';' : u',';
}

}  // namespace

QStringList time_history_lines(const Workspace& ws, std::int32_t nstep, double dt,
                               std::string_view separator) {
    if (nstep >= 0) check_time_history(ws, nstep);  // a negative count writes no line
    const auto& displacement = ws.th_data[th_col::kDisplacement];
    const QChar between = field_separator(separator);
    QStringList lines;
    for (std::int32_t i = 0; i <= nstep; i += 2) {
        // The product of the index and dt, not a running sum.
        const double t = store(ext(i) * dt);
        lines << fixed(t, 3, separator) + between + scientific(displacement[i], 6, separator);
    }
    return lines;
}

QStringList spectrum_lines(const Workspace& ws, std::string_view separator) {
    const QChar between = field_separator(separator);
    QStringList lines{QStringList{QStringLiteral("Period"), QStringLiteral("Acc_Spec"),
                                  QStringLiteral("Disp_Spec")}
                          .join(between)};
    if (ws.spec_period.empty()) return lines;
    for (std::int32_t i = 1; i <= ws.spec_count + 1; ++i) {
        lines << fixed(ws.spec_period[i], 3, separator) + between +
                     scientific(ws.spec_alpha[i], 6, separator) + between +
                     scientific(ws.spec_kdisp[i], 6, separator);
    }
    return lines;
}

void write_lines(const QString& path, const QStringList& lines) {
    QStringEncoder encoder(QStringEncoder::System, QStringEncoder::Flag::Stateless);
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encoder.encode(line);
        bytes += "\r\n";
    }

    write_file_keeping_it(path, bytes);
}

}  // namespace vannoque
