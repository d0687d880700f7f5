// uninstall-user: plays an uninstaller script with the NSIS host, as nsis-host
// does, in a process that also plays the user of the uninstall window, which
// the stand-in machine cannot click from outside. The plug-in runs its window
// in this program's QApplication. Once the confirm page shows, the user reads
// the question and clicks the uninstall button; once the finished page shows,
// the user tells whether the script's uninstall function had ended by then
// (the folder that the define MARKER names exists) and clicks the exit
// button. What the user sees goes to stdout, one "user: ..." line each.
//
//   uninstall-user --plugins DIR --transcript FILE [-DNAME=VALUE ...] SCRIPT
//
// The process ends as the plug-in ends it (ExitProcess with the event loop's
// result), or with 1 after a script error.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <string>

#include "nsis_host/Host.h"

namespace {

constexpr int kLookIntervalMs = 50;

void Say(const std::string& text) {
    std::printf("user: %s\n", text.c_str());
    std::fflush(stdout);
}

// A visible button of the uninstall window, null while there is none.
QPushButton* VisibleButton(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(name));
        if (button != nullptr && button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}

class User {
public:
    explicit User(std::filesystem::path marker) : marker_(std::move(marker)) {}

    // One look at the screen; acts when the next page has come.
    void look() {
        if (!clickedUninstall_) {
            if (QPushButton* uninstall = VisibleButton("uninstallButton")) {
                auto* question =
                    uninstall->window()->findChild<QLabel*>(QStringLiteral("titleLabel"));
                Say("question [" + (question ? question->text().toStdString() : "") + "]");
                clickedUninstall_ = true;
                uninstall->click();
            }
        } else if (!clickedExit_) {
            if (QPushButton* exit = VisibleButton("exitButton")) {
                Say(std::string("finished page, script ended: ") +
                    (std::filesystem::exists(marker_) ? "yes" : "no"));
                clickedExit_ = true;
                exit->click();
            }
        }
    }

private:
    std::filesystem::path marker_;
    bool clickedUninstall_ = false;
    bool clickedExit_ = false;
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
    User user(options.defines["MARKER"]);
    QTimer looks;
    QObject::connect(&looks, &QTimer::timeout, [&user] { user.look(); });
    looks.start(kLookIntervalMs);

    nsis_host::PlayScriptAndExit(options, script);
}
