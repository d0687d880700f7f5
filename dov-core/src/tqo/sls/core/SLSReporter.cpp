/*
 * Builds the reporting identity and the credential settings, then the log-service clients that
 * send records. Init must succeed first: it loads the client library and makes the DataSpec and
 * SLSConf that every later step shares by pointer. Config fills both from Conf, applies the
 * caller's JSON patch and hook, points SLSClientAuth at them and creates the clients. report then
 * feeds events to the kind-2 client under reportMutex_, and destroyClients stops the producers in
 * parallel at shut-down.
 */
#include "tqo/sls/core/SLSReporter.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <vector>

#include "filelog/Timber.h"
#include "json/JsonUtils.h"
#include "tqo/common/ApiPathTable.h"
#include "tqo/common/Conf.h"
#include "tqo/sls/core/DataSpec.h"
#include "tqo/sls/core/SLSClient.h"
#include "tqo/sls/core/SLSClientAuth.h"
#include "tqo/sls/core/SLSConf.h"
#include "utils/Device.h"

namespace tqo {
namespace sls {

namespace {

// Logstore names of the two fixed clients; each also names that client's persistent file, e.g.
// "client_sdk_error_log.dat".
const char kSdkErrorLogstore[] = "client_sdk_error";
const char kEventLogstore[] = "client-sdk";
constexpr uint64_t kBytesPerKilobyte = 1024;

}  // namespace

SLSReporter::SLSReporter() = default;

SLSReporter::~SLSReporter() = default;

// On a failed load dataSpec_ and conf_ stay null, which is what Config checks before it does
// anything.
bool SLSReporter::Init() {
    if (!SLSClient::load()) {
        TIMBER_LOG(timber::Error, "sls client load failed.");
        return false;
    }
    dataSpec_ = std::make_shared<DataSpec>();
    conf_ = std::make_shared<SLSConf>();
    initDevice();
    return true;
}

void SLSReporter::initDevice() {
    DataSpecTags& tags = dataSpec_->tags;
    tags.os_name = n11::GetOsName();
    tags.os_type = "win";
    tags.os_version = n11::GetOsVersion();
    tags.device_model = "win";
    tags.device_type = "win";
    tags.mac_address = n11::GetMacAddress();
    tags.device_name = "win";
    tags.cpu_core_number = std::to_string(n11::GetProcessorCount());
    uint64_t memory = 0;
    // Memory is reported in whole KB, rounded down: 17179869184 bytes gives "16777216KB", and a
    // failed query gives "0KB".
    tags.device_memory = n11::GetTotalPhysicalMemory(memory)
                             ? std::to_string(memory / kBytesPerKilobyte) + "KB"
                             : std::string("0KB");
    tags.device_abi = "x86";
    // The screen size, e.g. "1920*1080", fills density_dpi until initConf finds a configured
    // density.
    tags.density_dpi = n11::GetScreenSize();
}

void SLSReporter::initConf() {
    const std::shared_ptr<Conf> sdk = Conf::instance();
    // Without a host nothing is taken from the configuration, so the settings keep their defaults
    // and the identity keeps only its device tags.
    if (sdk->sdk_host.empty()) {
        return;
    }
    // Only the exact text "prod" counts as production.
    conf_->production = sdk->sdk_env == "prod";
    conf_->userAgent = sdk->user_agent;
    conf_->host = sdk->sdk_host;
    conf_->tokenPath = ApiPathTable().slsToken;
    conf_->signKey = sdk->sign_key;

    DataSpecTags& tags = dataSpec_->tags;
    tags.app_version = sdk->app_version;
    tags.language = sdk->lang;
    tags.channel_id = sdk->channel_id;
    tags.package_name = sdk->logic_package_name;
    tags.real_package_name = sdk->package_name;
    tags.idfa = sdk->idfa;
    tags.real_idfa = sdk->idfa;
    tags.game_id = sdk->game_id;
    tags.log_session_id = sdk->log_session_id;
    tags.logger_sdk_version = sdk->sdk_version;
    // The screen probe stays unless the configuration names a density.
    if (!sdk->density_dpi.empty()) {
        tags.density_dpi = sdk->density_dpi;
    }

    DataSpecCommon& common = dataSpec_->common;
    common.app_id = sdk->app_id;
    common.sdk_version = sdk->sdk_version;
    common.os = sdk->os;
    common.gm_openid = sdk->gm_openid;
    common.env_id = sdk->park_env_id;
}

bool SLSReporter::Config(ConfigHook hook, std::string extraJson) {
    if (!dataSpec_ || !conf_) {
        TIMBER_LOG(timber::Error, "sls reporter has no data spec; Init did not succeed");
        return false;
    }
    // The configuration goes in first, so that the patch below and then the hook can override any
    // of its values.
    initConf();
    if (!extraJson.empty() && json::accept(extraJson)) {
        json merged;
        static_cast<void>(model_to_json(merged, *dataSpec_));
        // In a merge patch, members of extraJson replace those of the identity and a null member
        // removes one; the result is read back into dataSpec_.
        merged.merge_patch(json::parse(extraJson));
        TIMBER_LOG(timber::Warn, "data_spec_json: %s",
                   merged.dump(-1, ' ', false, json::error_handler_t::replace).c_str());
        from_json(merged, *dataSpec_);
    }
    if (hook) {
        hook(dataSpec_, conf_);
    }

    const std::shared_ptr<SLSClientAuth> auth = SLSClientAuth::instance();
    auth->setHttpManager(httpManager_);
    auth->setDataSpec(dataSpec_);
    auth->setConf(conf_);

    // The event and game clients get a producer only when extra JSON was given; the error client
    // always gets one.
    const bool withExtra = !extraJson.empty();
    prepareClient(sdkErrorClient_, SLSClient::kKindSdkError, std::string(kSdkErrorLogstore));
    sdkErrorClient_->setPersistentFilePath(persistentFile(kSdkErrorLogstore));
    sdkErrorClient_->InitClient();

    prepareClient(eventClient_, SLSClient::kKindEvents, std::string(kEventLogstore));
    eventClient_->setPersistentFilePath(persistentFile(kEventLogstore));
    if (withExtra) {
        eventClient_->InitClient();
    }

    // Copied after the patch and the hook, so a game_id set by either still creates the game
    // client.
    const std::string gameId = dataSpec_->tags.game_id;
    if (!gameId.empty()) {
        prepareClient(gameClient_, SLSClient::kKindGame, std::nullopt);
        if (withExtra) {
            // The game logstore is named after the game: game_id "123" gives "client-123" and the
            // file "client-123_log.dat".
            const std::string logstore = "client-" + gameId;
            gameClient_->setLogstore(logstore);
            gameClient_->setPersistentFilePath(persistentFile(logstore));
            gameClient_->InitClient();
        }
    }

    std::string text;
    static_cast<void>(model_to_jsonstr(text, *dataSpec_));
    TIMBER_LOG(timber::Verbose, "conf_jsonstr: %s", text.c_str());
    return true;
}

void SLSReporter::prepareClient(std::shared_ptr<SLSClient>& slot, int32_t kind,
                                const std::optional<std::string>& logstore) {
    // Only a new client is given its handler, kind and logstore; a repeated Config keeps these and
    // only passes the current identity and settings again.
    if (!slot) {
        slot = std::make_shared<SLSClient>();
        slot->InitHandler();
        slot->kind = kind;
        if (logstore) {
            slot->setLogstore(*logstore);
        }
    }
    slot->setDataSpec(dataSpec_);
    slot->setConf(conf_);
}

std::string SLSReporter::persistentFile(const std::string& logstore) const {
    // Without a log folder the producers keep their records in memory only,
    // rather than in whatever folder the process happens to run in.
    if (!logDir_ || logDir_->empty()) {
        return std::string();
    }
    // u8path reads both parts as UTF-8, so a folder with non-ASCII names keeps them in the joined
    // path.
    return (std::filesystem::u8path(logDir_.value_or(std::string())) /
            std::filesystem::u8path(logstore + "_log.dat"))
        .u8string();
}

bool SLSReporter::report(const std::string& name, const std::string& jsonText) {
    PULIB::MutexLock lock(reportMutex_);
    // Before Config there is no event client, so reports are refused, not queued.
    if (!eventClient_) {
        return false;
    }
    const std::shared_ptr<Conf> sdk = Conf::instance();
    // gm_openid may change after Config; each report copies the latest value, under the same host
    // condition that initConf uses.
    if (!sdk->sdk_host.empty()) {
        dataSpec_->common.gm_openid = sdk->gm_openid;
    }
    return eventClient_->ev(name, jsonText);
}

void SLSReporter::destroyClients() {
    // Each producer may spend its stop time sending what it holds; they stop
    // side by side, so that the stop takes that time once, not per producer.
    std::vector<std::thread> stopping;
    // The list holds copies of the pointers and each thread captures its own copy, so a client
    // stays alive until its thread has finished destroy.
    for (const auto& client : {sdkErrorClient_, gameClient_, eventClient_}) {
        if (!client) {
            continue;
        }
        try {
            stopping.emplace_back([client] { client->destroy(); });
        } catch (const std::system_error& e) {
            TIMBER_LOG(timber::Warn, "stopping a log-service client on this thread: %s", e.what());
            client->destroy();
        }
    }
    // Joining every thread before returning means no producer is still stopping when the caller
    // goes on.
    for (std::thread& thread : stopping) {
        thread.join();
    }
}

std::shared_ptr<SLSClient> SLSReporter::client(int32_t kind) const {
    switch (kind) {
        case SLSClient::kKindSdkError:
            return sdkErrorClient_;
        case SLSClient::kKindEvents:
            return eventClient_;
        case SLSClient::kKindGame:
            return gameClient_;
        default:
            // An unknown kind gives null, as does a kind whose client was never created.
            return nullptr;
    }
}

}  // namespace sls
}  // namespace tqo
