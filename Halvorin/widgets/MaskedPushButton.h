// A push button with a rounded hover and pressed overlay.
#pragma once

#include <QColor>
#include <QPushButton>

// The overlays of the masked buttons of the windows and the message box.
inline const QColor kButtonHoverOverlay{255, 255, 255, 38};
inline const QColor kButtonPressedOverlay{0, 0, 0, 25};

// A QPushButton painted by the style (style sheet background and text) and
// then, inside the rounded rectangle of the whole widget with corner radius
// `radius`, filled with `pressedColor` while it is down or with `hoverColor`
// while the pointer is over it; the corners outside the radius stay as the
// style painted them. It repaints when the pointer enters and leaves. The
// window that builds it may set the fields directly. GUI thread only; owned by
// its parent.
class CMaskedPushButton : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY(CMaskedPushButton)

public:
    CMaskedPushButton(QWidget* parent, const QColor& hoverColor, const QColor& pressedColor);
    ~CMaskedPushButton() override;

    QColor hoverColor;
    QColor pressedColor;
    int radius = 24;

protected:
    void paintEvent(QPaintEvent* event) override;
};
