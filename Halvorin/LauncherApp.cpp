#include "LauncherApp.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QProcessEnvironment>
#include <QRect>
#include <QResource>
#include <QScreen>
#include <QThread>
#include <QTranslator>
#include <string>

#include "BaseWindow.h"
#include "InstallGuid.h"
#include "InstallWindow.h"
#include "ServerHostList.h"
#include "UninstallWindow.h"
#include "datamgr/GameEnvConfigMgr.h"
#include "datamgr/GidMgr.h"
#include "datamgr/LauncherInitMgr.h"
#include "filelog/Timber.h"
#include "nsis/pluginapi.h"
#include "pulib/SystemUtil.h"
#include "pulib/ThreadPool.h"
#include "trackmgr/TrackMgr.h"

namespace {

constexpr int kPoolWorkers = 2;

// The embedded resource collection: type 256, name "IDR_RCCFILE".
constexpr uint16_t kResourceType = 256;
const wchar_t kResourceName[] = L"IDR_RCCFILE";

const char kTranslationContext[] = "Global";
const char kExitEvent[] = "nsisExitEvent";

// QApplication keeps a reference to its argument count for its whole life.
int gArgumentCount = 1;

// The direction in which the translation's language reads; left to right
// when the file names no language.
Qt::LayoutDirection LayoutDirectionOf(const QTranslator& translator) {
    const QString language = translator.language();
    return language.isEmpty() ? Qt::LeftToRight : QLocale(language).textDirection();
}

}  // namespace

void CLauncherApp::initFont() {
    QFont font = QApplication::font();
    // The families of Windows and macOS first; then those of Linux: DejaVu
    // for the Latin, Cyrillic, Greek, Vietnamese and Arabic letters (ahead
    // of WenQuanYi, whose Latin letters stand taller than the windows'
    // 16-pixel check boxes), then one family for each other script the
    // translations use.
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("Helvetica Neue"),
                      QStringLiteral("Helvetica"), QStringLiteral("Arial"),
                      QStringLiteral("PingFang SC"), QStringLiteral("Hiragino Sans GB"),
                      QStringLiteral("Heiti SC"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans Thai UI"),
                      QStringLiteral("Noto Sans Devanagari UI")});
    font.setStyleStrategy(QFont::PreferAntialias);
    QApplication::setFont(font);
}

CLauncherApp& CLauncherApp::instance() {
    static CLauncherApp app;
    return app;
}

CLauncherApp::CLauncherApp()
    : options_(std::make_shared<tagOptions>()),
      threadPool_(std::make_shared<PULIB::CThreadPool>()) {
    // A refused thread leaves fewer workers; nothing can log this early.
    static_cast<void>(threadPool_->Start(kPoolWorkers));
}

// Releasing the pool stops it and joins its workers, also when the process
// ends without a stop.
CLauncherApp::~CLauncherApp() = default;

void CLauncherApp::setModule(HINSTANCE__* module) { module_ = module; }

HINSTANCE__* CLauncherApp::module() const { return module_; }

bool CLauncherApp::init(char** argv, const tagInitParams& params) {
    if (!params.libraryPath.isEmpty()) {
        QCoreApplication::addLibraryPath(params.libraryPath);
    }

    // A host that already runs a Qt application keeps it: Qt allows only one.
    if (QCoreApplication::instance() == nullptr) {
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
        new QApplication(gArgumentCount, argv);
        ownsApp_ = true;
    }
    app_ = qobject_cast<QApplication*>(QCoreApplication::instance());

    // Libraries beside the installer come first.
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString path = QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH"));
    if (!path.contains(appDir)) {
        qputenv("PATH", (appDir + QDir::listSeparator() + path).toLocal8Bit());
    }

    initFont();

    // The log does not exist yet: the failures up to initLog go unlogged.
    uint32_t size = 0;
    const void* data = PULIB::LoadResourceData(module_, kResourceType, kResourceName, &size);
    if (data == nullptr || size == 0) {
        return false;
    }
    if (!QResource::registerResource(static_cast<const uchar*>(data), QString())) {
        return false;
    }
    resourceData_ = data;

    auto& initMgr = CLauncherInitMgr::getInstance();
    if (!initMgr.init()) {
        return false;
    }

    initLog();
    TIMBER_LOG(timber::Info, "channelName[%s], version[%s], type[%d], gid[%s], hwnd[%lld]",
               initMgr.channel_name.c_str(), params.version.toUtf8().constData(), params.type,
               params.gid.toUtf8().constData(), static_cast<long long>(params.hwnd));

    initLanguage();
    auto options = getOptions();
    auto* translator = new QTranslator();
    const bool loaded =
        translator->load(QStringLiteral(":/resource/") + options->lang + QStringLiteral(".qm"));
    QCoreApplication::installTranslator(translator);
    QGuiApplication::setLayoutDirection(LayoutDirectionOf(*translator));
    {
        PULIB::MutexLock lock(mutex_);
        translator_ = translator;
    }
    if (!loaded) {
        TIMBER_LOG(timber::Error, "init translator failed");
        return false;
    }

    initDataManagers(params);

    // The per-user folder that initLog set.
    const QString logSdkDir = options->rootDir + QStringLiteral("/alilog/platform");
    options->logSdkDir = logSdkDir;
    if (!QDir(logSdkDir).exists()) {
        QDir().mkpath(logSdkDir);
    }

    static_cast<tagInitParams&>(*options) = params;

    if (!IsSilentUpdate(params.type)) {
        static_cast<void>(CInstallGuid::instance().get());
        static_cast<void>(CServerHostList::instance().load());
        static_cast<void>(CTrackMgr::getInstance().init());
    }
    initialised_ = true;
    return true;
}

void CLauncherApp::initDataManagers(const tagInitParams& params) {
    // A game id text without a number, or one beyond 64 bits, is logged by
    // the managers and leaves their game id unset.
    static_cast<void>(PULIB::CSingleSingleton<CGidMgr>::getInstance().setConfig(
        params.subChannelName.toStdWString(), params.gameId.toStdWString(),
        params.gid.toStdWString(), static_cast<int32_t>(params.versionCode)));
    static_cast<void>(PULIB::CSingleSingleton<CGameEnvConfigMgr>::getInstance().setConfig(
        params.envId.toStdWString(), params.gameId.toStdWString(),
        QString::fromStdString(CLauncherInitMgr::getInstance().channel_name).toStdWString(),
        params.publishedGames.toStdWString()));
}

int CLauncherApp::showWindow(int kind) {
    if (!initialised_) {
        // Without the init file's product, the translations and the per-user
        // folders a window would install without a name into the wrong place.
        TIMBER_LOG(timber::Error, "no window without a successful NsInit");
        return -1;
    }
    const QString productName = QString::fromStdString(CLauncherInitMgr::getInstance().app_name);
    const QString mutexName = (kind == kUninstallWindow ? QStringLiteral("uninstallWindow_%1")
                                                        : QStringLiteral("installWindow_%1"))
                                  .arg(productName);
    // Both windows take the translated product name as their title.
    const QString title = getText(productName);
    if (!checkSingleInstance(mutexName, title)) {
        return -1;
    }

    IBaseWindow* window = window_;
    if (window == nullptr) {
        if (kind == kUninstallWindow) {
            window = new CUninstallWindow();
            window_ = window;
        } else {
            window = new CInstallWindow();
            window_ = window;
            initPolicyConfig();
            initCountryCode();
        }
    }
    placeWindow(window, getOptions()->type);
    exitProcess(QApplication::exec());
}

void CLauncherApp::placeWindow(IBaseWindow* window, int32_t type) {
    if (IsSilentUpdate(type)) {
        // Nobody is at the screen: no box of this window may wait.
        window->setUnattended(true);
        window->hide();
        return;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        window->move(available.center() - window->rect().center());
    }
    window->bringToFront();
}

void CLauncherApp::stop() {
    const std::shared_ptr<tagOptions> options = getOptions();
    if (!IsSilentUpdate(options->type)) {
        CTrackMgr::getInstance().stop();
        releaseInstanceMutex(options->instanceMutexName);
    }

    std::shared_ptr<PULIB::CThreadPool> pool = threadPool();
    if (pool) {
        // Queued tasks still run. From one of the pool's own workers this
        // joins the other worker only; this worker ends after its task.
        pool->Stop(false);
        PULIB::MutexLock lock(mutex_);
        threadPool_.reset();
    }

    QTranslator* translator = nullptr;
    {
        PULIB::MutexLock lock(mutex_);
        translator = translator_;
        translator_ = nullptr;
    }
    if (translator != nullptr) {
        // Removing a translator sends a language-change event to every widget:
        // a stop on a worker leaves that to the GUI thread.
        if (QThread::currentThread() == translator->thread()) {
            delete translator;
        } else {
            translator->deleteLater();
        }
    }

    timber::Forest::instance().uprootAll();
    fireNsisEvent(QString::fromLatin1(kExitEvent));
}

void CLauncherApp::unload() {
    {
        PULIB::MutexLock lock(mutex_);
        events_.clear();
    }
    stop();

    QApplication* app = app_.load();
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        return;  // Qt objects go on their own thread only
    }
    if (IBaseWindow* window = window_.exchange(nullptr)) {
        delete window;
    }
    if (const void* data = resourceData_.exchange(nullptr)) {
        static_cast<void>(
            QResource::unregisterResource(static_cast<const uchar*>(data), QString()));
    }
    if (ownsApp_.exchange(false)) {
        app_ = nullptr;
        delete app;
    }
}

std::shared_ptr<tagOptions> CLauncherApp::getOptions() {
    PULIB::MutexLock lock(mutex_);
    if (!options_) {
        options_ = std::make_shared<tagOptions>();
    }
    return options_;
}

QString CLauncherApp::getText(const QString& key) const {
    PULIB::MutexLock lock(mutex_);
    if (translator_ != nullptr) {
        const QString text =
            translator_->translate(kTranslationContext, key.toUtf8().constData(), nullptr, -1);
        if (!text.isEmpty()) {
            return text;
        }
    }
    return key;
}

void CLauncherApp::setTranslatorForTesting(std::unique_ptr<QTranslator> translator) {
    QGuiApplication::setLayoutDirection(translator ? LayoutDirectionOf(*translator)
                                                   : Qt::LeftToRight);
    std::unique_ptr<QTranslator> previous;
    {
        PULIB::MutexLock lock(mutex_);
        previous.reset(translator_);
        translator_ = translator.release();
    }
}

void CLauncherApp::registerEvent(const QString& name, int32_t address) {
    PULIB::MutexLock lock(mutex_);
    events_[name] = address;
}

bool CLauncherApp::fireNsisEvent(const QString& name) {
    int32_t address = 0;
    {
        PULIB::MutexLock lock(mutex_);
        const auto found = events_.find(name);
        if (found == events_.end()) {
            return true;
        }
        address = found->second;
    }
    // The script function may call the exports again, so no lock is held.
    nsis::extra_parameters* extra = nsis::hostextra();
    if (extra == nullptr || extra->ExecuteCodeSegment == nullptr) {
        return true;
    }
    // The address the script registered, minus 1 (wrapping as the host's int does).
    const auto segment = static_cast<int32_t>(static_cast<uint32_t>(address) - 1u);
    // The installer's runtime raises the error flag on a failed copy or file
    // write and lets the function go on: cleared before the call, the flag
    // tells afterwards whether this function raised it. A host may pass no
    // flags.
    nsis::exec_flags_t* flags = extra->exec_flags;
    const int errorBefore = flags != nullptr ? flags->exec_error : 0;
    if (flags != nullptr) {
        flags->exec_error = 0;
    }
    const int result = extra->ExecuteCodeSegment(segment, nullptr);
    const int raised = flags != nullptr ? flags->exec_error : 0;
    if (flags != nullptr && raised == 0) {
        // The script finds its flag as it left it, or as the function raised it.
        flags->exec_error = errorBefore;
    }
    if (result == nsis::EXEC_ERROR || raised != 0) {
        // The function ran Abort or Quit, could not run, or failed a step.
        TIMBER_LOG(timber::Error, "script function %s failed: result %d, error flag %d",
                   name.toUtf8().constData(), result, raised);
        return false;
    }
    return true;
}

IBaseWindow* CLauncherApp::window() const { return window_; }

std::shared_ptr<PULIB::CThreadPool> CLauncherApp::threadPool() const {
    PULIB::MutexLock lock(mutex_);
    return threadPool_;
}
