// Files dropped on the window, delivered as the platform delivers a drag: an enter event, then
// the drop.
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "window_fixture.h"

namespace vannoque::testing {
namespace {

class Drop : public WindowTest {
  protected:
    // Whether the window accepts the drag of these URLs.
    bool enter(const QList<QUrl>& urls) {
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent event(QPoint(400, 300), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(form.get(), &event);
        return event.isAccepted();
    }

    // Drags and drops these paths on the window and returns the error box's text, or "".
    QString drop(const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
        EXPECT_TRUE(enter(urls));
        QMimeData mime;
        mime.setUrls(urls);
        QDropEvent event(QPointF(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        const auto before = errors->texts.size();
        QApplication::sendEvent(form.get(), &event);
        EXPECT_TRUE(event.isAccepted());
        QApplication::processEvents();  // the import runs once the drop has ended
        if (errors->texts.size() == before) return {};
        EXPECT_EQ(errors->texts.size(), before + 1);
        return errors->texts.last();
    }
};

// A dropped file goes exactly where the button's file goes: the same record, the same message,
// the same record kept after a failure. The button's import runs in a second workspace.
TEST_F(Drop, OneFileIsImportedAsTheButtonImportsIt) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<double> record;  // after the import, over the record 9, 8, 7
    } const cases[] = {
        {"three samples", "1.5\n-2\n3e2\n", {1.5, -2, 300, 0}},
        {"a word on line 3", "5\n6\nabc\n7\n", {9, 8, 7, 0}},
        {"beyond the double range", "1e400\n", {9, 8, 7, 0}},
        {"the other separator", "1,5\n", {9, 8, 7, 0}},
        {"empty", "", {9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeFile(QString("drop %1.txt").arg(c.name), c.bytes);
        ws = Workspace{};
        setRecord({9, 8, 7});
        const QString dropped = drop({file});
        const Workspace afterDrop = ws;
        EXPECT_EQ(afterDrop.wave_data, c.record);

        ws = Workspace{};
        setRecord({9, 8, 7});
        open->answers.push_back(file);
        EXPECT_EQ(click("Button2"), dropped);
        EXPECT_EQ(afterDrop.wave_data, ws.wave_data);
        EXPECT_EQ(afterDrop.wave_count, ws.wave_count);
    }
    EXPECT_EQ(open->shown, 5);  // the drops asked no dialog
}

TEST_F(Drop, AMissingFileIsNamed) {
    const QString missing = path("gone.txt");
    EXPECT_EQ(drop({missing}), "Cannot open file \"" + missing + "\". No such file or directory.");
}

TEST_F(Drop, SeveralFilesOrAFolderAreRefused) {
    setRecord({9, 8, 7});
    const QString a = writeFile("a.txt", "1\n");
    const QString b = writeFile("b.txt", "2\n");
    QDir(dir.path()).mkdir("records");
    const QString folder = path("records");

    struct Case {
        const char* name;
        QStringList paths;
        QString message;
    } const cases[] = {
        {"two files", {a, b}, "Only one record file can be imported at a time; 2 were dropped."},
        {"a file and a folder",
         {a, folder},
         "Only one record file can be imported at a time; 2 were dropped."},
        {"a folder", {folder}, "\"" + folder + "\" is a folder, not a record file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drop(c.paths), c.message);
        EXPECT_EQ(ws.wave_data, (std::vector<double>{9, 8, 7, 0}));
        EXPECT_EQ(errors->captions.last(), "vannoque");
    }
}

TEST_F(Drop, OnlyLocalFilesAreTaken) {
    EXPECT_FALSE(enter({QUrl("https://example.org/record.txt")}));
    EXPECT_FALSE(enter({QUrl::fromLocalFile(path("a.txt")), QUrl("https://example.org/b.txt")}));
    EXPECT_FALSE(enter({}));
    EXPECT_TRUE(enter({QUrl::fromLocalFile(path("a.txt"))}));
}

}  // namespace
}  // namespace vannoque::testing
