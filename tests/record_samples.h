// Record files for the import tests, written as their networks write them.
#pragma once

#include <QByteArray>
#include <cstdio>

namespace vannoque::testing {

// A CSMIP/DMG V2 channel of three samples in cm/s², as the network writes it.
inline QByteArray dmg_channel(int n, const char* orientation, int code, const char* values) {
    QByteArray text;
    char line[160];
    std::snprintf(line, sizeof line,
                  "Corrected accelerogram   58667-L2866-14236.52       Chan %2d:  %-10s from\n", n,
                  orientation);
    text += line;
    text +=
        "Uncorrected Accelerogram Data             Processed: 08/24/14, CGS  667bv052\n"
        "Rcrd of Sun Aug 24, 2014 03:20:33.0 PDT               (Avol1 v0.8, 5/14 CSMIP)\n"
        "CSMIP Preliminary Processing            (Origin:  To be determined)\n"
        "58667-L2866-14236.52                 Start time:  8/24/14, 10:20:33.0 UTC (GPS)\n"
        "Station No. 58667   37.973N, 122.038W    Etna    s/n 2866  (2 Chns of  3 at Sta)\n"
        "Concord - Clayton & Ellis                 CGS   Data: Acceleration\n";
    std::snprintf(line, sizeof line, "Chan %2d:  %s\n", n, orientation);
    text += line;
    for (int k = 9; k <= 17; ++k) text += "text line of the header\n";
    text += "Peak acceleration =    2.5    cm/sec/sec  at   32.570   sec.\n";
    for (int k = 19; k <= 25; ++k) text += "text line of the header\n";
    for (int row = 0; row < 7; ++row) {
        for (int k = 0; k < 16 && row * 16 + k < 100; ++k) {
            const int index = row * 16 + k;
            std::snprintf(line, sizeof line, "%5d", index == 23 ? 2014 : index == 26 ? code : 0);
            text += line;
        }
        text += '\n';
    }
    for (int row = 0; row < 13; ++row) {
        for (int k = 0; k < 8 && row * 8 + k < 100; ++k) text += "    0.0000";
        text += '\n';
    }
    text += "  3 points of accel data equally spaced at  .010 sec, in cm/sec2. (8f10.6)\n";
    text += values;
    text += "  3 points of veloc data equally spaced at  .010 sec, in cm/sec.  (8f10.7)\n";
    text += " 0.2500000 0.2500000 0.2500000\n";
    text += "  3 points of displ data equally spaced at  .010 sec, in cm.      (8f10.7)\n";
    text += "-0.5000000-0.5000000-0.5000000\n";
    std::snprintf(line, sizeof line, "/&  ----------  End of data for channel %2d  ----------\n",
                  n);
    return text + line;
}

}  // namespace vannoque::testing
