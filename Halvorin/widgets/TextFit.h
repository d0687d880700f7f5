// Room for the windows' texts in every language: how much a line of text
// takes, widgets that grow (or a button font that shrinks) where a
// translation needs more than the layout's own size, and margins that follow
// the reading direction.
#pragma once

#include <QSizeF>
#include <QStringList>

class QFont;
class QPushButton;
class QWidget;

// One line of text as Qt lays it out and draws it: its line box and where
// the letters' ink lies, from the top of the line box down. The letters that
// the font lacks count in the fonts that Qt falls back to.
struct TextLine {
    QSizeF box;
    qreal inkTop = 0;
    qreal inkBottom = 0;
};
TextLine MeasureTextLine(const QFont& font, const QString& text);

// How far antialiased ink may stand out of its room without a visible cut.
constexpr qreal kInkBleed = 0.5;

// `height`, or the height that `widget` needs to show each of `texts` on one
// line centred vertically, when that is more: the font's line box may stand
// out above and below, the letters' ink may not (but for kInkBleed). The
// widget is polished first, so that the style sheet's font counts. GUI
// thread only.
int HeightForTexts(QWidget& widget, int height, const QStringList& texts);

// Lays out `root` and the widgets below it now, also while they are hidden
// (a hidden widget's own layout otherwise waits until it is shown). GUI
// thread only.
void LayOutNow(QWidget& root);

// When the button's one line of text is wider than the room the button has
// now, makes its font smaller until the text fits (the style sheet's font
// is kept otherwise). GUI thread only.
void FitButtonFont(QPushButton& button);

// When `root` lays out right to left, swaps the left and right margins of
// `root`, of every widget and of every layout below it: Qt mirrors the order
// and the alignment of a layout's items, but not the margins. Call once,
// after the widgets are built. GUI thread only.
void MirrorMarginsForDirection(QWidget& root);
