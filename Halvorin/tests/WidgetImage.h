// Helpers of the widget tests: a widget's own painting as an image, and the
// style sheet and images of the plug-in's collection (or any other collection)
// as a registered resource.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QRegion>
#include <QResource>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <utility>

namespace halvorin_test {

// What the widget (and its children) paint, on a transparent image, without
// any window background.
inline QImage RenderWidget(QWidget& widget) {
    widget.ensurePolished();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The interaction states of the widget kit, as a test puts a button in them.
enum class WidgetState { NORMAL, HOVER, PRESSED, DISABLED };

// Hover: the pointer is over it; pressed: held down (not under the pointer);
// disabled.
inline void ApplyState(QAbstractButton& button, WidgetState state) {
    switch (state) {
        case WidgetState::NORMAL:
            break;
        case WidgetState::HOVER:
            button.setAttribute(Qt::WA_UnderMouse);
            break;
        case WidgetState::PRESSED:
            button.setDown(true);
            break;
        case WidgetState::DISABLED:
            button.setEnabled(false);
            break;
    }
}

// Whether the pixel at (x, y) has the colour, give or take 3 in every channel
// (alpha included): EXPECT_TRUE(PixelNear(image, 3, 7, Qt::white)).
inline ::testing::AssertionResult PixelNear(const QImage& image, int x, int y,
                                            const QColor& expected) {
    constexpr int kTolerance = 3;
    const QColor actual = image.pixelColor(x, y);
    if (std::abs(actual.red() - expected.red()) <= kTolerance &&
        std::abs(actual.green() - expected.green()) <= kTolerance &&
        std::abs(actual.blue() - expected.blue()) <= kTolerance &&
        std::abs(actual.alpha() - expected.alpha()) <= kTolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << actual.name(QColor::HexArgb).toStdString()
           << ", expected " << expected.name(QColor::HexArgb).toStdString();
}

// A binary resource collection (a .rcc file), registered for the object's
// life.
class RegisteredCollection {
public:
    explicit RegisteredCollection(QString path)
        : path_(std::move(path)), registered_(QResource::registerResource(path_)) {}
    ~RegisteredCollection() {
        if (registered_) {
            QResource::unregisterResource(path_);
        }
    }
    RegisteredCollection(const RegisteredCollection&) = delete;
    RegisteredCollection& operator=(const RegisteredCollection&) = delete;

    bool registered() const { return registered_; }

private:
    QString path_;
    bool registered_;
};

// ":/resource/launcher.qss" and the images of the windows, registered for the
// object's life (HALVORIN_APP_TEST_UI_RCC: the collection's style sheet and
// images, nothing else).
class UiResources : public RegisteredCollection {
public:
    UiResources() : RegisteredCollection(QString::fromUtf8(HALVORIN_APP_TEST_UI_RCC)) {}
};

}  // namespace halvorin_test
