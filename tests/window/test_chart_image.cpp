// Keeping a chart: its context menu copies the picture to the clipboard or saves it as PNG,
// written like the exports.
#include <sys/resource.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <csignal>

#include "window_fixture.h"

namespace vannoque::testing {
namespace {

class ChartImage : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        std::vector<double> record(201);
        for (int i = 0; i <= 200; ++i) record[i] = 800 * std::sin(i * 0.2);
        setRecord(record);
        type("Edit5", "200");
    }
    // Triggers the menu entry of that text on the chart's context menu.
    void choose(Image image, const QString& entry) {
        const auto menu = form->chartMenu(image);
        for (QAction* action : menu->actions())
            if (action->text() == entry) {
                ASSERT_TRUE(action->isEnabled());
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no entry " << entry.toStdString();
    }
    QString saveAs(Image image, const QString& target) {
        saveImage->answers.push_back(target);
        const auto before = errors->texts.size();
        choose(image, "Save image…");
        return errors->texts.size() == before ? QString() : errors->texts.last();
    }
};

TEST_F(ChartImage, TheMenuOffersBothOnlyForADrawnChart) {
    auto menu = form->chartMenu(Image::Image3);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Copy image");
    EXPECT_EQ(menu->actions()[1]->text(), "Save image…");
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_FALSE(menu->actions()[1]->isEnabled());

    ASSERT_EQ(click("Button1"), "");
    menu = form->chartMenu(Image::Image3);
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    EXPECT_TRUE(menu->actions()[1]->isEnabled());
}

// The saved file, read back, is the control's picture pixel for pixel below a band with the
// chart's title and source; so is the clipboard's image.
TEST_F(ChartImage, SavedAndCopiedImagesAreThePictureUnderItsTitle) {
    ASSERT_EQ(click("Button1"), "");
    ASSERT_EQ(click("Button4"), "");
    for (const char* name : {"Image1", "Image2", "Image3", "Image4", "Image5"}) {
        SCOPED_TRACE(name);
        const auto which = static_cast<Image>(QString(name).mid(5).toInt() - 1);
        const ImageControl* control = image(name);
        const QString target = path(QString(name) + ".png");
        EXPECT_EQ(saveAs(which, target), "");

        QImage saved(target, "PNG");
        ASSERT_FALSE(saved.isNull());
        saved = saved.convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(saved.width(), control->width());
        const int band = saved.height() - control->height();
        EXPECT_GE(band, 30);
        EXPECT_EQ(saved.copy(0, band, control->width(), control->height()), control->picture());
        EXPECT_EQ(saved, form->chartPicture(which));
        // The red curve is in it: the picture is no blank frame.
        const QRect plot = plot_frame(control->size()).translated(0, band);
        bool red = false;
        for (int x = plot.left(); x < plot.left() + 40 && !red; ++x)
            for (int y = plot.top(); y <= plot.bottom() && !red; ++y)
                red = saved.pixelColor(x, y) == QColor(255, 0, 0);
        EXPECT_TRUE(red);

        choose(which, "Copy image");
        EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                  saved);
    }
    EXPECT_EQ(QDir(dir.path()).entryList({"*.png"}, QDir::Files).size(), 5);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 5);  // no temporary left
}

TEST_F(ChartImage, CancelWritesNothing) {
    ASSERT_EQ(click("Button4"), "");
    saveImage->answers.push_back(std::nullopt);
    choose(Image::Image4, "Save image…");
    EXPECT_EQ(saveImage->shown, 1);
    EXPECT_TRUE(errors->texts.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ChartImage, AFileThatCannotBeCreatedIsNamed) {
    ASSERT_EQ(click("Button4"), "");
    const QString target = path("missing folder/chart.png");
    EXPECT_EQ(saveAs(Image::Image4, target),
              "Cannot create file \"" + target + "\". No such file or directory.");
    EXPECT_EQ(errors->captions.last(), "vannoque");
}

// A write that fails half-way leaves the existing file as it was and no temporary beside it.
TEST_F(ChartImage, AFailedWriteLeavesTheExistingFileAlone) {
    ASSERT_EQ(click("Button4"), "");
    const QString target = writeFile("chart.png", "what the file held before");

    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    small.rlim_cur = 100;  // a chart's PNG is some kilobytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString message = saveAs(Image::Image4, target);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(message, "Stream write error.");
    EXPECT_EQ(readFile(target), "what the file held before");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"chart.png"});
}

}  // namespace
}  // namespace vannoque::testing
