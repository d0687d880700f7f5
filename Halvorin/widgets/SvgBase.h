// The re-tinting of a widget's SVG image per interaction state.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QString>

class QStyleOption;

// Mix-in of the widgets that draw an SVG file whose paths are re-tinted per
// interaction state: for a state with an entry in fillColors or
// fillOpacities, the "fill" and "fill-opacity" attributes that the file's
// path elements carry are replaced by the entry's colour and opacity before
// the drawing is rendered; attributes a path lacks are not added. A state
// without any entry is drawn by the widget's plain painting (the style
// sheet's image). The window that builds the widget sets the fields directly.
//
// Nothing is cached: each repaint in a state with an entry reads, parses and
// rewrites the file. GUI thread only.
class ISvgBase {
public:
    // The interaction states that key both maps.
    enum State {
        NORMAL = 0,
        HOVER = 1,  // also while pressed under the pointer
        PRESSED = 2,
        DISABLED = 3,
    };

    explicit ISvgBase(const QString& path);
    virtual ~ISvgBase();
    ISvgBase(const ISvgBase&) = delete;
    ISvgBase& operator=(const ISvgBase&) = delete;

    QString path;                     // the SVG file, e.g. ":/resource/close.svg"
    QMap<int, QColor> fillColors;     // state -> fill colour of the paths
    QMap<int, double> fillOpacities;  // state -> fill opacity of the paths

protected:
    // The state of a widget from its style option: mouse-over, else sunken,
    // else not enabled, else normal.
    static State stateOf(const QStyleOption& option);

    // The file re-tinted for `state`; empty when the state has no entry or the
    // file cannot be read or parsed (the widget then paints plainly).
    QByteArray tintedSvg(State state) const;
};
