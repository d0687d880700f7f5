/*
 * Reads the style sheet from the Qt resource system in one go. A failed open logs the path and
 * Qt's error text and gives an empty string.
 */
#include "widgets/StyleSheet.h"

#include <QFile>

#include "filelog/Timber.h"

namespace {

constexpr char kStyleSheetResource[] = ":/resource/launcher.qss";

}  // namespace

QString LauncherStyleSheet() {
    QFile file(QString::fromLatin1(kStyleSheetResource));
    if (!file.open(QIODevice::ReadOnly)) {
        TIMBER_LOG(timber::Error, "cannot read the style sheet %s: %s", kStyleSheetResource,
                   file.errorString().toUtf8().constData());
        return QString();
    }
    return QString::fromLatin1(file.readAll());
}
