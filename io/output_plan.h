// The files a run will write, checked against one another and against the files it reads before
// anything runs: no output may be written twice (two records of one file name, a record named
// like another output) or replace an input. Paths are compared as the file system resolves them:
// the folder by its canonical path (so "out", "./out" and a link to it are one folder) and, for
// a file that exists, by its device and inode (so a hard or symbolic link to an input is that
// input).
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace vannoque {

struct PlannedFile {
    QString path;        // as messages show it
    std::string what;    // what it holds or is: "the spectra of a/q.AT2", "the record a/q.AT2"
    std::string option;  // for an output, the option that asks for it ("-o out", "--plot")
};

// The first clash in the outputs' order, as one line, or nothing:
//   "<option>: <path> would replace <input's what>"
//   "<option>: <path> would be written twice, with <first's what> and with <second's what>"
// (the option that of the second of the two outputs).
std::optional<std::string> output_clash(const std::vector<PlannedFile>& outputs,
                                        const std::vector<PlannedFile>& inputs);

}  // namespace vannoque
