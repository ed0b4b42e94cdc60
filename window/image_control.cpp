/*
 * Widget showing a raster kept at its size: canvas() recreates it white when sizes differ and
 * schedules repaint; paintEvent draws it unless null.
 */
#include "image_control.h"

#include <QPainter>

namespace vannoque {

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {}

QImage& ImageControl::canvas() {
    if (image_.size() != size()) {
        image_ = QImage(size(), QImage::Format_RGB32);
        image_.fill(Qt::white);
    }
    update();
    return image_;
}

void ImageControl::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

}  // namespace vannoque
