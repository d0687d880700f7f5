// HalvorinDriver: an NSIS plug-in that plays the user of the installer's
// window, for the end-to-end tests and the demo. A script calls
//   HalvorinDriver::Drive "<plan>" "<output folder>"
// after Halvorin::NsInit (which made the Qt application) and before
// Halvorin::NsShowInstallWnd. The driver then watches the windows of the
// process on the GUI thread and acts as the plan says, with the widgets the
// window's object names point at:
//   autorun       tick the autorun box once the window shows
//   path=<text>   type the percent-encoded text into the install path field
//                 and leave it, before the install button is pressed
//   install       then press the install button (once no box shows)
//   install=<n>   then press it n times in a row
//   close-on=<n>  press the window's close button when page n shows
//   close-on-return=<n>
//                 press it when the window turns back to page n
//   wm-close-on=<n>
//                 close the window through the window manager (a close
//                 event, as Alt+F4 or the title bar's close on a desktop)
//                 when page n shows
//   answer=<a>[,<b>...]
//                 how the message boxes are answered, in order, the last
//                 answer for every later box (an unattended window's boxes
//                 answer themselves and never show):
//                 first, second, close (its close button) or escape (the
//                 Escape key) (default: second)
//   hold=<n>      the n-th box (counted from 1) is answered only once the
//                 file "<output folder>/release" exists, so that a test can
//                 change the machine while the box shows
//   ticks         log each tick of the window's progress timer
//   screenshots   save a picture of every new page, progress text and message box
// It writes what it sees and does to "<output folder>/driver.log", one line
// each: "window <title>", "direction left-to-right|right-to-left" (of the
// window), "page <n>", "label <text>", "box <title> | <text>",
// "answer <button>", "click <button>", "type <text>", "path <field text>",
// "tick", "close event sent" and then "close event: window stays|closed", and
// the pictures as
// "<output folder>/<nn>-<what>.png".
#include <dlfcn.h>
#include <qpa/qwindowsysteminterface.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <fstream>
#include <string>
#include <vector>

#include "nsis/pluginapi.h"

namespace {

constexpr int kWatchMilliseconds = 50;
constexpr int kProgressTickMilliseconds = 500;
// Lets a real display paint a page before its picture is taken.
constexpr int kPaintMilliseconds = 400;

UINT_PTR StayLoaded(nsis::NSPIM) { return 0; }

QString PopText() {
    std::vector<WCHAR> buffer(static_cast<size_t>(std::max(nsis::hoststringsize(), 1)) + 1, 0);
    if (nsis::popstring(buffer.data()) != 0) {
        return QString();
    }
    return QString::fromWCharArray(buffer.data());
}

class Driver : public QObject {
public:
    Driver(const QString& plan, const QString& folder) : QObject(qApp), folder_(folder) {
        QDir().mkpath(folder_);
        log_.open(QDir(folder_).filePath(QStringLiteral("driver.log")).toStdString(),
                  std::ios::app);
        for (const QString& word : plan.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (word == QStringLiteral("autorun")) {
                autorun_ = true;
            } else if (word == QStringLiteral("install")) {
                installClicks_ = 1;
            } else if (word.startsWith(QStringLiteral("install="))) {
                installClicks_ = word.mid(8).toInt();
            } else if (word == QStringLiteral("ticks")) {
                ticks_ = true;
            } else if (word == QStringLiteral("screenshots")) {
                screenshots_ = true;
            } else if (word.startsWith(QStringLiteral("path="))) {
                path_ = QUrl::fromPercentEncoding(word.mid(5).toUtf8());
                typesPath_ = true;
            } else if (word.startsWith(QStringLiteral("close-on="))) {
                closeOnPage_ = word.mid(9).toInt();
            } else if (word.startsWith(QStringLiteral("close-on-return="))) {
                closeOnReturn_ = word.mid(16).toInt();
            } else if (word.startsWith(QStringLiteral("wm-close-on="))) {
                windowManagerCloseOnPage_ = word.mid(12).toInt();
            } else if (word.startsWith(QStringLiteral("answer="))) {
                answers_ = word.mid(7).split(QLatin1Char(','), Qt::SkipEmptyParts);
            } else if (word.startsWith(QStringLiteral("hold="))) {
                heldBox_ = word.mid(5).toInt();
            }
        }
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { watch(); });
        timer->start(kWatchMilliseconds);
    }

private:
    void write(const QString& line) { log_ << line.toStdString() << std::endl; }

    // Runs `action` after this look, outside the timer's slot: an action may
    // open a message box whose own event loop must still see the timer.
    void later(int milliseconds, std::function<void()> action) {
        QTimer::singleShot(milliseconds, this, std::move(action));
    }

    void click(QAbstractButton* button) {
        if (button != nullptr) {
            write(QStringLiteral("click ") + button->objectName());
            button->click();
        }
    }

    QMainWindow* window() const {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* main = qobject_cast<QMainWindow*>(widget)) {
                return main;
            }
        }
        return nullptr;
    }

    QDialog* visibleBox() const {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QDialog*>(widget);
            if (box != nullptr && box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    }

    void watch() {
        QMainWindow* main = window();
        if (main == nullptr) {
            return;
        }
        if (!main->isVisible()) {
            if (seen_ && !closed_) {
                closed_ = true;
                write(QStringLiteral("closed"));
            }
            // A hidden window's boxes still show.
            answerNewBox();
            return;
        }
        if (!seen_) {
            seen_ = true;
            write(QStringLiteral("window ") + main->windowTitle());
            write(main->layoutDirection() == Qt::RightToLeft
                      ? QStringLiteral("direction right-to-left")
                      : QStringLiteral("direction left-to-right"));
            later(screenshots_ ? kPaintMilliseconds : 0, [this] { firstActions(); });
        }
        if (auto* pages = main->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))) {
            const int page = pages->currentIndex();
            if (page != page_) {
                const bool turned = page_ >= 0;
                page_ = page;
                write(QStringLiteral("page %1").arg(page));
                picture(QStringLiteral("page%1").arg(page));
                if (page == closeOnPage_ || (turned && page == closeOnReturn_)) {
                    later(0, [this] { closeWindow(); });
                }
                if (page == windowManagerCloseOnPage_) {
                    later(0, [this] { closeThroughWindowManager(); });
                }
            }
            if (auto* label =
                    pages->currentWidget()->findChild<QLabel*>(QStringLiteral("progressLabel"))) {
                if (label->text() != label_) {
                    label_ = label->text();
                    write(QStringLiteral("label ") + label_);
                    picture(QStringLiteral("progress"));
                }
            }
        }
        if (ticks_ && timer_.isNull()) {
            watchTimer(main);
        }
        answerNewBox();
    }

    void answerNewBox() {
        if (QDialog* box = visibleBox()) {
            if (box != answering_) {
                answering_ = box;
                answerBox(box);
            }
        } else if (installPending_) {
            // A look after the typed path: any box it brought has been answered.
            installPending_ = false;
            later(0, [this] {
                if (QMainWindow* window = this->window()) {
                    click(window->findChild<QAbstractButton*>(QStringLiteral("installButton")));
                }
            });
        }
    }

    void firstActions() {
        QMainWindow* main = window();
        if (main == nullptr) {
            return;
        }
        if (autorun_) {
            if (auto* box = main->findChild<QCheckBox*>(QStringLiteral("autorunCheckBox"))) {
                write(QStringLiteral("tick autorunCheckBox"));
                box->setChecked(true);
            }
        }
        if (typesPath_) {
            if (auto* edit = main->findChild<QLineEdit*>(QStringLiteral("installEdit"))) {
                write(QStringLiteral("type ") + path_);
                edit->setText(path_);
                // What the field does when the user leaves it.
                QMetaObject::invokeMethod(edit, "focusOut", Qt::DirectConnection);
                write(QStringLiteral("path ") + edit->text());
            }
            installPending_ = installClicks_ > 0;
            return;
        }
        auto* install = main->findChild<QAbstractButton*>(QStringLiteral("installButton"));
        for (int i = 0; i < installClicks_; ++i) {
            click(install);
        }
    }

    // The progress timer is the window's own 500 ms timer, made when the
    // install starts.
    void watchTimer(QMainWindow* main) {
        for (QTimer* timer : main->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (timer->interval() == kProgressTickMilliseconds) {
                timer_ = timer;
                connect(timer, &QTimer::timeout, this, [this] { write(QStringLiteral("tick")); });
                return;
            }
        }
    }

    void closeWindow() {
        if (QMainWindow* main = window()) {
            click(main->findChild<QAbstractButton*>(QStringLiteral("closeButton")));
        }
    }

    // What a desktop's window manager sends; delivered before this returns
    // (a question that the close asks is answered meanwhile).
    void closeThroughWindowManager() {
        QMainWindow* main = window();
        if (main == nullptr || main->windowHandle() == nullptr) {
            return;
        }
        QPointer<QMainWindow> guard = main;
        write(QStringLiteral("close event sent"));
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
            main->windowHandle());
        write(QStringLiteral("close event: window ") +
              (guard && guard->isVisible() ? QStringLiteral("stays") : QStringLiteral("closed")));
    }

    void answerBox(QDialog* box) {
        const auto* title = box->findChild<QLabel*>(QStringLiteral("msgboxTitle"));
        const auto* content = box->findChild<QLabel*>(QStringLiteral("msgboxContent"));
        write(
            QStringLiteral("box %1 | %2")
                .arg(title != nullptr ? title->text() : QString(),
                     content != nullptr
                         ? QTextDocumentFragment::fromHtml(content->text()).toPlainText().trimmed()
                         : QString()));
        picture(QStringLiteral("box"));
        const bool held = ++boxes_ == heldBox_;
        later(screenshots_ ? kPaintMilliseconds : 0,
              [this, guard = QPointer<QDialog>(box), held] { answerWhenReleased(guard, held); });
    }

    // Answers the box; a held one once the test released it.
    void answerWhenReleased(const QPointer<QDialog>& guard, bool held) {
        if (guard.isNull() || !guard->isVisible()) {
            return;
        }
        if (held && !QFileInfo::exists(QDir(folder_).filePath(QStringLiteral("release")))) {
            later(kWatchMilliseconds, [this, guard] { answerWhenReleased(guard, true); });
            return;
        }
        const QString answer = answers_.isEmpty()    ? QStringLiteral("second")
                               : answers_.size() > 1 ? answers_.takeFirst()
                                                     : answers_.first();
        if (answer == QStringLiteral("escape")) {
            write(QStringLiteral("answer escape"));
            // As the keyboard sends it, to the box's focus widget.
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
                guard->windowHandle(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            return;
        }
        QString name = QStringLiteral("msgboxSecondButton");
        if (answer == QStringLiteral("first")) {
            name = QStringLiteral("msgboxFirstButton");
        } else if (answer == QStringLiteral("close")) {
            name = QStringLiteral("closeButton");
        }
        auto* button = guard->findChild<QAbstractButton*>(name);
        write(QStringLiteral("answer ") + (button != nullptr ? name : QStringLiteral("none")));
        click(button);
    }

    // The window with any open box, as drawn on the display, or as the
    // widgets paint themselves where there is no display.
    void picture(const QString& what) {
        if (!screenshots_) {
            return;
        }
        const QString file = QDir(folder_).filePath(
            QStringLiteral("%1-%2.png").arg(++pictures_, 2, 10, QLatin1Char('0')).arg(what));
        later(kPaintMilliseconds, [this, file] {
            QMainWindow* main = window();
            if (main == nullptr || !main->isVisible()) {
                return;
            }
            QPixmap image;
            QScreen* screen = main->screen();
            if (QGuiApplication::platformName() != QStringLiteral("offscreen") &&
                screen != nullptr) {
                const QRect area = main->frameGeometry();
                image = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            }
            if (image.isNull()) {
                image = main->grab();
                if (QDialog* box = visibleBox()) {
                    QPainter painter(&image);
                    painter.drawPixmap(box->geometry().topLeft() - main->geometry().topLeft(),
                                       box->grab());
                }
            }
            if (image.save(file)) {
                write(QStringLiteral("picture ") + file);
            }
        });
    }

    QString folder_;
    std::ofstream log_;
    bool autorun_ = false;
    int installClicks_ = 0;
    bool ticks_ = false;
    bool screenshots_ = false;
    bool typesPath_ = false;
    QString path_;
    bool installPending_ = false;
    int closeOnPage_ = -1;
    int closeOnReturn_ = -1;
    int windowManagerCloseOnPage_ = -1;
    QStringList answers_;
    int heldBox_ = 0;  // none
    int boxes_ = 0;    // boxes seen
    QPointer<QTimer> timer_;
    bool seen_ = false;
    bool closed_ = false;
    int page_ = -1;
    QString label_;
    QPointer<QDialog> answering_;
    int pictures_ = 0;
};

}  // namespace

NSIS_EXPORT void Drive(HWND, int string_size, WCHAR* variables, nsis::stack_t** stacktop,
                       nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    const QString plan = PopText();
    const QString folder = PopText();
    // The driver's code must stay loaded while its timer runs.
    Dl_info info{};
    if (extra != nullptr && dladdr(reinterpret_cast<void*>(&StayLoaded), &info) != 0) {
        extra->RegisterPluginCallback(static_cast<HMODULE>(info.dli_fbase), &StayLoaded);
    }
    if (qApp == nullptr) {
        nsis::pushstring(L"-1");
        return;
    }
    new Driver(plan, folder);
    nsis::pushstring(L"0");
}
