// uninstall-user: plays an uninstaller script with the NSIS host, as nsis-host
// does, in a process that also plays the user of the uninstall window, which
// the stand-in machine cannot click from outside. The plug-in runs its window
// in this program's QApplication. Once the confirm page shows, the user reads
// the question, makes the choices and clicks the uninstall button; once the
// finished page shows, the user tells whether the script's uninstall function
// had ended by then (the folder that the define MARKER names exists) and
// clicks the exit button. The define PLAN changes what the user does, in
// words:
//   delete-games    tick the delete-games box before uninstalling
//   keep-user-data  untick the delete-user-data box
//   close-on=<n>    close the window through the window manager (a close
//                   event, as Alt+F4 or the title bar's close on a desktop)
//                   when page n shows, instead of clicking there
// What the user sees goes to stdout, one "user: ..." line each.
//
//   uninstall-user --plugins DIR --transcript FILE [-DNAME=VALUE ...] SCRIPT
//
// The process ends as the plug-in ends it (ExitProcess with the event loop's
// result), or with 1 after a script error.
#include <qpa/qwindowsysteminterface.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStackedWidget>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <filesystem>
#include <string>

#include "nsis_host/Host.h"

namespace {

constexpr int kLookIntervalMs = 50;
// The pages of the uninstall window.
constexpr int kConfirmPage = 0;
constexpr int kFinishedPage = 2;

void Say(const std::string& text) {
    std::printf("user: %s\n", text.c_str());
    std::fflush(stdout);
}

// The uninstall window while it is shown, else null.
QMainWindow* ShownWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<QMainWindow*>(widget);
        if (window != nullptr && window->isVisible() &&
            window->findChild<QStackedWidget*>(QStringLiteral("stackedWidget")) != nullptr) {
            return window;
        }
    }
    return nullptr;
}

class User {
public:
    User(std::filesystem::path marker, const QString& plan) : marker_(std::move(marker)) {
        for (const QString& word : plan.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (word == QStringLiteral("delete-games")) {
                deleteGames_ = true;
            } else if (word == QStringLiteral("keep-user-data")) {
                keepUserData_ = true;
            } else if (word.startsWith(QStringLiteral("close-on="))) {
                closeOnPage_ = word.mid(9).toInt();
            }
        }
    }

    // One look at the screen; acts once on each page that comes.
    void look() {
        QMainWindow* window = ShownWindow();
        if (window == nullptr) {
            return;
        }
        const int page =
            window->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentIndex();
        if (page == page_) {
            return;
        }
        page_ = page;
        if (page == kConfirmPage) {
            auto* question = window->findChild<QLabel*>(QStringLiteral("titleLabel"));
            Say("question [" + (question ? question->text().toStdString() : "") + "]");
        } else if (page == kFinishedPage) {
            Say(std::string("finished page, script ended: ") +
                (std::filesystem::exists(marker_) ? "yes" : "no"));
        }
        if (page == closeOnPage_) {
            closeThroughWindowManager(*window, page);
        } else if (page == kConfirmPage) {
            uninstall(*window);
        } else if (page == kFinishedPage) {
            click(*window, "exitButton");
        }
    }

private:
    void uninstall(QMainWindow& window) {
        if (deleteGames_) {
            click(window, "deleteGameCheckBox");
        }
        if (keepUserData_) {
            click(window, "deleteUserDataCheckBox");
        }
        click(window, "uninstallButton");
    }

    static void click(QMainWindow& window, const char* name) {
        if (auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name))) {
            button->click();
        }
    }

    // What a desktop's window manager sends, delivered before this returns.
    static void closeThroughWindowManager(QMainWindow& window, int page) {
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window.windowHandle());
        Say("close event on page " + std::to_string(page) + ": window " +
            (window.isVisible() ? "stays" : "closed"));
    }

    std::filesystem::path marker_;
    bool deleteGames_ = false;
    bool keepUserData_ = false;
    int closeOnPage_ = -1;
    int page_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    nsis_host::HostOptions options;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--plugins" && hasValue) {
            options.pluginFolder = argv[++i];
        } else if (arg == "--transcript" && hasValue) {
            options.transcript = argv[++i];
        } else if (arg.rfind("-D", 0) == 0) {
            const size_t equals = arg.find('=');
            const std::string name =
                arg.substr(2, equals == std::string::npos ? equals : equals - 2);
            options.defines[name] = equals == std::string::npos ? "" : arg.substr(equals + 1);
        } else {
            script = arg;
        }
    }

    QApplication application(argc, argv);
    User user(options.defines["MARKER"], QString::fromStdString(options.defines["PLAN"]));
    QTimer looks;
    QObject::connect(&looks, &QTimer::timeout, [&user] { user.look(); });
    looks.start(kLookIntervalMs);

    nsis_host::PlayScriptAndExit(options, script);
}
