// An image control: shows a raster that is created at the control's size the first time
// anything is drawn on it, and created afresh, white, when it is asked for after the control
// changed size. Blank until the first drawing, so the panel shows through.
#pragma once

#include <QImage>
#include <QWidget>

namespace vannoque {

class ImageControl : public QWidget {
    Q_OBJECT
  public:
    explicit ImageControl(QWidget* parent = nullptr);

    // The raster to draw on; asking for it schedules a repaint of the control.
    QImage& canvas();
    bool isBlank() const { return image_.isNull(); }
    const QImage& picture() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage image_;
};

}  // namespace vannoque
