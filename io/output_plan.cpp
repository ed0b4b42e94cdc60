/*
 * Finds the first output that would overwrite an input, or that two outputs would both write, and
 * reports it as one message line. A Resolver turns each path into a key: its folder's canonical
 * path plus its file name. It caches folders, so each one is resolved only once. file_id adds a
 * device and inode pair, but only for files that already exist. The inputs are indexed by both
 * before any output is looked at. Each output, in order, is then checked against the inputs first
 * and against the outputs before it second.
 */
#include "output_plan.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <map>
#include <utility>

#include "text.h"

namespace vannoque {
namespace {

// The path as the file system would reach it: the folder canonical where it exists (absolute
// and cleaned where it does not yet), the name as given.
class Resolver {
  public:
    QString key(const QString& path) {
        const QFileInfo info(path);
        const QString parent = info.absolutePath();
        auto it = folders_.find(parent);
        if (it == folders_.end()) {
            const QString canonical = QFileInfo(parent).canonicalFilePath();
            // A folder that does not exist yet has an empty canonical path, so the cleaned
            // absolute path is used instead. "out/./x" and "out/x" still give one key.
            it = folders_.insert(parent, canonical.isEmpty() ? QDir::cleanPath(parent) : canonical);
        }
        return *it + u'/' + info.fileName();
    }

  private:
    QHash<QString, QString> folders_;
};

// Device and inode of an existing file, through links.
std::optional<std::pair<dev_t, ino_t>> file_id(const QString& path) {
    struct stat s {};
    // A path that cannot be stat'ed, such as an output not yet created, gets no id and is compared
    // by its key alone.
    if (::stat(QFile::encodeName(path).constData(), &s) != 0) return std::nullopt;
    return std::pair{s.st_dev, s.st_ino};
}

}  // namespace

std::optional<std::string> output_clash(const std::vector<PlannedFile>& outputs,
                                        const std::vector<PlannedFile>& inputs) {
    Resolver resolver;
    std::map<QString, const PlannedFile*> input_keys;
    std::map<std::pair<dev_t, ino_t>, const PlannedFile*> input_ids;
    for (const PlannedFile& in : inputs) {
        input_keys.emplace(resolver.key(in.path), &in);
        if (const auto id = file_id(in.path)) input_ids.emplace(*id, &in);
    }
    const auto replaces = [](const PlannedFile& out, const PlannedFile& in) {
        return out.option + ": " + text_of(out.path) + " would replace " + in.what;
    };
    std::map<QString, const PlannedFile*> written;
    std::map<std::pair<dev_t, ino_t>, const PlannedFile*> written_ids;
    for (const PlannedFile& out : outputs) {
        const QString key = resolver.key(out.path);
        if (const auto it = input_keys.find(key); it != input_keys.end())
            return replaces(out, *it->second);
        const auto id = file_id(out.path);
        if (id)
            if (const auto it = input_ids.find(*id); it != input_ids.end())
                return replaces(out, *it->second);
        const PlannedFile* first = nullptr;
        // The id is recorded only when the key was new. A repeated path is therefore reported
        // through its key, and the first output's what is named in the message.
        if (const auto [it, fresh] = written.emplace(key, &out); !fresh) first = it->second;
        if (!first && id)
            if (const auto [it, fresh] = written_ids.emplace(*id, &out); !fresh) first = it->second;
        if (first)
            return out.option + ": " + text_of(out.path) + " would be written twice, with " +
                   first->what + " and with " + out.what;
    }
    return std::nullopt;
}

}  // namespace vannoque
