/*
 * Builds a re-tinted copy of an SVG file for a widget's interaction state. stateOf maps the style
 * option to a State, and tintedSvg rewrites the fill attributes of the file's path elements with
 * that state's entries and returns the serialized document. Widgets render the result and fall
 * back to plain painting when it is empty.
 */
#include "widgets/SvgBase.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QStyle>
#include <QStyleOption>

ISvgBase::ISvgBase(const QString& path) : path(path) {}

ISvgBase::~ISvgBase() = default;

ISvgBase::State ISvgBase::stateOf(const QStyleOption& option) {
    // Mouse-over is checked first, so a button held down under the pointer is HOVER. PRESSED is
    // only a sunken button with the pointer away from it.
    if (option.state & QStyle::State_MouseOver) {
        return HOVER;
    }
    if (option.state & QStyle::State_Sunken) {
        return PRESSED;
    }
    if (!(option.state & QStyle::State_Enabled)) {
        return DISABLED;
    }
    return NORMAL;
}

QByteArray ISvgBase::tintedSvg(State state) const {
    // Defaults are an invalid colour and -1, so a state with only an opacity entry leaves fill
    // colours alone, and the reverse.
    const QColor color = fillColors.value(state, QColor());
    const double opacity = fillOpacities.value(state, -1.0);
    if (!fillColors.contains(state) && !fillOpacities.contains(state)) {
        return QByteArray();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return QByteArray();
    }
    QDomDocument document;
    if (!document.setContent(&file)) {
        return QByteArray();
    }
    // Only elements whose tag is path are changed, and only attributes they already carry.
    const QDomNodeList paths = document.elementsByTagName(QStringLiteral("path"));
    for (int i = 0; i < paths.count(); ++i) {
        QDomElement element = paths.at(i).toElement();
        if (color.isValid() && element.hasAttribute(QStringLiteral("fill"))) {
            element.setAttribute(QStringLiteral("fill"), color.name());
        }
        // An opacity entry of 0 or less leaves fill-opacity unchanged. One decimal is written, so
        // 0.44 becomes "0.4".
        if (opacity > 0 && element.hasAttribute(QStringLiteral("fill-opacity"))) {
            // 1.0 => "1.0", 0.7 => "0.7"
            element.setAttribute(QStringLiteral("fill-opacity"), QString::number(opacity, 'f', 1));
        }
    }
    // Serialized with an indent of 4; the caller's renderer parses it again.
    return document.toByteArray(4);
}
