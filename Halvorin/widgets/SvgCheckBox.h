// A check box whose indicator is an SVG file, re-tinted per interaction state.
#pragma once

#include "widgets/EllipsisCheckbox.h"
#include "widgets/SvgBase.h"

// A CEllipsisCheckbox that first renders the SVG file at `path`, re-tinted for
// its state (see ISvgBase), into the indicator rectangle (0, 0,
// indicatorSize), then paints itself as CEllipsisCheckbox does, so that the
// style sheet's indicator image (checked or not) lies over the re-tinted one.
// In a state without an entry, or when the file cannot be read, only the
// plain painting remains. `path` is set after construction. GUI thread only;
// owned by its parent.
class CSvgCheckBox : public CEllipsisCheckbox, public ISvgBase {
    Q_OBJECT
    Q_DISABLE_COPY(CSvgCheckBox)

public:
    CSvgCheckBox(const QString& text, QWidget* parent);
    ~CSvgCheckBox() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
