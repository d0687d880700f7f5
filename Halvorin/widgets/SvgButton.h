// An icon button drawn from an SVG file, re-tinted per interaction state.
#pragma once

#include <QPushButton>

#include "widgets/SvgBase.h"

// A push button that paints the SVG file at `path`, re-tinted for its state
// (see ISvgBase), over its whole area; in a state without an entry, or when
// the file cannot be read, it paints as a plain QPushButton, whose look comes
// from the style sheet. GUI thread only; owned by its parent.
class CSvgButton : public QPushButton, public ISvgBase {
    Q_OBJECT
    Q_DISABLE_COPY(CSvgButton)

public:
    CSvgButton(const QString& path, QWidget* parent);
    ~CSvgButton() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
