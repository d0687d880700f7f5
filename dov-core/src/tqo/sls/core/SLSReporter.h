// The core library's entry to the cloud log service.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pulib/Mutex.h"
#include "pulib/ThreadAnnotations.h"

namespace httpmgr {
class HttpManager;
}

namespace tqo {
namespace sls {

class SLSClient;
struct DataSpec;
struct SLSConf;

// Owns the reporting identity (DataSpec) and the credential settings
// (SLSConf), fills them from the SDK configuration and the machine, creates
// and configures up to three log-service clients (kind 1 for SDK errors, kind
// 2 for events, kind 3 for a game when the identity names one), hands the
// credential exchange its references, and sends every event through the
// kind-2 client.
//
// Init and Config run on the thread that starts analytics, before any report;
// report may run on several threads at once (reports are serialised here);
// destroyClients runs at shut-down, never together with a report (the track
// manager keeps them apart).
class SLSReporter {
public:
    using ConfigHook = std::function<void(std::shared_ptr<DataSpec>, std::shared_ptr<SLSConf>)>;

    SLSReporter();
    ~SLSReporter();
    SLSReporter(const SLSReporter&) = delete;
    SLSReporter& operator=(const SLSReporter&) = delete;

    // Starts the producer's environment ("sls client load failed." when it
    // does not), creates the identity and the settings and probes the device.
    [[nodiscard]] bool Init();

    // Fills the identity and settings from the SDK configuration, merges
    // `extraJson` into the identity (a JSON merge patch; text that is not
    // JSON is skipped, a member of the wrong type throws the JSON library's
    // type error), runs the hook, points the credential exchange at the
    // manager, identity and settings, and creates the clients (only kind 1
    // gets a producer when `extraJson` is empty). A second Config reuses the
    // clients. False, doing nothing, without a successful Init.
    [[nodiscard]] bool Config(ConfigHook hook, std::string extraJson);

    // Sends one event (its category and compact JSON record) as one log
    // record of the kind-2 client; false without one.
    bool report(const std::string& name, const std::string& jsonText) EXCLUDES(reportMutex_);

    // Destroys the clients' producers, all at once (each on a thread of its
    // own), and returns when all have stopped: within a producer's stop time
    // (a moment of sending what it holds), however many there are.
    void destroyClients();

    void setHttpManager(std::weak_ptr<httpmgr::HttpManager> manager) {
        httpManager_ = std::move(manager);
    }
    // The folder of the producers' persistent files.
    void setLogDir(std::string folder) { logDir_ = std::move(folder); }

    [[nodiscard]] std::shared_ptr<DataSpec> dataSpec() const { return dataSpec_; }
    [[nodiscard]] std::shared_ptr<SLSConf> conf() const { return conf_; }
    [[nodiscard]] std::shared_ptr<SLSClient> client(int32_t kind) const;

private:
    // Device tags of the identity.
    void initDevice();
    // The identity and the settings from the SDK configuration.
    void initConf();
    // The persistent file of a logstore: <log dir>/<logstore>_log.dat.
    [[nodiscard]] std::string persistentFile(const std::string& logstore) const;
    // Creates the client of `kind` when there is none, and hands it the
    // identity and the settings.
    void prepareClient(std::shared_ptr<SLSClient>& slot, int32_t kind,
                       const std::optional<std::string>& logstore);

    std::shared_ptr<SLSClient> sdkErrorClient_;
    std::shared_ptr<SLSClient> gameClient_;
    std::shared_ptr<SLSClient> eventClient_;
    std::weak_ptr<httpmgr::HttpManager> httpManager_;
    std::shared_ptr<DataSpec> dataSpec_;
    std::shared_ptr<SLSConf> conf_;
    std::optional<std::string> logDir_ = std::string();
    // Serialises the reports' refresh of gm_openid with the event handlers'
    // copies of the identity's common block.
    PULIB::Mutex reportMutex_;
};

}  // namespace sls
}  // namespace tqo
